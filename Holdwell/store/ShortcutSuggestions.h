#pragma once
// Dictionary words and text shortcuts proposed from the usage counts: a term
// the user keeps copying (a name, "Zorblatt Industries") becomes a word; an
// e-mail address, phone number, link, snippet, passage or secret the user
// keeps copying becomes a shortcut with a short trigger phrase ("Acme Email",
// "Phone Number", "GitHub Token").
//
// The rules are pure functions of their arguments; the spell checker is the
// only outside service (a word it calls misspelt is a distinctive term).

#include "Holdwell/store/core/ClipboardShortcutSuggestion.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class SpellChecker;
struct ClipboardUsageRecord;

namespace ShortcutSuggestions {

enum class Candidate { Word, Email, Phone, Url, Snippet, Prose, Secret };

// One record as the rules see it: the clear text (a secret's, when this run
// knows it) and the record's counts.
struct Usage {
    QString text;
    int copyCount = 0;
    int pasteCount = 0;
    int days = 1;
    QDateTime lastUsedAt;
    std::optional<QString> source;
    int uses() const { return copyCount + pasteCount; }
};

std::optional<Candidate> candidate(const QString &text, const SpellChecker *spelling);
bool qualifies(const Usage &usage, Candidate candidate);
// More days, then more uses, then the later use.
bool ranksBefore(const Usage &a, const Usage &b);
bool looksLikeCode(const QString &text);
bool isLocalHost(const QString &host);
bool isDistinctiveTerm(const QStringList &words, const SpellChecker *spelling);
std::optional<QString> siteName(const QString &host);
QStringList emailTriggerPhrases(const QString &text);
QStringList urlTriggerPhrases(const QString &text);
QStringList secretTriggerPhrases(const QString &text, const std::optional<QString> &source);
QStringList textTriggerPhrases(const QString &text);
QString phraseTokens(const QString &text);
QString displayPhrase(const QString &phrase);
std::optional<QString> chooseTriggerPhrase(const QStringList &phrases, const QString &replacement,
                                           const QSet<QString> &taken, int maxLength = 32);

// The best `limit` suggestions of the usages, none of them equal to an
// existing entry's text or hidden (`isHidden` takes a comparison key).
QList<ClipboardShortcutSuggestion> build(const QList<Usage> &usages, const QList<DictionaryEntryTexts> &existing,
                                         const std::function<bool(const QString &)> &isHidden, int limit,
                                         const SpellChecker *spelling);

} // namespace ShortcutSuggestions

#pragma once
// Dictation text rules shared with the dictation pipeline: the dictionary
// vocabulary taken from the user's shortcuts and the spoken-symbol words.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace DictationTextRules {

using Entry = QMap<QString, QString>;

// {"word": "slash"}, {"word": "dot"}, {"word": "dash"}, in this order.
const QList<Entry> &spokenSymbolWords();

// 1 to 5 words, at most 60 characters, a letter, no line break, not a URL.
bool isSpeakableShortcut(const QString &phrase);

// One {"word": phrase} per speakable "shortcut" value that the clipboard's
// secrets classifier leaves unlabelled and that is not already a word (compared
// in lower case), each phrase once, in entry order.
QList<Entry> vocabulary(const QList<Entry> &entries);

// ---- spoken symbols and web addresses ------------------------------------

// A spoken "slash" (or "forward slash") becomes "/"; a lone "/command." loses
// its period; then the dot/dash rule.
QString applySlashRule(const QString &text);
// "file dot txt" → "file.txt", "dash dash amend" → "--amend", "e dash mail" → "e-mail".
QString applyDotDashRule(const QString &text);
// Web addresses in lower case, unless written all in capitals.
QString lowercaseDomains(const QString &text);

// ---- text from the service -------------------------------------------------

// The text without control characters (C0, DEL, C1) other than line breaks
// and tabs; a line break of control characters ("\r\n", "\r", U+0085) as
// "\n" (the separators U+2028 and U+2029 are text and stay).
QString withoutControlCharacters(const QString &text);
// The text as keys may give it: line breaks and tabs as spaces (as keys they
// would be Return, which sends or runs what comes before, and Tab).
QString withoutKeyBreaks(const QString &text);

// ---- the text around the caret ---------------------------------------------

// Tells whether the first word token of `context` at or after `textStart` is
// a personal, place or organisation name. An unset tagger knows no names.
using NameTagger = std::function<bool(const QString &context, qsizetype textStart)>;

// Adapts the first word's capital and the final period of `text` to the
// field's text before the caret, the selection it replaces and the text after.
QString adaptToInsertionContext(const QString &text, const QString &before, const QString &selected,
                                const QString &after, const QStringList &dictionaryWords,
                                const NameTagger &tagger = {});

bool continuesSentence(const QString &text);
std::optional<QString> firstWordLetters(const QString &text);
bool isCapitalizedWord(const QString &word);
bool occursMidSentence(const QString &word, const QString &text);
bool isNameInContext(const QString &text, const QString &before, const NameTagger &tagger);
bool continuesAfterCaret(const QString &text);
QString droppingTrailingPeriod(const QString &text);

const QStringList &dotDashBlockedBefore();
const QStringList &dotDashBlockedAfter();
const QStringList &abbreviations();

} // namespace DictationTextRules

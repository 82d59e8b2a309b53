#include "Holdwell/store/ShortcutSuggestions.h"

#include "Holdwell/store/ClipboardUsageTracker.h"
#include "Holdwell/store/core/ClipboardSecrets.h"

#include "platform/SpellChecker.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

namespace ShortcutSuggestions {
namespace {

const QSet<QString> &stopWords()
{
    static const QSet<QString> words{
        "the",   "and",  "for",  "with", "that",  "this",    "from",  "your", "you",  "are",   "was",  "were",  "will",
        "have",  "has",  "had",  "not",  "but",   "our",     "their", "his",  "her",  "she",   "him",  "they",  "them",
        "there", "here", "into", "onto", "about", "because", "than",  "then", "when", "where", "what", "which", "who"};
    return words;
}

const QSet<QString> &urlNoiseWords()
{
    static const QSet<QString> words{"http", "https", "www", "com", "net", "org", "io", "ai", "app", "dev", "co",
                                     "us",   "uk",    "in",  "me",  "to",  "ly",  "is", "id", "utm", "ref"};
    return words;
}

const QHash<QString, QString> &displayWords()
{
    static const QHash<QString, QString> words{{"url", "URL"},       {"ai", "AI"},         {"api", "API"},
                                               {"jwt", "JWT"},       {"aws", "AWS"},       {"linkedin", "LinkedIn"},
                                               {"github", "GitHub"}, {"gitlab", "GitLab"}, {"openai", "OpenAI"}};
    return words;
}

const QSet<QString> &genericMailboxNames()
{
    static const QSet<QString> names{"info",   "hello", "contact", "support", "team",   "sales",
                                     "office", "admin", "hi",      "mail",    "noreply"};
    return names;
}

const QSet<QString> &secondLevelLabels()
{
    static const QSet<QString> labels{"co", "com", "org", "net", "gov", "ac", "edu"};
    return labels;
}

const QStringList &sourcedSecretLabels()
{
    static const QStringList labels{"Password", "App Password", "Code",    "Key",
                                    "Token",    "Secret",       "API Key", "Private Link"};
    return labels;
}

const QRegularExpression &emailPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,}$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression &linkPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^https?://"), QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression &whitespace()
{
    static const QRegularExpression pattern(QStringLiteral("\\s+"));
    return pattern;
}

// Letters, marks and numbers in the Unicode sense.
bool isAlphanumeric(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

// The text cut at every run of other characters; empty pieces dropped.
QStringList alphanumericPieces(const QString &text)
{
    QStringList pieces;
    QString current;
    for (const char32_t c : text.toUcs4()) {
        if (isAlphanumeric(c)) {
            current += QString::fromUcs4(&c, 1);
        } else if (!current.isEmpty()) {
            pieces << current;
            current.clear();
        }
    }
    if (!current.isEmpty())
        pieces << current;
    return pieces;
}

QStringList words(const QString &text)
{
    return text.split(whitespace(), Qt::SkipEmptyParts);
}

bool isWordShaped(const QStringList &words)
{
    static const QRegularExpression word(QStringLiteral("^\\p{L}[\\p{L}\\p{M}'’.-]*$"));
    if (words.isEmpty() || words.size() > 3)
        return false;
    return std::all_of(words.cbegin(), words.cend(), [](const QString &w) { return word.match(w).hasMatch(); });
}

bool hasDigit(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

QStringList phrasesOf(Candidate candidate, const Usage &usage)
{
    switch (candidate) {
    case Candidate::Email:
        return emailTriggerPhrases(usage.text);
    case Candidate::Phone:
        return {QStringLiteral("phone number"), QStringLiteral("phone")};
    case Candidate::Url:
        return urlTriggerPhrases(usage.text);
    case Candidate::Snippet:
    case Candidate::Prose:
        return textTriggerPhrases(usage.text);
    case Candidate::Secret:
        return secretTriggerPhrases(usage.text, usage.source);
    case Candidate::Word:
        break;
    }
    return {};
}

} // namespace

bool looksLikeCode(const QString &text)
{
    if (text.isEmpty())
        return false;
    static const QString openers = QStringLiteral("{[<$`");
    if (openers.contains(text.front()))
        return true;
    for (const char *marker : {"\":", "=>", "();", "</"})
        if (text.contains(QLatin1String(marker)))
            return true;
    static const QRegularExpression command(
        QStringLiteral("^(cd|git|npm|pnpm|npx|yarn|curl|ssh|sudo|brew|pip3?|python3?|node|swift|xcodebuild|docker|"
                       "kubectl|export|defaults|wrangler|supabase|vercel|gh)\\s"));
    if (command.match(text).hasMatch())
        return true;
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); }))
        return false;
    if (emailPattern().match(text).hasMatch() || linkPattern().match(text).hasMatch())
        return false;
    for (const char *prefix : {"/", "~/", "./"})
        if (text.startsWith(QLatin1String(prefix)))
            return true;
    if (ClipboardSecrets::looksLikeFileName(text))
        return true;
    if (ClipboardSecrets::host(text))
        return false;
    return text.contains(QLatin1Char('_'));
}

bool isLocalHost(const QString &host)
{
    if (host == QLatin1String("localhost") || host == QLatin1String("0.0.0.0"))
        return true;
    for (const char *prefix : {"127.", "10.", "192.168."})
        if (host.startsWith(QLatin1String(prefix)))
            return true;
    for (const char *suffix : {".localhost", ".local", ".test", ".internal"})
        if (host.endsWith(QLatin1String(suffix)))
            return true;
    return false;
}

bool isDistinctiveTerm(const QStringList &words, const SpellChecker *spelling)
{
    if (spelling
        && std::any_of(words.cbegin(), words.cend(), [&](const QString &w) { return spelling->isMisspelled(w); }))
        return true;
    for (const QString &w : words)
        if (std::any_of(w.cbegin() + 1, w.cend(), [](QChar c) { return c.isUpper(); }))
            return true;
    return words.size() >= 2
        && std::all_of(words.cbegin(), words.cend(), [](const QString &w) { return w.front().isUpper(); });
}

std::optional<Candidate> candidate(const QString &text, const SpellChecker *spelling)
{
    if (ClipboardSecrets::looksLikeKeyOrCardNumber(text))
        return std::nullopt;
    if (ClipboardSecrets::label(text))
        return Candidate::Secret;
    if (looksLikeCode(text))
        return std::nullopt;
    if (ClipboardSecrets::looksLikePhoneNumber(text))
        return Candidate::Phone;
    const QStringList w = words(text);
    if (w.size() == 1 && emailPattern().match(text).hasMatch())
        return Candidate::Email;
    if (w.size() == 1)
        if (const auto host = ClipboardSecrets::host(text))
            return isLocalHost(*host) ? std::nullopt : std::optional(Candidate::Url);
    if (isWordShaped(w))
        return isDistinctiveTerm(w, spelling) ? std::optional(Candidate::Word) : std::nullopt;
    if (w.size() >= 2 && w.size() <= 5)
        return Candidate::Snippet;
    if (w.size() >= 6)
        return Candidate::Prose;
    return std::nullopt;
}

bool qualifies(const Usage &usage, Candidate candidate)
{
    const int uses = usage.uses();
    const int days = usage.days;
    switch (candidate) {
    case Candidate::Word:
    case Candidate::Email:
    case Candidate::Phone:
        return uses >= 2;
    case Candidate::Url:
        return uses >= 6 || (days >= 2 && uses >= 3);
    case Candidate::Snippet:
        return uses >= 5 || (days >= 2 && uses >= 2);
    case Candidate::Prose:
        return days >= 3 && uses >= 3;
    case Candidate::Secret:
        return days >= 2 && uses >= 3;
    }
    return false;
}

bool ranksBefore(const Usage &a, const Usage &b)
{
    if (a.days != b.days)
        return a.days > b.days;
    if (a.uses() != b.uses())
        return a.uses() > b.uses();
    return a.lastUsedAt > b.lastUsedAt;
}

std::optional<QString> siteName(const QString &host)
{
    QStringList pieces = host.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    if (pieces.size() == 1)
        return pieces.front();
    pieces.removeLast();
    if (pieces.size() > 1 && secondLevelLabels().contains(pieces.back()))
        pieces.removeLast();
    return pieces.back();
}

QStringList emailTriggerPhrases(const QString &text)
{
    const QString lower = text.toLower();
    const qsizetype at = lower.indexOf(QLatin1Char('@'));
    if (at <= 0 || at == lower.size() - 1)
        return {};
    const QString local = lower.left(at);
    const auto site = siteName(lower.mid(at + 1));
    if (!site)
        return {};
    QString name = local;
    for (const QString &piece : alphanumericPieces(local))
        if (piece.size() >= 2) {
            name = piece;
            break;
        }
    QStringList phrases{name + " email", name + " " + *site, name + " " + *site + " email"};
    const QString siteEmail = *site + " email";
    if (genericMailboxNames().contains(name))
        phrases.prepend(siteEmail);
    else
        phrases.append(siteEmail);
    return phrases;
}

QStringList urlTriggerPhrases(const QString &text)
{
    const QString link = linkPattern().match(text).hasMatch() ? text : QStringLiteral("https://") + text;
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const auto site = siteName(url.host().toLower());
    if (!site)
        return {};
    QString pathWord;
    for (const QString &piece : alphanumericPieces(url.path().toLower()))
        if (piece.size() >= 2 && piece.size() <= 15 && !hasDigit(piece) && !stopWords().contains(piece)
            && !urlNoiseWords().contains(piece)) {
            pathWord = piece;
            break;
        }
    QStringList phrases;
    if (!pathWord.isEmpty())
        phrases << pathWord + " " + *site << *site + " " + pathWord;
    phrases << *site + " url" << *site;
    return phrases;
}

QStringList secretTriggerPhrases(const QString &text, const std::optional<QString> &source)
{
    const QString label = ClipboardSecrets::label(text).value_or(QStringLiteral("Code"));
    if (!source || !sourcedSecretLabels().contains(label))
        return {label, "saved " + label};
    const QStringList sourceWords = source->split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString last = sourceWords.isEmpty() ? *source : sourceWords.back();
    QStringList phrases;
    for (const QString &phrase : {*source + " " + label, last + " " + label, label, "saved " + label})
        if (phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() < 4)
            phrases << phrase;
    return phrases;
}

QStringList textTriggerPhrases(const QString &text)
{
    QStringList keywords;
    for (const QString &piece : alphanumericPieces(text.toLower())) {
        if (piece.size() >= 2 && !stopWords().contains(piece) && !urlNoiseWords().contains(piece))
            keywords << piece;
        if (keywords.size() == 4)
            break;
    }
    if (keywords.isEmpty())
        return {};
    if (keywords.size() == 1)
        return {keywords.front()};
    const QString &k1 = keywords.at(0), &k2 = keywords.at(1);
    return {k1 + " " + k2, k1, k1.left(8) + " " + k2.left(8)};
}

QString phraseTokens(const QString &text)
{
    return alphanumericPieces(ClipboardUsageTracker::usageKey(text)).join(QLatin1Char(' '));
}

QString displayPhrase(const QString &phrase)
{
    QStringList shown;
    for (const QString &word : words(phrase).mid(0, 3)) {
        const QString lower = word.toLower();
        shown << displayWords().value(lower, lower.left(1).toUpper() + lower.mid(1));
    }
    return shown.join(QLatin1Char(' '));
}

std::optional<QString> chooseTriggerPhrase(const QStringList &phrases, const QString &replacement,
                                           const QSet<QString> &taken, int maxLength)
{
    const QString base = phraseTokens(replacement);
    for (const QString &phrase : phrases) {
        const QString cut = alphanumericPieces(phrase).join(QLatin1Char(' ')).left(maxLength).trimmed();
        const QString candidate = displayPhrase(cut);
        if (candidate.size() >= 3 && phraseTokens(candidate) != base
            && !taken.contains(ClipboardUsageTracker::usageKey(candidate)))
            return candidate;
    }
    return std::nullopt;
}

QList<ClipboardShortcutSuggestion> build(const QList<Usage> &usages, const QList<DictionaryEntryTexts> &existing,
                                         const std::function<bool(const QString &)> &isHidden, int limit,
                                         const SpellChecker *spelling)
{
    if (limit <= 0)
        return {};
    QSet<QString> excluded, taken;
    for (const DictionaryEntryTexts &entry : existing) {
        excluded.insert(ClipboardUsageTracker::comparisonKey(entry.phrase));
        if (entry.replacement)
            excluded.insert(ClipboardUsageTracker::comparisonKey(*entry.replacement));
        taken.insert(ClipboardUsageTracker::usageKey(entry.phrase));
    }
    struct Kept {
        Usage usage;
        Candidate candidate;
    };
    QList<Kept> kept;
    for (const Usage &usage : usages) {
        if (usage.uses() < 2 || excluded.contains(ClipboardUsageTracker::comparisonKey(usage.text))
            || isHidden(usage.text))
            continue;
        const auto c = candidate(usage.text, spelling);
        if (c && qualifies(usage, *c))
            kept.append({usage, *c});
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Kept &a, const Kept &b) { return ranksBefore(a.usage, b.usage); });

    QList<ClipboardShortcutSuggestion> suggestions;
    for (const Kept &k : kept) {
        if (suggestions.size() == limit)
            break;
        ClipboardShortcutSuggestion s;
        if (k.candidate == Candidate::Word) {
            s.kind = ClipboardShortcutSuggestion::Kind::Word;
            s.triggerPhrase = k.usage.text;
        } else {
            const auto phrase = chooseTriggerPhrase(phrasesOf(k.candidate, k.usage), k.usage.text, taken);
            if (!phrase)
                continue;
            s.triggerPhrase = *phrase;
        }
        taken.insert(ClipboardUsageTracker::usageKey(s.triggerPhrase));
        s.id = ClipboardUsageTracker::usageKey(k.usage.text);
        s.isSecret = k.candidate == Candidate::Secret;
        s.replacementText = k.usage.text;
        s.copyCount = k.usage.copyCount;
        s.pasteCount = k.usage.pasteCount;
        s.lastUsedAt = k.usage.lastUsedAt;
        suggestions << s;
    }
    return suggestions;
}

} // namespace ShortcutSuggestions

#include "desktop/TriggerNaming.h"

#include "Holdwell/store/core/ClipboardSecrets.h"

#include <QRegularExpression>
#include <algorithm>
#include <QStringList>

namespace {

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

QStringList triggerWords(const QString &text)
{
    QStringList words;
    QString current;
    for (QChar c : text) {
        if (isWordCharacter(c)) {
            current.append(c);
        } else if (!current.isEmpty()) {
            words.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        words.append(current);
    return words;
}

QString collapsedWhiteSpace(const QString &text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

} // namespace

namespace triggernaming {

QString normalizedPhrase(const QString &text)
{
    const QString decomposed = collapsedWhiteSpace(text).normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (!c.isMark())
            folded.append(c);
    }
    return folded.toCaseFolded().toLower();
}

QString promptItemText(const QString &replacement)
{
    return collapsedWhiteSpace(replacement).left(kPromptCharacters);
}

QString namingPrompt()
{
    return QStringList{
        QStringLiteral("You name clipboard shortcut suggestions. Return exactly one short phrase and nothing else."),
        QStringLiteral("Do not use punctuation or a leading semicolon."),
        QStringLiteral("Use 1 to 3 words. Keep it simple and memorable, and never just repeat the item."),
        QStringLiteral("For email addresses, prefer the person's name plus Email, for example Ferelin Email."),
        QStringLiteral("For profile URLs, prefer person or company plus site, for example Dovrik LinkedIn."),
        QStringLiteral("For generic URLs, prefer the service or page name, for example LinkedIn URL."),
    }
        .join(QLatin1Char('\n'));
}

std::optional<QString> cleanGeneratedTrigger(const QString &answer, const QString &item, const QSet<QString> &taken)
{
    QString text = answer.trimmed();
    static const QString quotes = QStringLiteral("\"'`");
    while (!text.isEmpty() && quotes.contains(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && quotes.contains(text.back()))
        text.chop(1);
    text = text.split(QRegularExpression(QStringLiteral("[\\r\\n]"))).value(0);
    if (const int colon = text.indexOf(QLatin1Char(':')); colon >= 0)
        text = text.mid(colon + 1);
    const QStringList kept = triggerWords(text).mid(0, 3);
    QStringList rewritten;
    for (const QString &word : kept) {
        const QString lower = word.toLower();
        if (lower == QLatin1String("url"))
            rewritten.append(QStringLiteral("URL"));
        else if (lower == QLatin1String("ai"))
            rewritten.append(QStringLiteral("AI"));
        else
            rewritten.append(word.left(1).toUpper() + word.mid(1));
    }
    const QString candidate = rewritten.join(QLatin1Char(' '));
    if (candidate.size() < 3 || candidate.size() > 32)
        return std::nullopt;
    const QString normalized = normalizedPhrase(candidate);
    if (normalized == normalizedPhrase(triggerWords(item).join(QLatin1Char(' '))))
        return std::nullopt;
    if (taken.contains(normalized))
        return std::nullopt;
    static const QSet<QString> webWords{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("www"),
                                        QStringLiteral("com"),  QStringLiteral("co"),    QStringLiteral("net"),
                                        QStringLiteral("org"),  QStringLiteral("io"),    QStringLiteral("gr")};
    bool clean = true;
    QStringList lowerWords;
    for (const QString &word : kept) {
        const QString lower = word.toLower();
        lowerWords.append(lower);
        if (webWords.contains(lower) || std::any_of(lower.begin(), lower.end(), [](QChar c) { return c.isNumber(); }))
            clean = false;
    }
    const QString lowerItem = item.toLower();
    for (const QString &word : lowerWords) {
        if (word.size() < 3)
            continue;
        if (lowerItem.contains(word))
            return clean ? std::optional<QString>(candidate) : std::nullopt;
    }
    return std::nullopt;
}

bool isDue(const std::optional<QDateTime> &lastAttempt, const QDateTime &now)
{
    return !lastAttempt || lastAttempt->secsTo(now) >= kRetrySeconds;
}

bool isSecret(bool markedSecret, const QString &replacement)
{
    return markedSecret || ClipboardSecrets::label(replacement).has_value();
}

bool mayName(bool isShortcut, bool markedSecret, const QString &replacement, bool userTypedTrigger)
{
    return isShortcut && !userTypedTrigger && !isSecret(markedSecret, replacement);
}

} // namespace triggernaming

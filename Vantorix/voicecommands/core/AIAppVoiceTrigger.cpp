#include "voicecommands/core/AIAppVoiceTrigger.h"

#include <QHash>
#include <QRegularExpression>

namespace AIAppVoiceTrigger {

std::optional<qsizetype> matchWords(const QStringList &words, const QString &text)
{
    if (words.isEmpty())
        return std::nullopt;
    // Every transcript is tried against the same few trigger rows: each row's
    // expression is compiled once per thread.
    thread_local QHash<QString, QRegularExpression> compiled;
    const QString key = words.join(QChar(0x1f));
    auto it = compiled.constFind(key);
    if (it == compiled.constEnd()) {
        if (compiled.size() >= 64)
            compiled.clear();
        QStringList escaped;
        for (const QString &w : words)
            escaped << QRegularExpression::escape(w);
        const QString pattern = QStringLiteral("^") + escaped.join(QStringLiteral("[ \\-]+"))
            + QStringLiteral("(?![\\p{L}\\p{N}'\\x{2019}])");
        it = compiled.insert(key,
                             QRegularExpression(pattern,
                                                QRegularExpression::CaseInsensitiveOption
                                                    | QRegularExpression::UseUnicodePropertiesOption));
    }
    const auto m = it->match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m.capturedEnd(0);
}

QString cleanPrompt(const QString &text)
{
    static const QString dropped = QStringLiteral(",.:;!?-\u2013\u2014");
    qsizetype i = 0;
    while (i < text.size() && (dropped.contains(text.at(i)) || text.at(i).isSpace()))
        ++i;
    QString rest = text.mid(i);
    if (!rest.isEmpty())
        rest.replace(0, 1, rest.at(0).toUpper());
    return rest;
}

} // namespace AIAppVoiceTrigger

namespace CommandModePhrases {

bool isStartPhrase(const QString &text)
{
    static const QStringList phrases = {QStringLiteral("command mode"), QStringLiteral("start listening"),
                                        QStringLiteral("listen to me"), QStringLiteral("voice control")};
    static const QString trimmed = QStringLiteral(" .,!?");
    QString t = text.toLower();
    qsizetype start = 0, end = t.size();
    while (start < end && trimmed.contains(t.at(start)))
        ++start;
    while (end > start && trimmed.contains(t.at(end - 1)))
        --end;
    t = t.mid(start, end - start);
    for (const QString &p : phrases)
        if (t == p || t.endsWith(QLatin1Char(' ') + p) || t.startsWith(p + QLatin1Char(' ')))
            return true;
    return false;
}

} // namespace CommandModePhrases

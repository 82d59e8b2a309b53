#include "DictationTextRules.h"

#include "Holdwell/store/core/ClipboardSecrets.h"

#include <QRegularExpression>
#include <QSet>

namespace DictationTextRules {

const QList<Entry> &spokenSymbolWords()
{
    static const QList<Entry> words = {
        Entry{{QStringLiteral("word"), QStringLiteral("slash")}},
        Entry{{QStringLiteral("word"), QStringLiteral("dot")}},
        Entry{{QStringLiteral("word"), QStringLiteral("dash")}},
    };
    return words;
}

bool isSpeakableShortcut(const QString &phrase)
{
    if (phrase.isEmpty() || phrase.size() > 60)
        return false;
    if (phrase.contains(QLatin1Char('\n')) || phrase.contains(QLatin1Char('\r'))
        || phrase.contains(QChar(0x2028)) || phrase.contains(QChar(0x2029)))
        return false;
    if (phrase.contains(QLatin1String("://")) || phrase.toLower().startsWith(QLatin1String("www.")))
        return false;
    bool hasLetter = false;
    for (const QChar c : phrase)
        if (c.isLetter()) {
            hasLetter = true;
            break;
        }
    if (!hasLetter)
        return false;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const auto words = phrase.split(space, Qt::SkipEmptyParts);
    return words.size() >= 1 && words.size() <= 5;
}

QList<Entry> vocabulary(const QList<Entry> &entries)
{
    QSet<QString> known;
    for (const auto &e : entries) {
        auto it = e.constFind(QStringLiteral("word"));
        if (it != e.constEnd())
            known.insert(it->toLower());
    }
    QList<Entry> result;
    for (const auto &e : entries) {
        auto it = e.constFind(QStringLiteral("shortcut"));
        if (it == e.constEnd())
            continue;
        const QString phrase = it->trimmed();
        if (!isSpeakableShortcut(phrase))
            continue;
        if (ClipboardSecrets::label(phrase).has_value())
            continue;
        const QString key = phrase.toLower();
        if (known.contains(key))
            continue;
        known.insert(key);
        result.append(Entry{{QStringLiteral("word"), phrase}});
    }
    return result;
}

} // namespace DictationTextRules

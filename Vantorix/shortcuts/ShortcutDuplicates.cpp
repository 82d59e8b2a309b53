#include "shortcuts/ShortcutDuplicates.h"

#include <QLocale>
#include <QSet>
#include <algorithm>

namespace {

// How many utterances a mode catches for one phrase; none for an unknown mode.
std::optional<int> duplicateReach(const QString &matchMode)
{
    if (matchMode == QLatin1String("exact"))
        return 0;
    if (matchMode == QLatin1String("starts_with"))
        return 1;
    if (matchMode == QLatin1String("contains"))
        return 2;
    return std::nullopt;
}

struct SeenPhrase {
    QString phrase;
    int reach = 0;
    int count = 0;
    int order = 0;
};

} // namespace

QString ShortcutDuplicates::Duplicate::note() const
{
    return QStringLiteral("An earlier shortcut already uses \u201C") + phrase
        + (onlyFirstRuns ? QStringLiteral("\u201D. Only the first one runs.")
                         : QStringLiteral("\u201D and takes priority."));
}

ShortcutDuplicates::ShortcutDuplicates(const QList<VoiceCommand> &commands)
{
    QHash<QString, SeenPhrase> seen;
    for (const VoiceCommand &command : commands) {
        if (!command.isEnabled)
            continue;
        const std::optional<int> reach = duplicateReach(command.matchMode);
        if (!reach)
            continue;
        QSet<QString> own;
        for (const QString &written : command.triggerPhrases()) {
            const QString phrase = written.trimmed();
            const QString key = phrase.toLower();
            if (key.isEmpty() || own.contains(key))
                continue;
            own.insert(key);
            auto found = seen.find(key);
            if (found == seen.end()) {
                seen.insert(key, SeenPhrase{phrase, *reach, 1, int(seen.size())});
                continue;
            }
            if (!m_byCommand.contains(command.id))
                m_byCommand.insert(command.id, Duplicate{phrase, found->reach >= *reach});
            found->reach = std::max(found->reach, *reach);
            found->count += 1;
        }
    }
    QList<SeenPhrase> repeated;
    for (const SeenPhrase &record : std::as_const(seen))
        if (record.count >= 2)
            repeated << record;
    std::sort(repeated.begin(), repeated.end(),
              [](const SeenPhrase &a, const SeenPhrase &b) { return a.order < b.order; });
    for (const SeenPhrase &record : repeated)
        m_phrases << Repeated{record.phrase, record.count};
}

std::optional<QString> ShortcutDuplicates::summary(const QLocale &locale) const
{
    if (m_phrases.isEmpty())
        return std::nullopt;
    const bool strict = std::all_of(m_byCommand.cbegin(), m_byCommand.cend(),
                                    [](const Duplicate &duplicate) { return duplicate.onlyFirstRuns; });
    if (m_phrases.size() == 1) {
        const Repeated &only = m_phrases.first();
        return locale.toString(only.count) + QStringLiteral(" shortcuts use the phrase \u201C") + only.phrase
            + QStringLiteral("\u201D. ")
            + (strict ? QStringLiteral("Only the first one runs.") : QStringLiteral("The first one takes priority."));
    }
    return locale.toString(int(m_phrases.size())) + QStringLiteral(" phrases are used by more than one shortcut. ")
        + (strict ? QStringLiteral("Only the first shortcut for each one runs.")
                  : QStringLiteral("The first shortcut for each one takes priority."));
}

#include "agent/core/AgentTrigger.h"

#include "agent/core/AgentSettings.h"

#include "platform/UserDefaults.h"

#include <QVariant>

namespace AgentTrigger {

QString triggerPhrase(const UserDefaults &defaults)
{
    const QString stored = defaults.string(agentsettings::kTriggerPhrase.name).value_or(QString()).trimmed();
    return stored.isEmpty() ? agentsettings::kTriggerPhrase.fallback : stored;
}

bool isEnabled(const UserDefaults &defaults)
{
    // Only a stored false turns the phrase off.
    const QVariant stored = defaults.object(agentsettings::kCommandEnabled.name);
    return !(stored.typeId() == QMetaType::Bool && !stored.toBool());
}

bool hasTriggerPrefix(const QString &text, const UserDefaults &defaults)
{
    if (!isEnabled(defaults))
        return false;
    const QString t = text.trimmed().toLower();
    const QString phrase = triggerPhrase(defaults).toLower();
    if (t.isEmpty() || phrase.isEmpty())
        return false;
    return t == phrase || t.startsWith(phrase + QLatin1Char(' ')) || t.startsWith(phrase + QLatin1Char(','));
}

QString removingTrigger(const QString &text, const UserDefaults &defaults)
{
    if (!isEnabled(defaults))
        return text;
    const QString t = text.trimmed();
    const QString phrase = triggerPhrase(defaults);
    if (t.size() <= phrase.size())
        return QString();
    static const QString edge = QStringLiteral(" ,.;:!?");
    QString rest = t.mid(phrase.size());
    qsizetype start = 0, end = rest.size();
    while (start < end && (rest.at(start).isSpace() || edge.contains(rest.at(start))))
        ++start;
    while (end > start && (rest.at(end - 1).isSpace() || edge.contains(rest.at(end - 1))))
        --end;
    return rest.mid(start, end - start);
}

} // namespace AgentTrigger

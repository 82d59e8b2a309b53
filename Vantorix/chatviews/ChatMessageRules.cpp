#include "chatviews/ChatMessageRules.h"

namespace chatrows {

bool isUsersMessage(const QString &role)
{
    return role == QLatin1String("user");
}

std::optional<AIEmployee> speakerOf(const QString &role, const std::optional<AIEmployee> &selected)
{
    return role == QLatin1String("assistant") ? selected : std::nullopt;
}

std::optional<SenderHeader> senderHeader(const QString &role, const std::optional<AIEmployee> &employee)
{
    if (isUsersMessage(role) || !employee)
        return std::nullopt;
    return SenderHeader{employee->name, employee->role};
}

QString timeText(const QDateTime &timestamp, const QLocale &locale)
{
    return locale.toString(timestamp.time(), QLocale::ShortFormat);
}

} // namespace chatrows

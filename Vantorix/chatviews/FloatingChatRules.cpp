#include "chatviews/FloatingChatRules.h"

#include <algorithm>

namespace floatingchat {

Status status(const std::optional<AIEmployee> &employee)
{
    const QColor accent = QColor::fromRgbF(0.14f, 0.45f, 0.95f);
    switch (employee ? employee->status : EmployeeStatus::Idle) {
    case EmployeeStatus::Typing:
        return {QStringLiteral("Typing…"), accent, true};
    case EmployeeStatus::Listening:
        return {QStringLiteral("Listening…"), accent, true};
    case EmployeeStatus::Working:
        return {QStringLiteral("Working…"), accent, true};
    case EmployeeStatus::NeedsHuman:
        return {QStringLiteral("Needs you"), QColor(191, 144, 0), false};
    case EmployeeStatus::Error:
        return {QStringLiteral("Error"), QColor(217, 48, 37), false};
    case EmployeeStatus::Idle:
        break;
    }
    return {QStringLiteral("Available"), std::nullopt, false};
}

std::optional<QString> badgeText(qint64 unreadCount)
{
    if (unreadCount < 1)
        return std::nullopt;
    return QString::number(std::min<qint64>(unreadCount, 99));
}

} // namespace floatingchat

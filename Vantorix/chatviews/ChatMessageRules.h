#pragma once
// What a chat message row shows, decided apart from its widget: the side it
// stands on, whether a sender header names the employee above it, and the
// time its hover actions show.

#include "chat/AIEmployee.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

namespace chatrows {

// The user's own message: the role is exactly "user"; every other role
// ("assistant", "system", "User" …) is drawn on the assistant's side.
bool isUsersMessage(const QString &role);
// The employee a row is drawn with: the chat page gives its selected employee
// to replies whose role is exactly "assistant", and none to other roles.
std::optional<AIEmployee> speakerOf(const QString &role, const std::optional<AIEmployee> &selected);
// The header over a reply: the employee's name and role; none for the
// user's messages and for replies without an employee.
struct SenderHeader {
    QString name;
    QString role;
};
std::optional<SenderHeader> senderHeader(const QString &role, const std::optional<AIEmployee> &employee);
// The time shown on hover: hours and minutes in the locale's short format.
QString timeText(const QDateTime &timestamp, const QLocale &locale);

} // namespace chatrows

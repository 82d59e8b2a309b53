#pragma once
// What the floating chat shows of its employee, decided apart from its
// widgets: the status line under the employee's name ("Available" while idle
// or with no employee) and the collapsed bubble's unread badge.

#include "chat/AIEmployee.h"

#include <QColor>
#include <QString>
#include <optional>

namespace floatingchat {

struct Status {
    QString label;
    // The label's colour; none: the secondary text colour.
    std::optional<QColor> colour;
    bool spinner = false;
};
Status status(const std::optional<AIEmployee> &employee);

// The badge's number (99 at most); none below one unread message.
std::optional<QString> badgeText(qint64 unreadCount);

// The collapsed bubble's tooltip.
inline const QString kBubbleToolTip = QStringLiteral("Drag to move · Double-click to open sidebar");

} // namespace floatingchat

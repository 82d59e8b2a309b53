#pragma once
// What a notification card shows and the callbacks its view calls. The view
// layer turns it into a painted card; the controller only sees CardSurface.

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class IslandNotificationModel;

struct NotificationCardContent {
    QString message;
    QImage icon; // null: no icon
    std::optional<QString> site;
    std::optional<QString> actionTitle;
    std::optional<QString> secondaryTitle;
    // Custom content replacing the message row: makes a widget for the given
    // parent (as a QObject, so the logic needs no widgets). Unset: none.
    std::function<QObject *(QObject *parent)> content;
};

struct NotificationCardCallbacks {
    std::function<void()> action;
    std::function<void()> secondaryAction;
    std::function<void()> close;
    std::function<void(bool)> hover;
    std::function<void(double dx)> drag; // compact cards only
    std::function<void(double dx, double velocity)> release; // compact cards only
};

enum class NotificationCardKind { Compact, Island };

struct NotificationCardSpec {
    NotificationCardKind kind = NotificationCardKind::Compact;
    double width = 340; // the panel's size
    double height = 52;
    int level = 25; // 25 status level, 27 two above
    bool shadow = true;
    double notchWidth = 0; // island cards
    IslandNotificationModel *island = nullptr; // island cards; owned by the controller's item
};

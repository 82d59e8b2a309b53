#pragma once
// One entry of the hover inspector's input log.

#include <QDateTime>
#include <QPointF>
#include <QString>
#include <QUuid>

struct RecentInputEvent {
    QUuid id;
    QDateTime timestamp;
    QString kind; // "left-down", "right-up", "btn2-down" …
    QPointF location; // the pointer when the entry was made
    QString detail;
};

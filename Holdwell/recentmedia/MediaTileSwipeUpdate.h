#pragma once
// One instruction for one tile of the shelf: follow the swipe to an offset
// (0 or negative), spring back, or leave.

#include <QMetaType>
#include <QUuid>

struct MediaTileSwipeUpdate {
    enum class Action { Move, Cancel, Dismiss };
    QUuid id;
    Action action = Action::Move;
    double offset = 0; // Move only

    static MediaTileSwipeUpdate move(const QUuid &id, double offset) { return {id, Action::Move, offset}; }
    static MediaTileSwipeUpdate cancel(const QUuid &id) { return {id, Action::Cancel, 0}; }
    static MediaTileSwipeUpdate dismiss(const QUuid &id) { return {id, Action::Dismiss, 0}; }
    bool operator==(const MediaTileSwipeUpdate &o) const
    {
        return id == o.id && action == o.action && (action != Action::Move || offset == o.offset);
    }
};
Q_DECLARE_METATYPE(MediaTileSwipeUpdate)

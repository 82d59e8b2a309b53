#pragma once
// A two-finger horizontal swipe that starts over a tile: moves that tile
// sideways with the fingers (never right of its place), and at the end of the
// gesture dismisses it after 50 px of leftward travel or springs it back.
// The direction is decided once 4 px of travel are seen (a tie is
// horizontal); a vertical gesture is ignored until the next one. A gap of more
// than 0.4 s between events, or a began phase, starts a new gesture (and
// springs back a tile still being moved). Wheel steps are never a swipe.

#include "Holdwell/recentmedia/MediaShelfScrollInput.h"
#include "Holdwell/recentmedia/MediaTileSwipeUpdate.h"

#include <QList>
#include <QUuid>
#include <optional>

struct MediaTileSwipeIntent {
    static constexpr double kDecisionDistance = 4;
    static constexpr double kDismissDistance = -50;
    static constexpr double kGestureGap = 0.4;

    struct Result {
        bool handled = false; // the event belongs to a tile swipe
        QList<MediaTileSwipeUpdate> updates;
    };

    std::optional<QUuid> target;
    double accumulated = 0;
    bool completed = false;
    bool vertical = false;
    double lastTimestamp = 0;
    std::optional<QUuid> candidate;
    double pendingX = 0;
    double pendingY = 0;

    // hitTile: the tile under the pointer at this event.
    Result update(const MediaShelfScrollInput &e, const std::optional<QUuid> &hitTile);
};

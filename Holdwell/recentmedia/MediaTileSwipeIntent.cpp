#include "Holdwell/recentmedia/MediaTileSwipeIntent.h"

#include <algorithm>
#include <cmath>

MediaTileSwipeIntent::Result MediaTileSwipeIntent::update(const MediaShelfScrollInput &e,
                                                          const std::optional<QUuid> &hitTile)
{
    Result r;
    // 1. Where a gesture begins and ends.
    if (!e.began && e.momentum) {
        lastTimestamp = e.timestamp;
        r.handled = target.has_value();
        return r;
    }
    if (!e.began && !e.momentum && e.timestamp - lastTimestamp <= kGestureGap) {
        lastTimestamp = e.timestamp;
    } else {
        if (target && !completed)
            r.updates.append(MediaTileSwipeUpdate::cancel(*target));
        target.reset();
        accumulated = 0;
        completed = false;
        vertical = false;
        candidate.reset();
        pendingX = 0;
        pendingY = 0;
        lastTimestamp = e.timestamp;
        if (e.momentum)
            return r;
    }
    // 2. The fingers lifted.
    if (e.ended || e.cancelled) {
        if (target && !completed) {
            accumulated = std::min(accumulated + e.deltaX, 0.0);
            r.updates.append(!e.cancelled && accumulated <= kDismissDistance ? MediaTileSwipeUpdate::dismiss(*target)
                                                                             : MediaTileSwipeUpdate::cancel(*target));
        }
        completed = true;
        r.handled = target.has_value();
        return r;
    }
    // 3. Only precise, not vertical gestures.
    if (!e.precise || vertical)
        return r;
    // 4. The direction, decided once.
    if (!target) {
        if (!candidate) {
            if (!hitTile)
                return r;
            candidate = hitTile;
        }
        pendingX += e.deltaX;
        pendingY += e.deltaY;
        if (std::max(std::abs(pendingX), std::abs(pendingY)) < kDecisionDistance)
            return r;
        if (std::abs(pendingY) > std::abs(pendingX)) {
            vertical = true;
            return r;
        }
        target = candidate;
    }
    // 5. The tile follows.
    r.handled = true;
    if (completed)
        return r;
    accumulated = std::min(accumulated + e.deltaX, 0.0);
    r.updates.append(MediaTileSwipeUpdate::move(*target, accumulated));
    return r;
}

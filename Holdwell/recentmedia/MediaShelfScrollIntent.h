#pragma once
// Scrolling over the shelf: every 26 px of vertical travel (one wheel step)
// down reveals one more tile, 26 px up hides the shelf. Travel counts only
// while mainly vertical; a gap over 0.4 s, a began phase or a change of
// direction starts the count again; momentum never counts.

#include "Holdwell/recentmedia/MediaShelfScrollInput.h"
#include "Holdwell/recentmedia/MediaStackCornerIntent.h"

struct MediaShelfScrollIntent {
    static constexpr double kStep = 26;
    static constexpr double kGestureGap = 0.4;

    double accumulated = 0;
    double lastTimestamp = 0;
    int revealSteps = 0; // after Reveal: how many tiles

    MediaStackCornerIntent::Action update(const MediaShelfScrollInput &e);
};

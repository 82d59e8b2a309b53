#include "Holdwell/recentmedia/MediaShelfScrollIntent.h"

#include <cmath>

MediaStackCornerIntent::Action MediaShelfScrollIntent::update(const MediaShelfScrollInput &e)
{
    using Action = MediaStackCornerIntent::Action;
    revealSteps = 0;
    if (e.momentum)
        return Action::None;
    const bool vertical = std::abs(e.deltaX) >= 0.1 ? std::abs(e.deltaY) > std::abs(e.deltaX)
                                                    : std::abs(e.deltaY) > 0.1;
    if (!vertical) {
        accumulated = 0;
        return Action::None;
    }
    double start = accumulated;
    if (e.began || e.timestamp - lastTimestamp > kGestureGap || e.deltaY * accumulated < 0)
        start = 0;
    lastTimestamp = e.timestamp;
    accumulated = start + e.deltaY * (e.precise ? 1 : kStep);
    if (std::abs(accumulated) < kStep)
        return Action::None;
    if (accumulated > 0) {
        accumulated = 0;
        return Action::Hide;
    }
    const int steps = int(accumulated / -kStep);
    revealSteps = steps;
    accumulated += kStep * steps;
    return Action::Reveal;
}

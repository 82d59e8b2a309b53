#include "Holdwell/recentmedia/MediaStackCornerIntent.h"

#include <cmath>

MediaStackCornerIntent::Action MediaStackCornerIntent::update(QPointF p, double d, double t, const QRectF &f)
{
    const double minX = f.x();
    const double minY = f.y();
    const double maxY = f.y() + f.height();
    if (p.x() < minX || p.x() > minX + kStripWidth) {
        reset();
        return Action::None;
    }
    Action push;
    if (p.y() >= minY && p.y() <= minY + kEdgeBand && d > 0)
        push = Action::Reveal;
    else if (p.y() >= maxY - kEdgeBand && p.y() <= maxY && d < 0)
        push = Action::Hide;
    else {
        reset();
        return Action::None;
    }
    const double start = (push != corner || t - lastTimestamp > kGestureGap) ? 0 : accumulated;
    corner = push;
    lastTimestamp = t;
    accumulated = start + std::abs(d);
    if (accumulated >= kPushDistance) {
        accumulated = 0;
        return push;
    }
    return Action::None;
}

#pragma once
// The pointer pushed against the bottom edge (reveal one more tile) or the
// top edge (hide the shelf) of the screen, within the 108 px strip at its
// left edge where the shelf sits: each 48 px of pushing, with no gap over
// 0.4 s, fires once. Leaving the strip or the edge, or changing edge, starts
// the count again.
//
// Coordinates are the y-up space (platform/ScreenProvider.h): the bottom
// edge is the frame's minimum y. deltaY is positive when the pointer moves
// down (as the device reports it, also while the pointer is pinned at the edge).

#include <QPointF>
#include <QRectF>

struct MediaStackCornerIntent {
    enum class Action { None, Reveal, Hide };
    static constexpr double kStripWidth = 108;
    static constexpr double kEdgeBand = 1;
    static constexpr double kPushDistance = 48;
    static constexpr double kGestureGap = 0.4;

    double accumulated = 0;
    double lastTimestamp = 0;
    Action corner = Action::None;

    Action update(QPointF location, double deltaY, double timestamp, const QRectF &screenFrame);

private:
    void reset()
    {
        corner = Action::None;
        accumulated = 0;
    }
};

#include "floatingbar/FloatingChatGeometry.h"

#include <algorithm>
#include <cmath>

namespace floatingchatgeometry {

namespace {
double minY(const QRectF &r)
{
    return r.y();
}
double maxY(const QRectF &r)
{
    return r.y() + r.height();
}
} // namespace

Edge nearestEdge(const QPointF &point, const QRectF &v)
{
    const double distances[4] = {point.x() - v.left(), v.right() - point.x(), point.y() - minY(v), maxY(v) - point.y()};
    const Edge edges[4] = {Edge::Left, Edge::Right, Edge::Bottom, Edge::Top};
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (distances[i] < distances[best])
            best = i;
    return edges[best];
}

QRectF panelStartFrame(const QRectF &v)
{
    return {v.x() + v.width() - kPanelSize.width() - kEdgeMargin, maxY(v) - kPanelSize.height() - 80,
            kPanelSize.width(), kPanelSize.height()};
}

QPointF collapsedOrigin(const QRectF &f, const std::optional<QRectF> &visible)
{
    const double y = maxY(f) - kBubble;
    if (!visible)
        return {f.x(), y};
    const QRectF &v = *visible;
    const QPointF centre(f.center().x(), y + kBubble / 2);
    QPointF origin;
    switch (nearestEdge(centre, v)) {
    case Edge::Left:
        origin = {v.x() + kEdgeMargin, y};
        break;
    case Edge::Right:
        origin = {v.x() + v.width() - kBubble - kEdgeMargin, y};
        break;
    case Edge::Top:
        origin = {f.x(), maxY(v) - kBubble - kEdgeMargin};
        break;
    case Edge::Bottom:
        origin = {f.x(), minY(v) + kEdgeMargin};
        break;
    }
    origin.setX(std::clamp(origin.x(), v.x() + kEdgeMargin, v.x() + v.width() - kBubble - kEdgeMargin));
    origin.setY(std::clamp(origin.y(), minY(v) + kEdgeMargin, maxY(v) - kBubble - kEdgeMargin));
    return origin;
}

QRectF restingFrame(const QRectF &f, const QRectF &v, QPointF velocity)
{
    const double ax = std::abs(velocity.x()), ay = std::abs(velocity.y());
    const double speed = std::max(ax, ay);
    Edge edge;
    if (speed > kThrowSpeed) {
        if (ax >= ay)
            edge = velocity.x() > 0 ? Edge::Right : Edge::Left;
        else
            edge = velocity.y() > 0 ? Edge::Top : Edge::Bottom;
    } else {
        edge = nearestEdge(f.center(), v);
    }
    QPointF origin = f.topLeft();
    switch (edge) {
    case Edge::Left:
        origin.setX(v.x() + kEdgeMargin);
        break;
    case Edge::Right:
        origin.setX(v.x() + v.width() - f.width() - kEdgeMargin);
        break;
    case Edge::Top:
        origin.setY(maxY(v) - f.height() - kEdgeMargin);
        break;
    case Edge::Bottom:
        origin.setY(minY(v) + kEdgeMargin);
        break;
    }
    origin.setX(std::min(v.x() + v.width() - f.width() - kEdgeMargin, std::max(v.x() + kEdgeMargin, origin.x())));
    origin.setY(std::min(maxY(v) - f.height() - kEdgeMargin, std::max(minY(v) + kEdgeMargin, origin.y())));
    return {origin, f.size()};
}

QRectF trashFrame(const QRectF &v)
{
    return {v.center().x() - kTrashSize.width() / 2, minY(v) + 24, kTrashSize.width(), kTrashSize.height()};
}

QPointF trashCentre(const QRectF &trashFrame)
{
    return {trashFrame.center().x(), minY(trashFrame) + 48};
}

} // namespace floatingchatgeometry

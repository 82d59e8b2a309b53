#include "Lectorine/interface/core/ScreenGeometry.h"

#include <algorithm>
#include <cmath>

namespace screengeometry {

QRectF flipped(const QRectF &rect, double primaryScreenHeight)
{
    return QRectF(rect.x(), primaryScreenHeight - (rect.y() + rect.height()), rect.width(), rect.height());
}

bool isWordSized(const QRectF &rect)
{
    return rect.width() > 0 && rect.height() > 0 && rect.width() < 1200 && rect.height() < 200;
}

std::optional<double> scrollDelta(const QRectF &word, const QRectF &view)
{
    const double top = view.y();
    const double height = view.height();
    const bool below = word.y() + word.height() > top + 0.78 * height;
    const bool above = word.y() < top + 0.04 * height;
    if (!below && !above)
        return std::nullopt;
    const double delta = word.y() - (top + 0.25 * height);
    if (std::abs(delta) < 8)
        return std::nullopt;
    return delta;
}

QRectF scrollBand(const QRectF &column, const QRectF &word, const QRectF &view)
{
    const QRectF read = column.isEmpty() ? word : column.united(word);
    return QRectF(read.left() - 60, view.top(), read.width() + 120, view.height()).intersected(view);
}

int wheelSteps(double distance, double pixelsPerStep)
{
    if (!(pixelsPerStep > 0) || !std::isfinite(distance))
        return 0;
    const double steps = std::trunc(distance / pixelsPerStep);
    return int(std::clamp(steps, -100.0, 100.0));
}

QRectF highlightFrame(const QRectF &word)
{
    return word.adjusted(-3, -1.5, 3, 1.5);
}

bool highlightSlides(bool shown, const QRectF &current, const QRectF &target)
{
    return shown && std::abs(current.center().y() - target.center().y()) < 2 && target.left() > current.left();
}

bool usableView(const QRectF &view, const QRectF &word)
{
    return view.width() > 0 && (view.height() > 40 || view.height() >= word.height());
}

bool wordShows(const QRectF &word, const QRectF &view)
{
    return view.adjusted(-1, -1, 1, 1).contains(word.center());
}

QPointF selectionButtonOrigin(const QPointF &point, const QSizeF &size, const QRectF &area)
{
    double x = point.x() - size.width() / 2;
    double y = point.y() - 2 - size.height();
    if (y < area.top())
        y = point.y() + 6;
    x = std::max(x, area.left());
    x = std::min(x, area.right() - size.width());
    return QPointF(x, y);
}

} // namespace screengeometry

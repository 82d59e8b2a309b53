#include "Lectorine/interface/core/ScreenGeometry.h"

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

} // namespace screengeometry

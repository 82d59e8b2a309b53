#include "clipboard/PanelPlacement.h"

#include <algorithm>

namespace panelplacement {

QRectF underPointer(const QSizeF &size, const QPointF &pointer, const QRectF &workArea)
{
    // The left and bottom bounds are applied last, so they win on a small screen.
    const double x = std::max(workArea.left(),
                              std::min(workArea.right() - size.width(), pointer.x() - size.width() / 2));
    const double y = std::max(
        workArea.top(), std::min(workArea.bottom() - size.height(), pointer.y() - kGapBelowPointer - size.height()));
    return QRectF(QPointF(x, y), size);
}

QRectF mediaBar(const QRectF &workArea)
{
    return QRectF(workArea.left() + 10, workArea.top() + 12, workArea.width() - 20, kMediaBarHeight);
}

} // namespace panelplacement

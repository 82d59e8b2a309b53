#include "Lectorine/engine/ReaderPanelPlacement.h"

#include <algorithm>
#include <limits>

namespace readerplacement {

namespace {

// In this space a rectangle's y is its bottom and y + height its top.
double overlapArea(const QRectF &a, const QRectF &b)
{
    const double w = std::min(a.x() + a.width(), b.x() + b.width()) - std::max(a.x(), b.x());
    const double h = std::min(a.y() + a.height(), b.y() + b.height()) - std::max(a.y(), b.y());
    return w > 0 && h > 0 ? w * h : 0;
}
} // namespace

std::optional<int> screenIndex(const QRectF &rect, const QList<QRectF> &frames)
{
    std::optional<int> best;
    double bestArea = 0;
    for (int i = 0; i < frames.size(); ++i) {
        const double area = overlapArea(rect, frames[i]);
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    return best;
}

QRectF panelRect(bool atTop, const QList<QRectF> &avoid, double width, double height, const QRectF &area, double gap)
{
    const double x = area.x() + area.width() / 2 - width / 2;
    double y = atTop ? area.y() + area.height() - gap - height : area.y() + gap;
    for (int move = 0; move < 4; ++move) {
        const QRectF grown(x - 4, y - 4, width + 8, height + 8);
        QList<QRectF> hits;
        for (const QRectF &r : avoid)
            if (overlapArea(grown, r) > 0)
                hits.append(r);
        if (hits.isEmpty())
            return QRectF(x, y, width, height);
        if (atTop) {
            double lowest = std::numeric_limits<double>::max();
            for (const QRectF &r : hits)
                lowest = std::min(lowest, r.y());
            y = lowest - 10 - height;
        } else {
            double highest = std::numeric_limits<double>::lowest();
            for (const QRectF &r : hits)
                highest = std::max(highest, r.y() + r.height());
            y = highest + 10;
        }
    }
    return QRectF(x, y, width, height);
}

} // namespace readerplacement

#include "platform/ScreenProvider.h"

std::optional<ScreenInfo> ScreenProvider::mainScreen() const
{
    const auto list = screens();
    const auto index = mainScreenIndex();
    if (index && *index >= 0 && *index < list.size())
        return list.at(*index);
    return std::nullopt;
}

std::optional<ScreenInfo> ScreenProvider::screenUnderPointer() const
{
    // With one screen the pointer is on it: asking the display where the
    // pointer is would be a round trip for nothing.
    const QList<ScreenInfo> all = screens();
    if (all.size() == 1)
        return all.front();
    const QPointF p = pointer();
    for (const ScreenInfo &s : all) {
        // Half-open on the far edges, as a point-in-rectangle test.
        if (p.x() >= s.frame.left() && p.x() < s.frame.right() && p.y() >= s.frame.top() && p.y() < s.frame.bottom())
            return s;
    }
    return std::nullopt;
}

std::optional<ScreenInfo> ScreenProvider::screenMostOverlapping(const QRectF &frame) const
{
    std::optional<ScreenInfo> best;
    double bestArea = 0;
    for (const ScreenInfo &s : screens()) {
        const QRectF i = s.frame.intersected(frame);
        const double area = i.isEmpty() ? 0 : i.width() * i.height();
        if (area > bestArea) {
            bestArea = area;
            best = s;
        }
    }
    return best;
}

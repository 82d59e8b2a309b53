#pragma once
// Where the clipboard feature's windows go, in the screens' y-up space: the
// history panel and the Ask-AI panel centred on the pointer with their top
// edge 20 points below it, the media bar along the bottom of the work area;
// all kept inside the work area, whose left and bottom edges win when it is
// smaller than the window.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace panelplacement {

inline constexpr QSizeF kHistoryPanelSize{420, 480};
inline constexpr QSizeF kAIPanelSize{400, 48};
inline constexpr double kGapBelowPointer = 20;
inline constexpr double kMediaBarHeight = 140;

// A panel of that size under the pointer, inside the work area.
QRectF underPointer(const QSizeF &size, const QPointF &pointer, const QRectF &workArea);
// The media bar: the work area's width less 10 points each side, 12 above its bottom.
QRectF mediaBar(const QRectF &workArea);

} // namespace panelplacement

#pragma once
// Where the floating chat's panel goes, as pure functions in ScreenProvider's
// y-up space (where a rectangle's QRectF::top() is its lowest edge and
// bottom() its highest): its first place, the bubble's place when it
// collapses, the edge a released drag rests at, and the trash target.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace floatingchatgeometry {

// The screen edge a resting frame is put against.
enum class Edge { Left, Right, Top, Bottom };

inline constexpr QSizeF kPanelSize{360, 540};
inline constexpr double kBubble = 72;
inline constexpr double kEdgeMargin = 6;
inline constexpr double kThrowSpeed = 200; // points per second
inline constexpr QSizeF kTrashSize{160, 120};

// The edge nearest to a point; on a tie the first of left, right, bottom, top.
Edge nearestEdge(const QPointF &point, const QRectF &visible);

// The panel when it is made: 6 from the right edge, 80 below the top.
QRectF panelStartFrame(const QRectF &visible);

// The bubble's origin when the chat collapses: its top edge kept, against the
// edge nearest to the bubble's centre, inside the visible frame. Without a
// screen, the top edge kept and nothing clamped.
QPointF collapsedOrigin(const QRectF &frame, const std::optional<QRectF> &visible);

// Where a released panel rests: above the throw speed, the edge the throw
// points to (horizontal on a tie); slower, the nearest edge; always 6 inside
// the visible frame, the upper bound winning for a panel larger than it.
QRectF restingFrame(const QRectF &frame, const QRectF &visible, QPointF velocity);

// The trash panel: centred, 24 above the visible frame's bottom.
QRectF trashFrame(const QRectF &visible);
// The trash target's centre: 48 above the trash panel's bottom.
QPointF trashCentre(const QRectF &trashFrame);

} // namespace floatingchatgeometry

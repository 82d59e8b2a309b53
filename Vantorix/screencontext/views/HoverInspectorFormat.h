#pragma once
// The hover inspector's texts, as pure functions: the info panel's badge,
// its sections of rows, and the report its Copy button puts on the
// clipboard. Coordinates are whole numbers ("—" where one is no number).

#include "screencontext/HoveredElementInfo.h"
#include "screencontext/RecentInputEvent.h"

#include <QList>
#include <QRect>
#include <QStringList>

namespace hoverinspectorformat {

inline constexpr int kShownRecentEvents = 12;

// "(x, y) w×h" with the numbers cut to integers.
QString rect(const QRectF &r);

// The highlight's outline in the overlay's coordinates (the element's frame
// less the screen's origin); empty when it has no area or a coordinate is
// no number or beyond the screen's reach.
QRectF highlightFrame(const QRectF &axFrame, const QRect &screenFrame);
// The centre of the highlight's label: 40 right of the outline's left edge,
// 10 above its top, never closer than 8 to the overlay's top.
QPointF highlightLabelCentre(const QRectF &outline);

// The header's badge: "Frozen (F8)", "Sticky" (over this program's own
// panel), "Live" or "Paused".
QString badge(bool enabled, bool frozen, bool hoveringSelf);
// The content area with nothing hovered.
QString emptyText(bool enabled);

struct Row {
    QString label; // empty: the value fills the row
    QString value;
    QString detail; // a log line's measurements
    bool operator==(const Row &) const = default;
};
struct Section {
    QString title; // shown in capitals
    QList<Row> rows;
    bool operator==(const Section &) const = default;
};
// The sections of the info panel for an element, in order; the log shows
// its 12 newest entries under the whole list's count.
QList<Section> sections(const HoveredElementInfo &info, const QList<RecentInputEvent> &events);
// The text the Copy button puts on the clipboard (no line feed at the end).
QString copyReport(const HoveredElementInfo &info);
// A log entry's time, "HH:mm:ss.zzz" in local time.
QString eventTime(const RecentInputEvent &event);

} // namespace hoverinspectorformat

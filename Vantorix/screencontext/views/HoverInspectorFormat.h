#pragma once
// The hover inspector's texts, as pure functions.

#include "screencontext/HoveredElementInfo.h"
#include "screencontext/RecentInputEvent.h"

#include <QStringList>

namespace hoverinspectorformat {

// "(x, y) w×h" with the numbers cut to integers.
QString rect(const QRectF &r);
// The rows of the information panel for an element: "name: value".
QStringList elementRows(const std::optional<HoveredElementInfo> &info);
// One log line: "hh:mm:ss.zzz  kind  (x, y)  detail".
QString eventRow(const RecentInputEvent &event);

} // namespace hoverinspectorformat

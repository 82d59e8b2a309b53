#pragma once
// What the hover inspector shows of this program's own widgets: the widget
// under a point of one of its windows, as its accessible interface describes
// it (name, role, description, value, states, actions) with its class (as
// the subrole, "QLabel") and
// object name. The roles take the names the accessibility bus gives other
// applications' elements ("AXStaticText", "AXButton" …). A password field's
// value is never read. GUI thread only.

#include "screencontext/HoveredElementInfo.h"

#include <QAccessible>
#include <QPointF>
#include <optional>

namespace ownwidget {

// The bus's role name of a Qt accessible role; "AXUnknown" for one it has none for.
QString roleName(QAccessible::Role role);

// The widget of the window `window` (its native id) under `point` (the window
// system's coordinates); none when the window is not this program's, or it is
// the hover inspector's own information panel.
std::optional<HoveredElementInfo> inspect(quintptr window, QPointF point);

} // namespace ownwidget

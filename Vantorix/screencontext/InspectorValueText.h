#pragma once
// The hover inspector's texts of values: whole numbers of coordinates, an
// accessibility attribute's value, and the modifier keys held.

#include "platform/EventMonitorSource.h"
#include "platform/desktop/AccessibleTree.h"

#include <QString>

namespace inspectortext {

// A coordinate or size as a whole number, truncated toward zero; one beyond
// the 64-bit range is held at its end, and one that is not a number at all
// shows as "—".
QString wholeNumber(double value);
// "(x, y)" and "w×h" of whole numbers.
QString point(QPointF p);
// An attribute's value as the inspector shows it: texts as they are, points
// "(x, y)", sizes "w×h", rectangles "(x, y) w×h", ranges "{loc:l, len:n}",
// lists "[n items]", elements "<AXUIElement: role>".
QString describeAXValue(const AccessibleValue &value);

// The modifiers held (MonitoredEvent::Modifier flags), in the order Caps Lock, Shift, Ctrl, Alt, Super,
// joined as a shortcut is written ("Shift+Super"); "none" without any.
QString modifierGlyphs(quint32 modifiers);

} // namespace inspectortext

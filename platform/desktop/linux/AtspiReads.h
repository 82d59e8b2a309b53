#pragma once
// Small reads of other applications' elements shared by the accessibility
// service's parts (worker thread only): strings the library hands over,
// states, the toolkit, and offsets between UTF-16 units and the toolkit's.

#include "platform/desktop/Accessibility.h"
#include "platform/desktop/linux/AtspiBatch.h"

#include <QRectF>
#include <QString>

#include <optional>
#include <utility>

#undef signals // GLib headers use the word
#include <atspi/atspi.h>

namespace atspiaccess {

// How long one call to another application may take.
inline constexpr int kCallTimeoutMs = 1000;
// How long an application found for a process is taken as that process's
// without asking the bus again.
inline constexpr qint64 kRecheckAfterMs = 1000;

// The string, freed.
QString takeString(gchar *s);
bool hasState(AtspiAccessible *a, AtspiStateType type);
// The toolkit is Qt (which counts offsets in UTF-16 units).
bool isQtToolkit(AtspiAccessible *a);
// Character offsets <-> UTF-16 units of `text` (Qt's are the units already).
qint64 toUtf16(const QString &text, qint64 chars, bool qt);
qint64 fromUtf16(const QString &text, qint64 units, bool qt);
// The element's whole text.
QString textOf(AtspiText *text, bool *ok);
// A box on screen, freed; none when it is empty.
std::optional<QRectF> rectOfAtspi(AtspiRect *r);
// A range of UTF-16 units of the element's text as the toolkit's offsets.
std::optional<std::pair<gint, gint>> toolkitRange(AtspiText *text, TextRange range, bool qt);
atspibus::ObjectRef objectRefOf(AtspiAccessible *a);

} // namespace atspiaccess

#pragma once
// The walk to an application's focused element: its application object on
// the desktop, its active window, and the focused element in that window's
// tree (worker thread only; each result held, released by the caller).

#include "platform/desktop/linux/LinuxAccessibilityWorker.h"

#undef signals // GLib headers use the word
#include <atspi/atspi.h>

namespace atspiaccess {

// The application accessible of a process, found once on the desktop (the
// worker keeps the reference).
AtspiAccessible *applicationOf(LinuxAccessibility::Worker &w, qint64 pid);
// The application's active window, else its first.
AtspiAccessible *activeWindowOf(AtspiAccessible *app);
// The element with the focused state in the window's tree (bounded).
AtspiAccessible *findFocused(AtspiAccessible *window);
// The first editable text element with the focused state in the window's
// tree (bounded), whatever else says it is focused.
AtspiAccessible *findFocusedTextField(AtspiAccessible *window);
// The element of the application with the keyboard focus: the one that
// announced it last while it still says focused, else the search of the
// window (held; null when none).
AtspiAccessible *keyboardFocusIn(LinuxAccessibility::Worker &w, AtspiAccessible *app, AtspiAccessible *window);
// The element's window: its ancestor that is a child of the application.
AtspiAccessible *topWindowOf(AtspiAccessible *a);

} // namespace atspiaccess

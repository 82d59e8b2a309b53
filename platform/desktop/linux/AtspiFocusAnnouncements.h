#pragma once
// Which element of each application last said it took the keyboard focus:
// the element that announced "focused" turning on, or the one whose caret
// moved. A toolkit can leave the focused state on an element after the
// keyboard focus has gone elsewhere in the same window (Chromium keeps it on
// the page's field while its address bar has the keys): of two focused
// elements, the one that announced last is the field. Worker thread only.

#include "platform/desktop/linux/LinuxAccessibilityWorker.h"

#include <QByteArray>

#undef signals // GLib headers use the word
#include <atspi/atspi.h>

namespace atspiaccess {

// Starts listening on the accessibility bus (after atspi_init, on the worker).
void listenForFocusAnnouncements(LinuxAccessibility::Worker &w);
// The element of the application's connection that announced the focus
// last, or null (not held: the worker holds it until the next announcement).
AtspiAccessible *announcedFocus(LinuxAccessibility::Worker &w, AtspiAccessible *app);
// The bus name of the element's application.
QByteArray busNameOf(AtspiAccessible *a);
// Whether two references name the same element (bus name and path).
bool sameObject(AtspiAccessible *a, AtspiAccessible *b);

} // namespace atspiaccess

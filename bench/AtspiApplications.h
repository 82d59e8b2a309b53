#pragma once
// The benchmarks' bare AT-SPI floor: the application of a process on the
// accessibility bus, read with libatspi alone.

#include <QtGlobal>

#include <atspi/atspi.h>

// The application object of that process (a reference the caller releases), or null.
inline AtspiAccessible *applicationOf(qint64 pid)
{
    AtspiAccessible *desktop = atspi_get_desktop(0);
    AtspiAccessible *found = nullptr;
    const gint n = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint i = 0; i < n && !found; ++i) {
        AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (app && atspi_accessible_get_process_id(app, nullptr) == guint(pid))
            found = app;
        else if (app)
            g_object_unref(app);
    }
    g_object_unref(desktop);
    return found;
}

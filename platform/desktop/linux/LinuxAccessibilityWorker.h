#pragma once
// What the accessibility service's worker thread keeps between calls: the
// applications found for processes, the element focused last in each, and
// what walks of their trees read before. Touched on the worker thread only.

#include "platform/desktop/linux/AtspiLibrary.h"
#include "platform/linux/GObjectLibrary.h"
#include "platform/desktop/linux/AtspiTree.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>

#undef signals // GLib headers use the word
#include <atspi/atspi.h>

struct LinuxAccessibility::Worker : QObject {
    QHash<qint64, AtspiAccessible *> apps; // pid → application (ref held)
    QHash<qint64, AtspiAccessible *> lastFocus; // pid → last focused element (ref held)
    QHash<qint64, AtspiAccessible *> lastWindow; // pid → its active window then (ref held)
    QHash<qint64, bool> qtApps; // pid → the toolkit counts in UTF-16 units
    QHash<qint64, QElapsedTimer> checked; // pid → when its application's process was last checked
    QHash<qint64, QList<atspibus::ObjectRef>> windowsSeen; // pid → its windows when last read
    QHash<qint64, AtspiTree::HitSeen> hitsSeen; // pid → the element its last hit test found
    QHash<QByteArray, AtspiTree::Toolkit> toolkits; // bus name → what its toolkit answers alike
    // A process looked for on the desktop and not found: the desktop's
    // number of applications then, and when (an application joining the
    // bus changes the number; the time bounds an exit and a join at once).
    struct Miss {
        gint applications = 0;
        QElapsedTimer since;
    };
    QHash<qint64, Miss> misses;
    // Bus name → the element that announced the keyboard focus last (ref held).
    QHash<QByteArray, AtspiAccessible *> announced;
    // Announcements of the focus so far, of every application.
    quint64 announcements = 0;
    // Bus name → a search of its window that found no focused element: the
    // announcements then, and when (searched again after a new one, or soon).
    struct EmptySearch {
        quint64 announcements = 0;
        QElapsedTimer since;
    };
    QHash<QByteArray, EmptySearch> emptySearches;
    AtspiEventListener *listener = nullptr;
    bool ready = false;

    ~Worker() override
    {
        for (AtspiAccessible *a : std::as_const(apps))
            gobjectlibrary::functions().g_object_unref(a);
        for (AtspiAccessible *a : std::as_const(lastFocus))
            gobjectlibrary::functions().g_object_unref(a);
        for (AtspiAccessible *a : std::as_const(lastWindow))
            gobjectlibrary::functions().g_object_unref(a);
        for (AtspiAccessible *a : std::as_const(announced))
            gobjectlibrary::functions().g_object_unref(a);
        if (listener) {
            atspilibrary::functions().atspi_event_listener_deregister(listener, "object:state-changed:focused",
                                                                      nullptr);
            atspilibrary::functions().atspi_event_listener_deregister(listener, "object:text-caret-moved", nullptr);
            gobjectlibrary::functions().g_object_unref(listener);
        }
    }
};

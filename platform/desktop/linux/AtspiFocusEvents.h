#pragma once
#include "platform/desktop/FocusEvents.h"

#include <QDBusConnection>

#include <thread>

class QDBusMessage;
class QSocketNotifier;
struct xcb_connection_t;

// Focus announcements of an X11 desktop: the accessibility bus's events
// "object:state-changed:focused", "object:text-caret-moved",
// "object:text-selection-changed" and "window:activate" (registered with the
// bus's registry, so toolkits send them; their contents are never read), and
// the window manager's changes of _NET_ACTIVE_WINDOW on the root window, which
// cover applications that are not on the accessibility bus.
//
// Available once both are there: the accessibility bus joined (its address
// asked of the session bus without blocking) and a window manager that
// publishes the active window (the X connection that watches it is opened,
// and the window manager looked for, on a thread of its own).
// availabilityChanged tells when that comes after the construction. Lives on
// the GUI thread.
class AtspiFocusEvents : public FocusEvents {
    Q_OBJECT
public:
    explicit AtspiFocusEvents(QObject *parent = nullptr);
    ~AtspiFocusEvents() override;

    bool isAvailable() const override { return m_busJoined && m_windowManagerWatched; }

private Q_SLOTS:
    void stateChanged(const QDBusMessage &message);
    void focusMoved();

private:
    void askBusAddress();
    void joinBus(const QString &address);
    void findWindowManager();
    // Takes the connection the search opened (none: no window manager).
    void watchActiveWindow(xcb_connection_t *connection, quint32 activeWindowAtom);
    void readWindowEvents();

    QDBusConnection m_bus{QString()};
    bool m_busJoined = false;
    bool m_windowManagerWatched = false;
    xcb_connection_t *m_x = nullptr;
    quint32 m_activeWindowAtom = 0;
    QSocketNotifier *m_xNotifier = nullptr;
    std::thread m_windowManagerSearch;
};

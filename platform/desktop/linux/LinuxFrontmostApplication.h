#pragma once
#include "platform/FrontmostApplication.h"

#include <QByteArray>
#include <QList>
#include <QMutex>

struct xcb_connection_t;

// The frontmost application of an X11 desktop: the window manager's
// _NET_ACTIVE_WINDOW, else the top-level window holding the input focus (a bare
// X server has no window manager), its _NET_WM_PID (or, for a toolkit that
// sets none, the client's process as the X-Resource extension knows it) and
// WM_CLASS. Not available
// when no display can be opened. Owns its own connection to the X server.
// The answer is read again only when the window manager announces another
// active window, so asking costs no round trip to the server at rest; without
// a window manager it costs one (the input focus), and the application of a
// focus window is looked up once while that window lives.
class LinuxFrontmostApplication : public FrontmostApplication {
public:
    // An empty name means $DISPLAY.
    explicit LinuxFrontmostApplication(const QByteArray &displayName = {});
    // Opens the default display's connection ahead, as the program starts
    // (the probe of its display), and asks for the EWMH atoms on it: the next
    // reader made for the default display takes it over with the answers in,
    // instead of opening one of its own and waiting for them. False when the
    // display does not answer.
    static bool connectAhead();
    ~LinuxFrontmostApplication() override;
    LinuxFrontmostApplication(const LinuxFrontmostApplication &) = delete;
    LinuxFrontmostApplication &operator=(const LinuxFrontmostApplication &) = delete;

    bool isAvailable() const override;
    std::optional<RunningApplication> frontmost() const override;
    bool isRunning(qint64 pid) const override;
    // _NET_ACTIVE_WINDOW as a client message to the window manager; without
    // one, the window is raised and given the input focus directly.
    bool activate(const RunningApplication &application) override;

    // The applications of the window manager's client list that show on the
    // taskbar (no _NET_WM_STATE_SKIP_TASKBAR), one per process, in its order.
    QList<RunningApplication> taskbarApplications() const;
    // Asks the window manager to minimise the active window (WM_CHANGE_STATE
    // to IconicState).
    bool iconifyActiveWindow();

    // The application that owns the clipboard (the CLIPBOARD selection's
    // owner window and its process; a tool without a window, xclip, by its
    // process's name); none when nobody owns it or its process is unknown.
    std::optional<RunningApplication> clipboardOwner() const;

    // The process whose window owns the PRIMARY selection (what was selected
    // last, anywhere): _NET_WM_PID of the owner window, else the process the
    // X server knows for its client; none when nobody owns it or its process
    // is unknown.
    std::optional<qint64> primaryOwnerPid() const;

    // The title of a top-level window: _NET_WM_NAME, else WM_NAME; empty
    // when it has none.
    QString windowTitle(quint64 window) const;

    // The application owning a top-level window (0: none).
    std::optional<RunningApplication> applicationOfWindow(quint64 window) const;

private:
    struct Ewmh;
    // The window manager's active window, else the window holding the input
    // focus (one round trip for both).
    quint64 activeWindow(bool *fromWindowManager) const;
    // The focus window or the first of its ancestors that names its process,
    // else its top-level window when the X server knows its process (0: none).
    quint64 windowNamingProcess(quint64 focusWindow) const;
    // Whether the window manager announced another active window since the
    // last call (reads the events already queued, asks the server nothing).
    bool activeWindowChanged() const;
    quint64 windowOfPid(qint64 pid) const;
    // _NET_WM_PID, else the process the X server knows for the window's client.
    qint64 pidOfWindow(quint64 window) const;

    mutable QMutex m_mutex;
    xcb_connection_t *m_connection = nullptr;
    Ewmh *m_ewmh = nullptr;
    int m_screen = 0;
    // The application of the window manager's active window, as read after
    // its last change.
    mutable std::optional<std::optional<RunningApplication>> m_cached;
    // Without a window manager: the focus window last seen and its application.
    mutable quint64 m_focusWindow = 0;
    mutable std::optional<RunningApplication> m_focusApplication;
};

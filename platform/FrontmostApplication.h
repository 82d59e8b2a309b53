#pragma once
// The application whose window is active on the desktop, and the few things
// the rest of the program asks about running applications.
//
// Implementations: memory/MemoryFrontmostApplication (tests, headless runs),
// linux/LinuxFrontmostApplication (EWMH over xcb: _NET_ACTIVE_WINDOW,
// _NET_WM_PID, WM_CLASS; the input focus's top-level window where no window
// manager publishes an active window) and UnavailableFrontmostApplication
// (no display): it never reports an application.
//
// Calls are cheap (a few X round trips at most) and may run on any thread.

#include <QString>
#include <optional>

struct RunningApplication {
    qint64 pid = 0;
    // The name shown to the user and logged (the window class, "Firefox").
    QString name;
    // The desktop id the application is known by ("firefox", "google-chrome"),
    // lower case; empty when unknown.
    QString desktopId;
    // The program file of the process (/proc/<pid>/exe); empty when unknown.
    QString executable;
    // The platform's identifier of its active top-level window; 0 when unknown.
    quint64 window = 0;

    bool operator==(const RunningApplication &) const = default;
};

class FrontmostApplication {
public:
    virtual ~FrontmostApplication() = default;

    // False when there is no desktop to ask (no display).
    virtual bool isAvailable() const = 0;
    // The frontmost application, or none (no display, no active window, or a
    // window that names no process).
    virtual std::optional<RunningApplication> frontmost() const = 0;
    // Whether a process with this id is still running.
    virtual bool isRunning(qint64 pid) const = 0;
    // Asks the desktop to bring the application's window to the front.
    // Returns false when the request could not be made.
    virtual bool activate(const RunningApplication &application) = 0;
};

class UnavailableFrontmostApplication : public FrontmostApplication {
public:
    bool isAvailable() const override { return false; }
    std::optional<RunningApplication> frontmost() const override { return std::nullopt; }
    bool isRunning(qint64 pid) const override;
    bool activate(const RunningApplication &) override { return false; }
};

#pragma once
// The desktop's own controls that spoken commands reach: the applications a
// user can open (desktop entries) and those with a window on the taskbar,
// bringing one to the front or launching it, the default sink's volume, the
// media players, the screen lock, the colour scheme, the active window's
// minimise, key combinations and a screenshot of the whole screen.
//
// Implementations: memory/MemorySystemControl (tests, headless runs) and
// desktop/linux/LinuxSystemControl (GIO desktop entries, EWMH, PulseAudio,
// MPRIS and logind over D-Bus, GSettings, XTest). Calls may block (D-Bus, the
// X server, the disk): callers run them off the GUI thread. Each is safe to
// call from any one thread at a time.

#include "platform/FrontmostApplication.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct DesktopEntryApplication {
    // The entry's Name, as menus show it ("Calculator").
    QString name;
    // The desktop entry file.
    QString entryFile;
    // The entry's icon: a theme icon name or an image file; empty when none.
    QString icon = {};
    // The desktop-file id ("org.gnome.Calculator.desktop"; an entry in a
    // subfolder "suite-editor.desktop"); empty when unknown.
    QString id = {};

    bool operator==(const DesktopEntryApplication &) const = default;
};

class SystemControl {
public:
    enum class Media { PlayPause, Next, Previous };

    virtual ~SystemControl() = default;

    // Applications with a window on the taskbar (not skip-taskbar), in the
    // window manager's stacking order.
    virtual QList<RunningApplication> runningApplications() = 0;
    // Desktop entries of applications that menus show.
    virtual QList<DesktopEntryApplication> installedApplications() = 0;
    virtual std::optional<RunningApplication> frontmost() = 0;
    // Brings the application's window to the front.
    virtual bool activate(const RunningApplication &application) = 0;
    // Launches a desktop entry file; false when it is no application entry
    // or the launch failed.
    virtual bool launch(const QString &entryFile) = 0;
    // The application a desktop entry file describes, read as the desktop
    // reads it; none when the file is no application entry.
    virtual std::optional<DesktopEntryApplication> applicationEntry(const QString &file) = 0;
    // The application that opens links of the scheme ("https", "claude"), or
    // none when no application handles it.
    virtual std::optional<DesktopEntryApplication> schemeHandler(const QString &scheme)
    {
        Q_UNUSED(scheme);
        return std::nullopt;
    }

    // The default sink's volume in percent (none: no sound server).
    virtual std::optional<int> volume() = 0;
    virtual bool setVolume(int percent) = 0;
    virtual bool setMuted(bool muted) = 0;
    virtual bool media(Media command) = 0;
    virtual bool lockScreen() = 0;
    virtual bool toggleDarkMode() = 0;
    virtual bool minimizeActiveWindow() = 0;
    // Presses a key combination ("Ctrl", "Shift", "Alt" and one key name,
    // "w", "z") into the active window, only while its process is pid.
    virtual bool pressKeys(const QStringList &combination, qint64 pid) = 0;
    // Writes a PNG of the whole screen.
    virtual bool saveScreenshot(const QString &file) = 0;
    // The folder screenshots go to: the user's Pictures folder (XDG).
    virtual QString picturesFolder() = 0;
};

// No desktop to control: every call fails and lists are empty.
class UnavailableSystemControl : public SystemControl {
public:
    QList<RunningApplication> runningApplications() override { return {}; }
    QList<DesktopEntryApplication> installedApplications() override { return {}; }
    std::optional<RunningApplication> frontmost() override { return std::nullopt; }
    bool activate(const RunningApplication &) override { return false; }
    bool launch(const QString &) override { return false; }
    std::optional<DesktopEntryApplication> applicationEntry(const QString &) override { return std::nullopt; }
    std::optional<int> volume() override { return std::nullopt; }
    bool setVolume(int) override { return false; }
    bool setMuted(bool) override { return false; }
    bool media(Media) override { return false; }
    bool lockScreen() override { return false; }
    bool toggleDarkMode() override { return false; }
    bool minimizeActiveWindow() override { return false; }
    bool pressKeys(const QStringList &, qint64) override { return false; }
    bool saveScreenshot(const QString &) override { return false; }
    QString picturesFolder() override { return {}; }
};

#pragma once
// The desktop's controls on Linux: desktop entries through GIO (launched
// through GIO, never a file that is no application entry), the taskbar's
// applications and the active window over EWMH, the default sink through
// PulseAudio, media players over MPRIS, the lock through logind (else
// xdg-screensaver), the colour scheme through GSettings, keys through XTest
// and a screenshot of the root window.

#include "platform/SystemControl.h"

#include <QMutex>

class KeySender;
class LinuxFrontmostApplication;

class LinuxSystemControl : public SystemControl {
public:
    LinuxSystemControl(LinuxFrontmostApplication &windows, KeySender &keys);
    ~LinuxSystemControl() override;

    QList<RunningApplication> runningApplications() override;
    QList<DesktopEntryApplication> installedApplications() override;
    std::optional<DesktopEntryApplication> schemeHandler(const QString &scheme) override;
    std::optional<RunningApplication> frontmost() override;
    bool activate(const RunningApplication &application) override;
    bool launch(const QString &entryFile) override;
    std::optional<DesktopEntryApplication> applicationEntry(const QString &file) override;
    std::optional<int> volume() override;
    bool setVolume(int percent) override;
    bool setMuted(bool muted) override;
    bool media(Media command) override;
    bool lockScreen() override;
    bool toggleDarkMode() override;
    bool minimizeActiveWindow() override;
    bool pressKeys(const QStringList &combination, qint64 pid) override;
    bool saveScreenshot(const QString &file) override;
    QString picturesFolder() override;

private:
    LinuxFrontmostApplication &m_windows;
    KeySender &m_keys;
    QMutex m_pulseMutex;
};

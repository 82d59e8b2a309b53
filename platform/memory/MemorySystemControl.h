#pragma once
// A desktop in memory for tests: the applications, the volume and what was
// asked, in order ("launch /path", "activate Name", "keys Ctrl+w", …).

#include "platform/SystemControl.h"

#include <QMap>
#include <QMutex>

class MemorySystemControl : public SystemControl {
public:
    QList<RunningApplication> running;
    QList<DesktopEntryApplication> installed;
    std::optional<qint64> frontmostPid;
    std::optional<int> currentVolume = 50;
    bool muted = false;
    bool darkMode = false;
    bool failNext = false; // the next control call reports failure
    QString pictures = QStringLiteral("/tmp/Pictures");
    // Launching an entry starts this application (when set for the entry).
    QMap<QString, RunningApplication> startsOnLaunch;
    // The handler of each URL scheme.
    QMap<QString, DesktopEntryApplication> schemeHandlers;

    QStringList calls() const;

    QList<RunningApplication> runningApplications() override;
    QList<DesktopEntryApplication> installedApplications() override;
    std::optional<RunningApplication> frontmost() override;
    bool activate(const RunningApplication &application) override;
    bool launch(const QString &entryFile) override;
    // The installed entry of that file, if any.
    std::optional<DesktopEntryApplication> applicationEntry(const QString &file) override;
    std::optional<DesktopEntryApplication> schemeHandler(const QString &scheme) override;
    std::optional<int> volume() override;
    bool setVolume(int percent) override;
    bool setMuted(bool muted) override;
    bool media(Media command) override;
    bool lockScreen() override;
    bool toggleDarkMode() override;
    bool minimizeActiveWindow() override;
    bool pressKeys(const QStringList &combination, qint64 pid) override;
    bool saveScreenshot(const QString &file) override;
    QString picturesFolder() override { return pictures; }

private:
    bool record(const QString &call);
    mutable QMutex m_mutex;
    QStringList m_calls;
};

#include "platform/memory/MemorySystemControl.h"

#include <QFile>

QStringList MemorySystemControl::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

bool MemorySystemControl::record(const QString &call)
{
    QMutexLocker lock(&m_mutex);
    m_calls << call;
    if (failNext) {
        failNext = false;
        return false;
    }
    return true;
}

QList<RunningApplication> MemorySystemControl::runningApplications()
{
    QMutexLocker lock(&m_mutex);
    return running;
}

QList<DesktopEntryApplication> MemorySystemControl::installedApplications()
{
    QMutexLocker lock(&m_mutex);
    return installed;
}

std::optional<RunningApplication> MemorySystemControl::frontmost()
{
    QMutexLocker lock(&m_mutex);
    for (const RunningApplication &a : std::as_const(running))
        if (frontmostPid && a.pid == *frontmostPid)
            return a;
    return std::nullopt;
}

bool MemorySystemControl::activate(const RunningApplication &application)
{
    if (!record(QStringLiteral("activate ") + application.name))
        return false;
    QMutexLocker lock(&m_mutex);
    frontmostPid = application.pid;
    return true;
}

std::optional<DesktopEntryApplication> MemorySystemControl::schemeHandler(const QString &scheme)
{
    QMutexLocker lock(&m_mutex);
    const auto it = schemeHandlers.constFind(scheme);
    if (it == schemeHandlers.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<DesktopEntryApplication> MemorySystemControl::applicationEntry(const QString &file)
{
    QMutexLocker lock(&m_mutex);
    for (const DesktopEntryApplication &app : std::as_const(installed))
        if (app.entryFile == file)
            return app;
    return std::nullopt;
}

bool MemorySystemControl::launch(const QString &entryFile)
{
    if (!record(QStringLiteral("launch ") + entryFile))
        return false;
    QMutexLocker lock(&m_mutex);
    const auto it = startsOnLaunch.constFind(entryFile);
    if (it != startsOnLaunch.constEnd()) {
        running << *it;
        frontmostPid = it->pid;
    }
    return true;
}

std::optional<int> MemorySystemControl::volume()
{
    QMutexLocker lock(&m_mutex);
    return currentVolume;
}

bool MemorySystemControl::setVolume(int percent)
{
    if (!record(QStringLiteral("volume %1").arg(percent)))
        return false;
    QMutexLocker lock(&m_mutex);
    currentVolume = percent;
    return true;
}

bool MemorySystemControl::setMuted(bool on)
{
    if (!record(on ? QStringLiteral("mute") : QStringLiteral("unmute")))
        return false;
    QMutexLocker lock(&m_mutex);
    muted = on;
    return true;
}

bool MemorySystemControl::media(Media command)
{
    static const char *names[] = {"play-pause", "next", "previous"};
    return record(QStringLiteral("media ") + QLatin1String(names[int(command)]));
}

bool MemorySystemControl::lockScreen()
{
    return record(QStringLiteral("lock"));
}

bool MemorySystemControl::toggleDarkMode()
{
    if (!record(QStringLiteral("dark mode")))
        return false;
    QMutexLocker lock(&m_mutex);
    darkMode = !darkMode;
    return true;
}

bool MemorySystemControl::minimizeActiveWindow()
{
    return record(QStringLiteral("minimize"));
}

bool MemorySystemControl::pressKeys(const QStringList &combination, qint64 pid)
{
    {
        QMutexLocker lock(&m_mutex);
        if (!frontmostPid || *frontmostPid != pid) {
            m_calls << QStringLiteral("refused keys ") + combination.join(QLatin1Char('+'));
            return false;
        }
    }
    return record(QStringLiteral("keys ") + combination.join(QLatin1Char('+')));
}

bool MemorySystemControl::saveScreenshot(const QString &file)
{
    if (!record(QStringLiteral("screenshot ") + file))
        return false;
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("\x89PNG\r\n\x1a\n");
    return true;
}

#include "platform/memory/MemoryFrontmostApplication.h"

std::optional<RunningApplication> MemoryFrontmostApplication::frontmost() const
{
    QMutexLocker lock(&m_mutex);
    for (const RunningApplication &a : m_apps)
        if (a.pid == m_frontmost)
            return a;
    return std::nullopt;
}

bool MemoryFrontmostApplication::isRunning(qint64 pid) const
{
    QMutexLocker lock(&m_mutex);
    for (const RunningApplication &a : m_apps)
        if (a.pid == pid)
            return true;
    return false;
}

bool MemoryFrontmostApplication::activate(const RunningApplication &application)
{
    QMutexLocker lock(&m_mutex);
    m_activations << application.pid;
    if (m_refuse)
        return false;
    for (const RunningApplication &a : m_apps)
        if (a.pid == application.pid) {
            m_frontmost = a.pid;
            return true;
        }
    return false;
}

void MemoryFrontmostApplication::launch(const RunningApplication &application)
{
    QMutexLocker lock(&m_mutex);
    m_apps.removeIf([&](const RunningApplication &a) { return a.pid == application.pid; });
    m_apps << application;
}

void MemoryFrontmostApplication::quit(qint64 pid)
{
    QMutexLocker lock(&m_mutex);
    m_apps.removeIf([&](const RunningApplication &a) { return a.pid == pid; });
    if (m_frontmost == pid)
        m_frontmost = 0;
}

void MemoryFrontmostApplication::setFrontmost(qint64 pid)
{
    QMutexLocker lock(&m_mutex);
    m_frontmost = pid;
}

void MemoryFrontmostApplication::setActivationRefused(bool refused)
{
    QMutexLocker lock(&m_mutex);
    m_refuse = refused;
}

QList<qint64> MemoryFrontmostApplication::activations() const
{
    QMutexLocker lock(&m_mutex);
    return m_activations;
}

std::optional<RunningApplication> MemoryFrontmostApplication::application(qint64 pid) const
{
    QMutexLocker lock(&m_mutex);
    for (const RunningApplication &a : m_apps)
        if (a.pid == pid)
            return a;
    return std::nullopt;
}

void MemoryFrontmostApplication::reset()
{
    QMutexLocker lock(&m_mutex);
    m_apps.clear();
    m_frontmost = 0;
    m_refuse = false;
    m_activations.clear();
}

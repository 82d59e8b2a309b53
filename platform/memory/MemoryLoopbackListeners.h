#pragma once
// The listeners a test declares (port → process group) and the command lines
// of process groups.

#include "platform/LoopbackListeners.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>

class MemoryLoopbackListeners : public LoopbackListeners {
public:
    void listen(quint16 port, qint64 processGroup)
    {
        QMutexLocker lock(&m_mutex);
        m_groups.insert(port, processGroup);
    }
    void close(quint16 port)
    {
        QMutexLocker lock(&m_mutex);
        m_groups.remove(port);
    }
    bool heldByProcessGroup(quint16 port, qint64 processGroup) const override
    {
        QMutexLocker lock(&m_mutex);
        return m_groups.contains(port) && m_groups.value(port) == processGroup;
    }
    bool isListened(quint16 port) const override
    {
        QMutexLocker lock(&m_mutex);
        return m_groups.contains(port);
    }
    void run(qint64 processGroup, const QByteArray &commandLine)
    {
        QMutexLocker lock(&m_mutex);
        m_commands.insert(processGroup, commandLine);
    }
    bool groupRuns(qint64 processGroup, const QByteArray &commandPart) const override
    {
        QMutexLocker lock(&m_mutex);
        return m_commands.value(processGroup).contains(commandPart);
    }

private:
    mutable QMutex m_mutex;
    QHash<quint16, qint64> m_groups;
    QHash<qint64, QByteArray> m_commands;
};

#pragma once
// The listeners a test declares: port → process group.

#include "platform/LoopbackListeners.h"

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

private:
    mutable QMutex m_mutex;
    QHash<quint16, qint64> m_groups;
};

#include "foundation/TokenReadAhead.h"

#include <QMetaObject>
#include <QMutexLocker>

void TokenReadAhead::begin()
{
    QMutexLocker lock(&m_mutex);
    m_running = true;
}

void TokenReadAhead::finish()
{
    std::vector<Waiter> waiters;
    {
        QMutexLocker lock(&m_mutex);
        m_running = false;
        waiters.swap(m_waiters);
    }
    for (Waiter &w : waiters) {
        if (QObject *context = w.context.data())
            QMetaObject::invokeMethod(context, std::move(w.then), Qt::QueuedConnection);
    }
}

bool TokenReadAhead::answered() const
{
    QMutexLocker lock(&m_mutex);
    return !m_running;
}

void TokenReadAhead::whenAnswered(QObject *context, std::function<void()> then)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_running) {
            m_waiters.push_back({QPointer<QObject>(context), std::move(then)});
            return;
        }
    }
    then();
}

bool TokenReadAhead::whenAnsweredLater(QObject *context, std::function<void()> then)
{
    QMutexLocker lock(&m_mutex);
    if (!m_running)
        return false;
    m_waiters.push_back({QPointer<QObject>(context), std::move(then)});
    return true;
}

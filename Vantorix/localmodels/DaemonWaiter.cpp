#include "localmodels/DaemonWaiter.h"

#include <QCoroSignal>

void DaemonWaiter::resolve(std::optional<QJsonObject> value)
{
    if (m_resolved)
        return;
    m_resolved = true;
    m_value = std::move(value);
    Q_EMIT resolved();
}

QCoro::Task<std::optional<QJsonObject>> DaemonWaiter::wait(std::shared_ptr<DaemonWaiter> waiter)
{
    // Everything here runs on one thread: nothing resolves the waiter between
    // the test and the suspension.
    if (!waiter->m_resolved)
        co_await qCoro(waiter.get(), &DaemonWaiter::resolved);
    // A copy: the task library moves from a non-const lvalue given to co_return.
    co_return std::optional<QJsonObject>(waiter->m_value);
}

#include "moc_DaemonWaiter.cpp"

#include "platform/Clock.h"

#include <QElapsedTimer>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <limits>

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 SystemClock::monotonicMs() const
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

// A timer lives on its context's thread and deletes itself once it has fired,
// been cancelled or lost its context. Its entry in the table is removed under
// the state's mutex before any of that, and a fired timer runs its function
// only when it could remove its own entry: so a cancel from another thread
// never races with the timer's deletion, and a cancelled function never runs.
struct QtScheduler::State {
    QMutex mutex;
    std::map<TimerId, QTimer *> timers;
    TimerId next = 1;
};

QtScheduler::QtScheduler() : m_state(std::make_shared<State>()) {}

QtScheduler::~QtScheduler()
{
    // Timers still pending are cancelled; they go away on their own threads.
    QMutexLocker lock(&m_state->mutex);
    for (auto &[id, t] : m_state->timers)
        QMetaObject::invokeMethod(
            t,
            [t = t] {
                t->stop();
                t->deleteLater();
            },
            Qt::QueuedConnection);
    m_state->timers.clear();
}

Scheduler::TimerId QtScheduler::schedule(qint64 delayMs, QObject *context, std::function<void()> fn)
{
    auto *timer = new QTimer;
    timer->setSingleShot(true);
    timer->setInterval(int(qBound<qint64>(qint64(0), delayMs, qint64(std::numeric_limits<int>::max()))));
    QThread *home = context
        ? context->thread()
        : (QCoreApplication::instance() ? QCoreApplication::instance()->thread() : QThread::currentThread());
    if (home != timer->thread())
        timer->moveToThread(home);

    std::weak_ptr<State> weak = m_state;
    TimerId id;
    {
        QMutexLocker lock(&m_state->mutex);
        id = m_state->next++;
        m_state->timers[id] = timer;
    }
    // Removes the entry; false when it was gone already (cancelled).
    auto finish = [weak, id]() -> bool {
        auto state = weak.lock();
        if (!state)
            return false;
        QMutexLocker lock(&state->mutex);
        return state->timers.erase(id) > 0;
    };
    QPointer<QObject> ctx(context);
    const bool hasContext = context != nullptr;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, ctx, hasContext, finish, fn = std::move(fn)] {
        timer->deleteLater();
        if (!finish() || (hasContext && !ctx))
            return;
        fn();
    });
    if (context)
        QObject::connect(context, &QObject::destroyed, timer, [timer, finish] {
            finish();
            timer->stop();
            timer->deleteLater();
        });
    // On its own thread the timer starts at once; a queued start would wake
    // the event loop once more for every scheduled call.
    if (home == QThread::currentThread())
        timer->start();
    else
        QMetaObject::invokeMethod(timer, qOverload<>(&QTimer::start), Qt::QueuedConnection);
    return id;
}

void QtScheduler::cancel(TimerId id)
{
    QMutexLocker lock(&m_state->mutex);
    auto it = m_state->timers.find(id);
    if (it == m_state->timers.end())
        return;
    // The timer cannot be deleted while its entry exists and the mutex is held.
    QTimer *t = it->second;
    m_state->timers.erase(it);
    QMetaObject::invokeMethod(
        t,
        [t] {
            t->stop();
            t->deleteLater();
        },
        Qt::QueuedConnection);
}

int QtScheduler::pendingTimers() const
{
    QMutexLocker lock(&m_state->mutex);
    return int(m_state->timers.size());
}

ManualClock::ManualClock(QDateTime start) : m_wall(std::move(start)) {}

QDateTime ManualClock::now() const
{
    return m_wall;
}

qint64 ManualClock::monotonicMs() const
{
    return m_mono;
}

Scheduler::TimerId ManualClock::schedule(qint64 delayMs, QObject *context, std::function<void()> fn)
{
    const TimerId id = m_next++;
    m_pending[id] = Pending{m_mono + qMax<qint64>(0, delayMs), context, context != nullptr, std::move(fn)};
    return id;
}

void ManualClock::cancel(TimerId id)
{
    m_pending.erase(id);
}

void ManualClock::advance(qint64 ms)
{
    const qint64 target = m_mono + ms;
    for (;;) {
        auto next = m_pending.end();
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
            if (it->second.due <= target && (next == m_pending.end() || it->second.due < next->second.due))
                next = it;
        if (next == m_pending.end())
            break;
        Pending p = std::move(next->second);
        m_pending.erase(next);
        m_wall = m_wall.addMSecs(p.due - m_mono);
        m_mono = p.due;
        if (!p.hasContext || p.context)
            p.fn();
    }
    m_wall = m_wall.addMSecs(target - m_mono);
    m_mono = target;
}

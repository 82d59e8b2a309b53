#include "Clock.h"

#include <QElapsedTimer>
#include <QTimer>
#include <atomic>

namespace {
std::atomic<Clock *> g_clock{nullptr};
std::atomic<Scheduler *> g_scheduler{nullptr};
}

Clock &Clock::shared()
{
    static SystemClock system;
    Clock *c = g_clock.load();
    return c ? *c : system;
}

void Clock::installShared(Clock *clock) { g_clock.store(clock); }

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

qint64 SystemClock::monotonicMs() const
{
    static QElapsedTimer timer = [] { QElapsedTimer t; t.start(); return t; }();
    return timer.elapsed();
}

Scheduler &Scheduler::shared()
{
    static QtScheduler qt;
    Scheduler *s = g_scheduler.load();
    return s ? *s : qt;
}

void Scheduler::installShared(Scheduler *scheduler) { g_scheduler.store(scheduler); }

Scheduler::TimerId QtScheduler::schedule(qint64 delayMs, QObject *context, std::function<void()> fn)
{
    auto *timer = new QTimer;
    timer->setSingleShot(true);
    timer->setInterval(int(qMax<qint64>(0, delayMs)));
    if (context)
        timer->moveToThread(context->thread());
    QPointer<QObject> ctx(context);
    const bool hasContext = context != nullptr;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, ctx, hasContext, fn = std::move(fn)] {
        timer->deleteLater();
        if (hasContext && !ctx)
            return;
        fn();
    });
    if (context)
        QObject::connect(context, &QObject::destroyed, timer, &QObject::deleteLater);
    QMutexLocker lock(&m_mutex);
    for (auto it = m_timers.begin(); it != m_timers.end();)   // forget finished timers
        it = it->second ? std::next(it) : m_timers.erase(it);
    const TimerId id = m_next++;
    m_timers[id] = timer;
    QMetaObject::invokeMethod(timer, qOverload<>(&QTimer::start), Qt::QueuedConnection);
    return id;
}

void QtScheduler::cancel(TimerId id)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    if (QTimer *t = it->second) {
        QObject::disconnect(t, &QTimer::timeout, nullptr, nullptr);
        t->deleteLater();
    }
    m_timers.erase(it);
}

ManualClock::ManualClock(QDateTime start) : m_wall(std::move(start)) {}

QDateTime ManualClock::now() const { return m_wall; }

qint64 ManualClock::monotonicMs() const { return m_mono; }

Scheduler::TimerId ManualClock::schedule(qint64 delayMs, QObject *context, std::function<void()> fn)
{
    const TimerId id = m_next++;
    m_pending[id] = Pending{m_mono + qMax<qint64>(0, delayMs), context, context != nullptr,
                            std::move(fn)};
    return id;
}

void ManualClock::cancel(TimerId id) { m_pending.erase(id); }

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

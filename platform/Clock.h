#pragma once
// Time and timers behind interfaces, so that time-outs, back-offs and schedules
// are tested without waiting.

#include <QDateTime>
#include <QObject>
#include <QMutex>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0; // wall clock
    virtual qint64 monotonicMs() const = 0; // never goes back
};

class SystemClock : public Clock {
public:
    QDateTime now() const override;
    qint64 monotonicMs() const override;
};

// Runs a function after a delay on the thread of `context` (the main thread when
// there is no context); the call is dropped when the context is gone or the
// timer was cancelled. schedule() and cancel() may be called from any thread;
// once cancel() has returned the function does not run.
class Scheduler {
public:
    using TimerId = quint64;
    virtual ~Scheduler() = default;
    virtual TimerId schedule(qint64 delayMs, QObject *context, std::function<void()> fn) = 0;
    virtual void cancel(TimerId id) = 0;
};

class QtScheduler : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;
    TimerId schedule(qint64 delayMs, QObject *context, std::function<void()> fn) override;
    void cancel(TimerId id) override;
    int pendingTimers() const;

    struct State; // shared with the timers, which may outlive the scheduler
private:
    std::shared_ptr<State> m_state;
};

// A clock that moves only when told, and a scheduler that fires on that clock.
// Used from one thread (the test's); functions run inside advance().
class ManualClock : public Clock, public Scheduler {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC));
    QDateTime now() const override;
    qint64 monotonicMs() const override;

    TimerId schedule(qint64 delayMs, QObject *context, std::function<void()> fn) override;
    void cancel(TimerId id) override;

    // Moves time forward, firing due timers in order (each at its own time).
    void advance(qint64 ms);
    void setNow(const QDateTime &t) { m_wall = t; }
    int pendingTimers() const { return int(m_pending.size()); }

private:
    struct Pending {
        qint64 due;
        QPointer<QObject> context;
        bool hasContext;
        std::function<void()> fn;
    };
    QDateTime m_wall;
    qint64 m_mono = 0;
    TimerId m_next = 1;
    std::map<TimerId, Pending> m_pending;
};

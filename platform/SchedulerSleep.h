#pragma once
// co_await SchedulerSleep{scheduler, ms, context}: resumes the coroutine after
// ms on the scheduler's clock (a ManualClock in tests), on the thread of the
// context object (the application object when none is given). When the
// context is gone before the delay ends, the coroutine is never resumed:
// pass an object that lives as long as the coroutine's work matters.

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QObject>

#include <coroutine>

struct SchedulerSleep {
    Scheduler &scheduler;
    qint64 ms;
    QObject *context = QCoreApplication::instance();

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const
    {
        scheduler.schedule(ms, context, [h] { h.resume(); });
    }
    void await_resume() const noexcept {}
};

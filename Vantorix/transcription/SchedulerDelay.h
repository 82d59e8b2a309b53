#pragma once
// co_await schedulerDelay(ms): resumes the coroutine after ms on the shared
// scheduler (a ManualClock in tests), on the main thread.

#include "platform/Clock.h"
#include <QCoreApplication>
#include <coroutine>

struct SchedulerDelay {
    qint64 ms;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const
    {
        Scheduler::shared().schedule(ms, QCoreApplication::instance(), [h] { h.resume(); });
    }
    void await_resume() const noexcept {}
};

inline SchedulerDelay schedulerDelay(qint64 ms) { return SchedulerDelay{ms}; }

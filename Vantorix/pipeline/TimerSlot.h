#pragma once
// One named delay of a part (a time-out, a watchdog, a toast's life): at most
// one runs at a time, starting it again replaces it, and it is cancelled when
// the slot goes. Its function runs with the slot already idle.

#include "platform/Clock.h"

#include <QObject>
#include <functional>

class TimerSlot {
public:
    explicit TimerSlot(Scheduler &scheduler) : m_scheduler(scheduler) {}
    ~TimerSlot() { cancel(); }
    TimerSlot(const TimerSlot &) = delete;
    TimerSlot &operator=(const TimerSlot &) = delete;

    // Runs fn after ms on the thread of context, unless cancelled first or
    // the context is gone. The slot must live as long as the context.
    void start(qint64 ms, QObject *context, std::function<void()> fn)
    {
        cancel();
        m_id = m_scheduler.schedule(ms, context, [this, fn = std::move(fn)] {
            m_id = 0;
            fn();
        });
    }
    void cancel()
    {
        if (m_id != 0) {
            m_scheduler.cancel(m_id);
            m_id = 0;
        }
    }
    bool isActive() const { return m_id != 0; }

private:
    Scheduler &m_scheduler;
    Scheduler::TimerId m_id = 0;
};

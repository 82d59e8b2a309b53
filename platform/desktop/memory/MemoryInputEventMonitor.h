#pragma once
#include "platform/desktop/InputEventMonitor.h"

// A monitor that tests feed: deliver() hands an event to the running watch.
class MemoryInputEventMonitor : public InputEventMonitor {
public:
    bool start(Handler handler) override
    {
        m_handler = std::move(handler);
        return true;
    }
    void stop() override { m_handler = nullptr; }

    bool isWatching() const { return bool(m_handler); }
    void deliver(const InputEvent &event)
    {
        if (auto h = m_handler)
            h(event);
    }

private:
    Handler m_handler;
};

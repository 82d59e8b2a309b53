#pragma once
// Global event monitors that tests drive: deliver() hands an event to every
// installed monitor whose mask has its type; monitorCount() shows what is
// still installed.

#include "platform/EventMonitorSource.h"

#include <QMap>

class MemoryEventMonitorSource : public EventMonitorSource {
public:
    Token addMonitor(quint64 mask, Handler handler) override
    {
        const Token token = ++m_next;
        m_monitors.insert(token, {mask, std::move(handler)});
        return token;
    }
    void removeMonitor(Token token) override { m_monitors.remove(token); }

    int monitorCount() const { return int(m_monitors.size()); }
    // Returns how many monitors the event reached.
    int deliver(const MonitoredEvent &event)
    {
        int reached = 0;
        const auto monitors = m_monitors; // a handler may remove monitors
        for (auto it = monitors.begin(); it != monitors.end(); ++it) {
            if (!(it->mask & MonitoredEvent::maskOf(event.type)) || !m_monitors.contains(it.key()))
                continue;
            ++reached;
            if (it->handler)
                it->handler(event);
        }
        return reached;
    }

private:
    struct Monitor {
        quint64 mask = 0;
        Handler handler;
    };
    QMap<Token, Monitor> m_monitors;
    Token m_next = 0;
};

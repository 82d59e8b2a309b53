#pragma once
// A global input-event monitor with start and stop: calls its handler for
// each event of its mask that another application receives (the shell closes
// its popover with one, for the left and right button presses, mask 10).
//
// start() on a running monitor removes the installed monitor before it
// installs the new one, so no monitor is ever left behind; releasing the
// object stops it.

#include "platform/EventMonitorSource.h"

#include <functional>
#include <optional>

class EventMonitor {
public:
    using Handler = std::function<void(const std::optional<MonitoredEvent> &)>;
    // The shell's mask: left and right button presses.
    static constexpr quint64 kMouseDownMask = MonitoredEvent::maskOf(MonitoredEvent::Type::LeftMouseDown)
        | MonitoredEvent::maskOf(MonitoredEvent::Type::RightMouseDown);

    EventMonitor(EventMonitorSource &source, quint64 mask, Handler handler);
    ~EventMonitor();
    EventMonitor(const EventMonitor &) = delete;
    EventMonitor &operator=(const EventMonitor &) = delete;

    // False when the desktop has no global monitor to offer.
    bool start();
    void stop();
    bool isRunning() const { return m_monitor != 0; }
    quint64 mask() const { return m_mask; }

private:
    EventMonitorSource &m_source;
    EventMonitorSource::Token m_monitor = 0;
    quint64 m_mask = 0;
    Handler m_handler;
};

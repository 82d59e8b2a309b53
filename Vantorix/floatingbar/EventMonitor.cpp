#include "floatingbar/EventMonitor.h"

EventMonitor::EventMonitor(EventMonitorSource &source, quint64 mask, Handler handler)
    : m_source(source), m_mask(mask), m_handler(std::move(handler))
{}

EventMonitor::~EventMonitor()
{
    stop();
}

bool EventMonitor::start()
{
    stop();
    Handler handler = m_handler;
    m_monitor = m_source.addMonitor(m_mask, [handler](const MonitoredEvent &event) {
        if (handler)
            handler(event);
    });
    return m_monitor != 0;
}

void EventMonitor::stop()
{
    if (!m_monitor)
        return;
    m_source.removeMonitor(m_monitor);
    m_monitor = 0;
}

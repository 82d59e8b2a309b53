#include "shell/OutsideClickEventMonitor.h"

#include "floatingbar/EventMonitor.h"
#include "foundation/FileLog.h"

#include "platform/EventMonitorSource.h"
#include "platform/OnDemandEventMonitorSource.h"
#include "platform/desktop/linux/XInputEventMonitorSource.h"

#include <QGuiApplication>

namespace wiring {

OutsideClickEventMonitor::OutsideClickEventMonitor(std::unique_ptr<EventMonitorSource> source,
                                                   std::unique_ptr<shellroles::OutsideClickMonitor> fallback)
    : m_source(source ? std::move(source) : std::make_unique<UnavailableEventMonitorSource>()),
      m_fallback(std::move(fallback))
{}

OutsideClickEventMonitor::~OutsideClickEventMonitor()
{
    stop();
}

void OutsideClickEventMonitor::start(std::function<void()> onClick)
{
    // One monitor at a time: a new start replaces the running one.
    stop();
    m_monitor = std::make_unique<EventMonitor>(*m_source, EventMonitor::kMouseDownMask,
                                               [onClick](const std::optional<MonitoredEvent> &) {
                                                   if (onClick)
                                                       onClick();
                                               });
    if (m_monitor->start())
        return;
    m_monitor.reset();
    if (m_fallback)
        m_fallback->start(std::move(onClick));
    else
        verboseLog(QStringLiteral("[OutsideClickEventMonitor] no global monitor is available"));
}

void OutsideClickEventMonitor::stop()
{
    m_monitor.reset();
    if (m_fallback)
        m_fallback->stop();
}

bool OutsideClickEventMonitor::isMonitoring() const
{
    return m_monitor && m_monitor->isRunning();
}

std::unique_ptr<shellroles::OutsideClickMonitor>
makeOutsideClickMonitor(Clock &clock, std::unique_ptr<shellroles::OutsideClickMonitor> fallback,
                        OnDemandEventMonitorSource::Opener openEvents)
{
    if (!openEvents && QGuiApplication::platformName() == QLatin1String("xcb"))
        openEvents = [&clock]() -> std::unique_ptr<EventMonitorSource> {
            auto x = std::make_unique<XInputEventMonitorSource>(clock);
            if (!x->isAvailable())
                return nullptr;
            return x;
        };
    std::unique_ptr<EventMonitorSource> source;
    if (openEvents)
        source = std::make_unique<OnDemandEventMonitorSource>(std::move(openEvents));
    return std::make_unique<OutsideClickEventMonitor>(std::move(source), std::move(fallback));
}

} // namespace wiring

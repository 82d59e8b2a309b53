#pragma once
// The shell's monitor of clicks in other applications, on the floating
// surfaces' EventMonitor: left and right button presses that another
// application receives. Where the desktop offers no global monitor (no X11
// display, no XInput 2), the fallback monitor given at construction takes over.

#include "shell/ShellRoles.h"

#include "platform/OnDemandEventMonitorSource.h"

#include <memory>

class Clock;
class EventMonitor;
class EventMonitorSource;

namespace wiring {

class OutsideClickEventMonitor : public shellroles::OutsideClickMonitor {
public:
    OutsideClickEventMonitor(std::unique_ptr<EventMonitorSource> source,
                             std::unique_ptr<shellroles::OutsideClickMonitor> fallback);
    ~OutsideClickEventMonitor() override;

    void start(std::function<void()> onClick) override;
    void stop() override;
    // True while the global monitor (not the fallback) is installed.
    bool isMonitoring() const;

private:
    std::unique_ptr<EventMonitorSource> m_source;
    std::unique_ptr<shellroles::OutsideClickMonitor> m_fallback;
    std::unique_ptr<EventMonitor> m_monitor;
};

// The program's monitor: XInput 2 on the X11 display when there is one (else
// the fallback), from a source opened each time the monitor starts and closed
// when it stops: while the popover is closed nothing reads the desktop's
// clicks. The clock stamps the clicks; openEvents opens another source in its
// place (tests).
std::unique_ptr<shellroles::OutsideClickMonitor>
makeOutsideClickMonitor(Clock &clock, std::unique_ptr<shellroles::OutsideClickMonitor> fallback,
                        OnDemandEventMonitorSource::Opener openEvents = {});

} // namespace wiring

#pragma once
#include "platform/desktop/InputEventMonitor.h"

#include <QObject>
#include <functional>
#include <memory>

// A monitor of the desktop's key and button presses that exists only while it
// watches: start() opens the monitor (for XInput 2, a connection to the X
// server) and stop() closes it, so nothing of the desktop's input is read
// between watches. A second start() while watching hands the open monitor
// the new handler.
//
// A stop() from inside the monitor's own handler closes it once that
// delivery has returned (on the next turn of the event loop of this thread),
// never under its own feet. A monitor that cannot be opened (no display)
// makes start() answer false; the next start() tries again.
class OnDemandInputEventMonitor : public InputEventMonitor {
public:
    using Opener = std::function<std::unique_ptr<InputEventMonitor>()>;

    explicit OnDemandInputEventMonitor(Opener open);
    ~OnDemandInputEventMonitor() override;
    OnDemandInputEventMonitor(const OnDemandInputEventMonitor &) = delete;
    OnDemandInputEventMonitor &operator=(const OnDemandInputEventMonitor &) = delete;

    bool start(Handler handler) override;
    void stop() override;

    // Whether a monitor is open now.
    bool isOpen() const { return m_monitor != nullptr; }

private:
    void close();

    Opener m_open;
    std::unique_ptr<InputEventMonitor> m_monitor;
    bool m_watching = false;
    int m_delivering = 0;
    std::unique_ptr<QObject> m_context; // for the deferred close
};

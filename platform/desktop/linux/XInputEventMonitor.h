#pragma once
#include "platform/desktop/InputEventMonitor.h"
#include "platform/desktop/linux/XInputConnection.h"

#include <QByteArray>
#include <QSet>

#include <memory>

class Clock;

// Key and button presses anywhere on an X11 desktop, from XInput 2 raw events
// on a connection of its own, read on the thread that created the monitor.
// Events from the XTest devices (keys that programs send, ours included) are
// marked synthetic. Not available without a display or XInput 2.
class XInputEventMonitor : public InputEventMonitor {
public:
    // The clock stamps the events.
    explicit XInputEventMonitor(Clock &clock, const QByteArray &displayName = {});
    ~XInputEventMonitor() override;
    XInputEventMonitor(const XInputEventMonitor &) = delete;
    XInputEventMonitor &operator=(const XInputEventMonitor &) = delete;

    bool isAvailable() const;
    bool start(Handler handler) override;
    void stop() override;

private:
    void select(bool on);
    void received(const XInputConnection::RawEvent &raw);

    Clock &m_clock;
    std::unique_ptr<XInputConnection> m_connection;
    QSet<int> m_xtestDevices;
    Handler m_handler;
};

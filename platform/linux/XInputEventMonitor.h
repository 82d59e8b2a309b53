#pragma once
#include "platform/InputEventMonitor.h"

#include <QByteArray>
#include <QSet>

#include <memory>

class QSocketNotifier;
struct _XDisplay;

// Key and button presses anywhere on an X11 desktop, from XInput 2 raw events
// on a connection of its own, read on the thread that created the monitor.
// Events from the XTest devices (keys that programs send, ours included) are
// marked synthetic. Not available without a display or XInput 2.
class XInputEventMonitor : public InputEventMonitor {
public:
    explicit XInputEventMonitor(const QByteArray &displayName = {});
    ~XInputEventMonitor() override;
    XInputEventMonitor(const XInputEventMonitor &) = delete;
    XInputEventMonitor &operator=(const XInputEventMonitor &) = delete;

    bool isAvailable() const { return m_display != nullptr; }
    bool start(Handler handler) override;
    void stop() override;

private:
    void select(bool on);
    void read();

    _XDisplay *m_display = nullptr;
    int m_opcode = 0;
    QSet<int> m_xtestDevices;
    std::unique_ptr<QSocketNotifier> m_notifier;
    Handler m_handler;
};

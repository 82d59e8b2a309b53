#pragma once
#include "platform/desktop/InputEventMonitor.h"
#include "platform/desktop/linux/XInputConnection.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <optional>

#include <memory>

class Clock;

// Key and button presses anywhere on an X11 desktop, from XInput 2 raw events
// on a connection of its own, read on the thread that created the monitor.
// Events from the XTest devices (keys that programs send, ours included) are
// marked synthetic. Not available without a display or XInput 2.
//
// With `pointer` on it also reports scrolling (wheel buttons 4 to 7 as steps;
// a touchpad's smooth-scrolling valuators in pixels, following the device's
// natural-scrolling setting so the sign follows the fingers) and pointer
// movement (raw deltas, so a push against a screen's edge is seen; an
// absolute device's by the pointer's change). The movements and scrolls that
// one read of the connection brings are delivered as one event, with one
// query of the pointer's position.
class XInputEventMonitor : public InputEventMonitor {
public:
    // The clock stamps the events.
    explicit XInputEventMonitor(Clock &clock, const QByteArray &displayName = {}, bool pointer = false);
    ~XInputEventMonitor() override;
    XInputEventMonitor(const XInputEventMonitor &) = delete;
    XInputEventMonitor &operator=(const XInputEventMonitor &) = delete;

    bool isAvailable() const;
    bool start(Handler handler) override;
    void stop() override;

private:
    void select(bool on);
    void received(const XInputConnection::RawEvent &raw);
    void readDevices();
    void flushPointer();
    void deliver(const InputEvent &e);

    struct ScrollAxis {
        int number = -1;
        bool vertical = true;
        double increment = 1;
    };
    struct Device {
        QList<ScrollAxis> axes;
        bool absolute = false;
        bool natural = false;
    };

    Clock &m_clock;
    std::unique_ptr<XInputConnection> m_connection;
    QSet<int> m_xtestDevices;
    Handler m_handler;
    bool m_pointer = false;
    QHash<int, Device> m_devices;
    // What one read brought, delivered when it is done.
    double m_scrollX = 0, m_scrollY = 0, m_wheelX = 0, m_wheelY = 0, m_motionY = 0;
    bool m_moved = false, m_absoluteMove = false, m_flushQueued = false;
    std::optional<double> m_lastY;
    // The modifier keys held now, followed from the raw presses and releases
    // themselves: the keyboard's state asked when an event is read is that of
    // later (a shortcut's keys all released by then). Each with the modifier
    // bits it sets.
    QHash<int, unsigned> m_modifierBits;
    QSet<int> m_heldModifiers;
    std::unique_ptr<QObject> m_context;
};

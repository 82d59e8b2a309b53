#pragma once
#include "platform/EventMonitorSource.h"
#include "platform/desktop/linux/XInputConnection.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <functional>
#include <memory>

class Clock;

// Button presses, releases and drags anywhere on an X11 desktop, and the
// wheel's steps as scrolling, from XInput 2 raw events on a connection of its
// own, read on the thread that made it; the modifiers held, from XKB's state
// (never from keys). A press over one of this program's windows (the
// top-level window under the pointer, as the X server sees it through the
// input shapes) is not reported: those reach the program as its own events.
// Touchpad gestures and smooth (precise) scrolling are not read.
// While a monitor asks for the freeze key, raw key presses are read too and
// dropped at once unless they are F8 (repeats included), wherever the focus is.
// While one asks for key presses, each key that is no modifier is told as a
// bare KeyDown (which key is never kept), unless the input focus is in one of
// this program's windows.
// Not available without a display or XInput 2.
class XInputEventMonitorSource : public EventMonitorSource {
public:
    // The clock stamps the events. ownWindows: this program's visible
    // top-level windows (their X ids); unset: Qt's visible top-level windows.
    explicit XInputEventMonitorSource(Clock &clock, std::function<QList<quintptr>()> ownWindows = {},
                                      const QByteArray &displayName = {});
    ~XInputEventMonitorSource() override;
    XInputEventMonitorSource(const XInputEventMonitorSource &) = delete;
    XInputEventMonitorSource &operator=(const XInputEventMonitorSource &) = delete;

    bool isAvailable() const;
    Token addMonitor(quint64 mask, Handler handler) override;
    void removeMonitor(Token token) override;

private:
    void select();
    void received(const XInputConnection::RawEvent &raw);
    bool overOwnWindow(QPointF *position) const;
    bool focusInOwnWindow() const;
    void deliver(const MonitoredEvent &event);

    Clock &m_clock;
    std::unique_ptr<XInputConnection> m_connection;
    void modifiersChanged(quint32 modifiers);

    int m_selected = 0; // 1: buttons, 2: the freeze key, 4: drags, 8: modifiers, 16: every key
    int m_xkbEventBase = -1;
    quint32 m_modifiers = 0;
    QList<int> m_held; // buttons held, in the order pressed
    int m_freezeKeyCode = 0;
    QList<int> m_modifierKeyCodes; // the keys that are modifiers, while every key is read
    std::function<QList<quintptr>()> m_ownWindows;
    struct Monitor {
        quint64 mask = 0;
        Handler handler;
    };
    QMap<Token, Monitor> m_monitors;
    Token m_next = 0;
};

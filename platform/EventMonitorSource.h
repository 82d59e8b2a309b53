#pragma once
// Pointer buttons pressed and released in other applications, and the one
// key the hover inspector listens for: the desktop's global event monitors. A
// monitor is installed with a mask of event types and a handler and removed
// by its token; presses over this program's own windows are not reported.
//
// Keys are filtered where they are read: only F8 key-downs (repeats
// included) leave the source, as FreezeKeyDown; no other key is reported,
// kept or logged, and keys are read only while a monitor asks for them.
//
// Implementations: memory/MemoryEventMonitorSource (tests deliver events),
// linux/XInputEventMonitorSource (XInput 2 raw button events on the root
// window), OnDemandEventMonitorSource (opens another source only while a
// monitor is installed) and UnavailableEventMonitorSource (no desktop).

#include <QPointF>
#include <QtGlobal>
#include <functional>

struct MonitoredEvent {
    // The types and their mask bits (1 << type).
    enum class Type {
        LeftMouseDown = 1,
        LeftMouseUp = 2,
        RightMouseDown = 3,
        RightMouseUp = 4,
        FreezeKeyDown = 10, // F8 pressed (or repeating), in any application
        OtherMouseDown = 25,
        OtherMouseUp = 26
    };
    Type type = Type::LeftMouseDown;
    int button = 1; // the button's number (2: the middle button)
    QPointF globalPosition; // in the window system's coordinates
    qint64 timeMs = 0; // the program's monotonic clock

    static constexpr quint64 maskOf(Type t) { return quint64(1) << int(t); }
};

class EventMonitorSource {
public:
    using Token = quint64; // 0: no monitor
    using Handler = std::function<void(const MonitoredEvent &)>;
    virtual ~EventMonitorSource() = default;
    // Installs a monitor; 0 when none can be installed.
    virtual Token addMonitor(quint64 mask, Handler handler) = 0;
    // Removes the monitor of that token; an unknown token does nothing.
    virtual void removeMonitor(Token token) = 0;
};

class UnavailableEventMonitorSource : public EventMonitorSource {
public:
    Token addMonitor(quint64, Handler) override { return 0; }
    void removeMonitor(Token) override {}
};

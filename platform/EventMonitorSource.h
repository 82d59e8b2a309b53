#pragma once
// Pointer buttons pressed, released and dragged, wheel and touchpad
// scrolling, touchpad gestures and modifier changes in other applications,
// the one key the hover inspector listens for, and that a key was pressed:
// the desktop's global event monitors. A monitor is installed with a mask of
// event types and a handler and removed by its token; presses over this
// program's own windows (keys typed into them) are not reported.
//
// Keys are filtered where they are read: F8 key-downs (repeats included)
// leave the source as FreezeKeyDown, and every key but a modifier (F8 too)
// as a bare KeyDown that names no key; no key code is reported, kept or
// logged, and keys are read only while a monitor asks for them.
//
// Implementations: memory/MemoryEventMonitorSource (tests deliver events),
// linux/XInputEventMonitorSource (XInput 2 raw button events on the root
// window), OnDemandEventMonitorSource (opens another source only while a
// monitor is installed) and UnavailableEventMonitorSource (no desktop).

#include <QMetaType>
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
        LeftMouseDragged = 6,
        RightMouseDragged = 7,
        FreezeKeyDown = 10, // F8 pressed (or repeating), in any application
        KeyDown = 11, // a key pressed (or repeating) in another application, modifiers alone aside
        FlagsChanged = 12, // a modifier pressed or released, or Caps Lock toggled
        Rotate = 18,
        BeginGesture = 19,
        EndGesture = 20,
        ScrollWheel = 22,
        OtherMouseDown = 25,
        OtherMouseUp = 26,
        OtherMouseDragged = 27,
        Gesture = 29,
        Magnify = 30,
        Swipe = 31,
        Pressure = 34
    };
    // The modifier flags of FlagsChanged.
    enum Modifier : quint32 { CapsLock = 1, Shift = 2, Control = 4, Alt = 8, Super = 16 };

    Type type = Type::LeftMouseDown;
    int button = 1; // the button's number (2: the middle button)
    QPointF globalPosition; // in the window system's coordinates
    qint64 timeMs = 0; // the program's monotonic clock, when the program read the event
    // The window system's own time of the event (milliseconds, wrapping), 0 when
    // unknown: how far apart two presses were however late the program read them.
    quint32 serverTimeMs = 0;
    quint32 modifiers = 0; // FlagsChanged: the modifiers held after the change
    // ScrollWheel: the scrolled distance (precise: a touchpad's smooth
    // scrolling, else wheel steps); Swipe: the swipe's deltas.
    double deltaX = 0;
    double deltaY = 0;
    bool precise = false;
    double magnification = 0; // Magnify: the pinch's change of scale
    double rotation = 0; // Rotate: degrees
    double pressure = 0; // Pressure: 0 to 1, and its stage
    int stage = 0;

    static constexpr quint64 maskOf(Type t) { return quint64(1) << int(t); }
};
Q_DECLARE_METATYPE(MonitoredEvent)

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

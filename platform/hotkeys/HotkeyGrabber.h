#pragma once
// System-wide keys: registrations of key combinations ("hot keys") that reach
// this process whichever application is frontmost, and monitors of the
// keyboard's modifier flags and key presses.
//
// Keys are X keysyms (the unshifted one of a key, as KeyChord stores it) and
// modifiers the chord's bits (keymods: super, shift, alt, control). Events
// carry the event-flag layout (see keyflags), and times in seconds of the same
// monotonic clock the rest of the application reads (Clock::monotonicMs()).
//
// One dispatcher per grabber: every hot-key event goes to the installed
// handlers, the latest installed first, until one answers something other
// than kEventNotHandled. Registrations are told apart by their identity
// (a four-character signature and an id).
//
// Implementations: memory/MemoryHotkeyGrabber (tests, headless runs) and
// linux/LinuxHotkeyGrabber (X11 key grabs, XInput2, XKB). Main thread only.

#include "platform/KeyChord.h"

#include <QList>
#include <QObject>
#include <functional>
#include <map>
#include <optional>

class Clock;

namespace keyflags {
// The event-flag layout of modifier flags.
inline constexpr quint64 capsLock = 0x10000;
inline constexpr quint64 shift = 0x20000;
inline constexpr quint64 control = 0x40000;
inline constexpr quint64 option = 0x80000;
inline constexpr quint64 command = 0x100000;
inline constexpr quint64 numericPad = 0x200000;
inline constexpr quint64 help = 0x400000;
inline constexpr quint64 function = 0x800000;
} // namespace keyflags

// Four characters, the first in the most significant byte.
constexpr quint32 fourCharCode(const char (&s)[5])
{
    return (quint32(quint8(s[0])) << 24) | (quint32(quint8(s[1])) << 16) | (quint32(quint8(s[2])) << 8)
        | quint32(quint8(s[3]));
}

struct HotKeyID {
    quint32 signature = 0;
    quint32 id = 0;
    bool operator==(const HotKeyID &) const = default;
};

enum class HotKeyEventKind { Pressed = 5, Released = 6 };

struct HotKeyEvent {
    HotKeyID id;
    HotKeyEventKind kind = HotKeyEventKind::Pressed;
    double timestamp = 0;
};

// A change of the modifier keys; flags is the state after the change.
struct FlagsChangedEvent {
    quint64 flags = 0;
    double timestamp = 0;
};

struct KeyDownEvent {
    quint32 keysym = 0; // the key's unshifted keysym
    quint64 flags = 0;
    bool isRepeat = false;
    double timestamp = 0;
};

class HotkeyGrabber : public QObject {
    Q_OBJECT
public:
    using Ref = quint64;
    using Handler = std::function<int(const HotKeyEvent &)>;
    using FlagsMonitor = std::function<void(const FlagsChangedEvent &)>;
    using KeyDownMonitor = std::function<void(const KeyDownEvent &)>;

    // Status of an event a handler leaves to the next one.
    static constexpr int kEventNotHandled = -9874;
    // The combination is held already (by this process or another client).
    static constexpr int kHotKeyExists = -9878;
    // The combination cannot be registered (no such key in the layout …).
    static constexpr int kHotKeyInvalid = -9879;
    // No keyboard service at all.
    static constexpr int kNotAvailable = -9880;

    explicit HotkeyGrabber(QObject *parent = nullptr);
    ~HotkeyGrabber() override;

    // 0 and the registration's reference, or a non-zero status.
    virtual int registerHotKey(quint32 keysym, quint32 modifiers, HotKeyID id, Ref *ref) = 0;
    virtual void unregisterHotKey(Ref ref) = 0;

    // The handler sees the event kinds given; 0 means the handler is installed.
    int installHandler(QList<HotKeyEventKind> kinds, Handler handler, Ref *ref);
    void removeHandler(Ref ref);

    Ref addFlagsChangedMonitor(FlagsMonitor monitor);
    Ref addKeyDownMonitor(KeyDownMonitor monitor);
    void removeMonitor(Ref ref);

    // The modifier flags of the whole session (every keyboard and synthetic
    // source) and of the physical keyboards only, read now.
    virtual quint64 combinedStateFlags() = 0;
    virtual quint64 hardwareStateFlags() = 0;
    // Seconds on the clock of the events' timestamps.
    virtual double uptime() const = 0;

    // A key that reached one of this process's own windows in place of the
    // hot keys: while a window of ours holds the keyboard grab, the server
    // gives every key to it and no registered combination fires. A press of
    // a registered combination goes to the handlers as the hot key's own
    // press would (held and auto-repeated, it counts once), and the key's
    // release ends it. `keysym` is the key's unshifted keysym, `modifiers`
    // the chord's bits. True when the key was such a press or release: the
    // window then leaves it alone.
    bool deliverOwnWindowKey(quint32 keysym, quint32 modifiers, bool press);
    // The unshifted keysym of a key of the keyboard (its X key code) as the
    // layout has it now; 0 where it is not known (then the key event's own
    // keysym serves).
    virtual quint32 unshiftedKeysym(quint32 keycode) const;

    int handlerCount() const { return int(m_handlers.size()); }
    int monitorCount() const { return int(m_flagsMonitors.size() + m_keyMonitors.size()); }

Q_SIGNALS:
    // The visible desktop (workspace) changed.
    void activeSpaceChanged();

protected:
    // For implementations: hand one event to the handlers / monitors.
    // Returns the status of the handler that took the event.
    int dispatchHotKey(const HotKeyEvent &event);
    void deliverFlagsChanged(const FlagsChangedEvent &event);
    void deliverKeyDown(const KeyDownEvent &event);
    Ref nextRef() { return m_nextRef++; }
    // The registration a combination stands for, if any.
    virtual std::optional<HotKeyID> registeredHotKey(quint32 keysym, quint32 modifiers) const;

private:
    struct InstalledHandler {
        QList<HotKeyEventKind> kinds;
        Handler handler;
    };
    Ref m_nextRef = 1;
    std::map<Ref, InstalledHandler> m_handlers;
    std::map<Ref, FlagsMonitor> m_flagsMonitors;
    std::map<Ref, KeyDownMonitor> m_keyMonitors;
    // Presses handed over by deliverOwnWindowKey, by keysym, until released.
    std::map<quint32, HotKeyID> m_ownWindowPresses;
};

// A grabber for runs without a keyboard service: every registration answers
// kNotAvailable, no event ever arrives, and the state is empty.
class UnavailableHotkeyGrabber : public HotkeyGrabber {
    Q_OBJECT
public:
    // The clock gives the uptime of key events.
    explicit UnavailableHotkeyGrabber(Clock &clock, QObject *parent = nullptr);
    int registerHotKey(quint32, quint32, HotKeyID, Ref *) override { return kNotAvailable; }
    void unregisterHotKey(Ref) override {}
    quint64 combinedStateFlags() override { return 0; }
    quint64 hardwareStateFlags() override { return 0; }
    double uptime() const override;

private:
    Clock &m_clock;
};

#pragma once
// Key and mouse presses anywhere on the desktop, for a short watch after a
// paste. Events made by programs (synthetic keys, including our own) are
// marked as such.
//
// Implementations: memory/MemoryInputEventMonitor (tests deliver events),
// linux/XInputEventMonitor (XInput 2 raw events), OnDemandInputEventMonitor
// (opens another monitor only while it watches) and
// UnavailableInputEventMonitor (no desktop: a watch cannot be installed).

#include <QtGlobal>
#include <functional>

struct InputEvent {
    enum class Kind { KeyDown, MouseDown };
    enum class Key { Return, KeypadEnter, Other };
    Kind kind = Kind::KeyDown;
    Key key = Key::Other;
    bool autoRepeat = false;
    bool modified = false; // Shift, Control, Alt or Super held
    bool modifierKey = false; // the key pressed is itself a modifier (Shift, Control, Alt, Super …)
    bool synthetic = false; // sent by a program, not typed
    qint64 timeMs = 0; // the monotonic clock of the program
};

class InputEventMonitor {
public:
    using Handler = std::function<void(const InputEvent &)>;
    virtual ~InputEventMonitor() = default;
    // Starts delivering events to the handler (replacing an earlier one).
    // False when no monitor can be installed.
    virtual bool start(Handler handler) = 0;
    virtual void stop() = 0;

    static InputEventMonitor &shared();
    static void installShared(InputEventMonitor *monitor); // not owned
    // The installed monitor; null when none is (shared() is then "not available").
    static InputEventMonitor *installed();
};

class UnavailableInputEventMonitor : public InputEventMonitor {
public:
    bool start(Handler) override { return false; }
    void stop() override {}
};

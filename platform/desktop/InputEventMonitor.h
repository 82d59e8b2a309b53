#pragma once
// Key and mouse presses anywhere on the desktop, for a short watch after a
// paste; and, for a monitor made to watch them (the recent media shelf's, for
// the life of the program), scrolling and pointer movement too. Events made by
// programs (synthetic keys, including our own) are marked as such. A key is
// reported only as what the readers test (Return, Enter, V, a modifier), the
// modifiers held and the kind of character it types (a letter or digit, a
// space, a sentence's end …, never the character itself); no key code leaves
// the monitor, and none is logged.
//
// Implementations: memory/MemoryInputEventMonitor (tests deliver events),
// linux/XInputEventMonitor (XInput 2 raw events), OnDemandInputEventMonitor
// (opens another monitor only while it watches) and
// UnavailableInputEventMonitor (no desktop: a watch cannot be installed).

#include <QtGlobal>
#include <functional>

struct InputEvent {
    enum class Kind { KeyDown, MouseDown, Scroll, Motion };
    enum class Key { Return, KeypadEnter, V, Other };
    // What a key press does to the text before the caret, by kind only:
    // types a letter or digit (Word), a space or tab, a sentence's end (. ! ?),
    // other punctuation, a line break (Return, Enter), erases the character
    // before the caret (BackSpace); Unchanged: no window's text at all (a
    // chord that switches windows, Alt+Tab, Super+Tab: the window being left
    // still has the focus when its Tab goes down); Unknown: anything else (a
    // key that moves the caret, a shortcut with Ctrl, Alt or Super, a key not
    // read).
    enum class Typed { Unknown, Word, Space, SentenceEnd, Punctuation, LineBreak, Erase, Unchanged };
    // The modifiers held at a key press.
    enum Modifier : quint32 { Shift = 1, Control = 2, Alt = 4, Super = 8, CapsLock = 16, OtherModifier = 32 };
    Kind kind = Kind::KeyDown;
    Key key = Key::Other;
    bool autoRepeat = false;
    bool modified = false; // Shift, Control, Alt or Super held
    bool modifierKey = false; // the key pressed is itself a modifier (Shift, Control, Alt, Super …)
    bool synthetic = false; // sent by a program, not typed
    Typed typed = Typed::Unknown; // KeyDown: what the key does to the text
    quint32 modifiers = 0; // KeyDown: the Modifier flags held (Num Lock is none)
    qint64 timeMs = 0; // the monotonic clock of the program
    // Scroll: the travel, in logical pixels for a touchpad's smooth scrolling
    // (precise) or in wheel steps; deltaY > 0 scrolls up, deltaX < 0 follows
    // fingers moving left. Motion: the device's movement (deltaY > 0: down),
    // also while the pointer is held at a screen's edge.
    double deltaX = 0;
    double deltaY = 0;
    bool precise = false;
    // Scroll, Motion and (from a monitor made to watch the pointer)
    // MouseDown: the pointer, in the window system's coordinates.
    double x = 0;
    double y = 0;
};

class InputEventMonitor {
public:
    using Handler = std::function<void(const InputEvent &)>;
    virtual ~InputEventMonitor() = default;
    // Starts delivering events to the handler (replacing an earlier one).
    // False when no monitor can be installed.
    virtual bool start(Handler handler) = 0;
    virtual void stop() = 0;
};

class UnavailableInputEventMonitor : public InputEventMonitor {
public:
    bool start(Handler) override { return false; }
    void stop() override {}
};

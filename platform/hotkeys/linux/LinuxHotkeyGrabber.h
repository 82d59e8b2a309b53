#pragma once
// System-wide keys on X11, over a connection of its own:
//
// - Hot keys are passive key grabs on the root window, one for every Caps Lock
//   and Num Lock variant, sent as checked requests: a combination another
//   client holds answers BadAccess, reported as kHotKeyExists (the default
//   error handler of Xlib would end the process instead).
// - There is no Fn key on X11: a settable key (Right Ctrl unless told
//   otherwise, keynames::kFunctionStandInKeysym) stands for the function
//   flag. It is grabbed with any modifiers, so holding it does nothing in the
//   focused application, and it sets only the function flag: a Control the
//   server counts for it alone is left out of the combined state.
// - Modifier and key events are XInput2 raw events on the root window; while
//   one of our grabs is active the keys arrive as the grab's core events
//   instead, so both are read and a key counts once while it is down. Keys
//   already down when the grabber connects count as down, so their release
//   is reported (the press itself reached nobody).
// - Keys this process posts itself (SyntheticKeyLedger) are dropped.
// - XKB detectable auto-repeat is switched on, so a held key repeats as
//   presses without releases between them.
// - The combined state is XKB's effective modifiers (plus the stand-in key
//   from the core key map); the hardware state is what the physical, non-XTest
//   keyboards hold.
// - X server times become seconds of the given clock; the workspace change is
//   _NET_CURRENT_DESKTOP changing on the root window.

#include "platform/KeyNames.h"
#include "platform/hotkeys/HotkeyGrabber.h"

#include <memory>

class Clock;

class LinuxHotkeyGrabber : public HotkeyGrabber {
    Q_OBJECT
public:
    struct Options {
        quint32 functionKeysym = keynames::kFunctionStandInKeysym;
    };

    // Connects to `display` ($DISPLAY when empty); see isValid().
    LinuxHotkeyGrabber(Clock &clock, Options options, const QByteArray &display = {}, QObject *parent = nullptr);
    ~LinuxHotkeyGrabber() override;

    // False without a display or without XInput 2.2 and XKB: nothing is
    // registered then (kNotAvailable) and no event arrives.
    bool isValid() const;
    // Whether the server turned detectable auto-repeat on for us.
    bool detectableAutoRepeat() const;
    // Whether the stand-in of the function key could be grabbed (another
    // client may hold it); its flag is followed either way.
    bool functionKeyGrabbed() const;
    quint32 functionKeycode() const;

    int registerHotKey(quint32 keysym, quint32 modifiers, HotKeyID id, Ref *ref) override;
    void unregisterHotKey(Ref ref) override;
    quint64 combinedStateFlags() override;
    quint64 hardwareStateFlags() override;
    double uptime() const override;
    quint32 unshiftedKeysym(quint32 keycode) const override;

    // Handles the events already received (also called by the socket notifier).
    void processPendingEvents();

protected:
    std::optional<HotKeyID> registeredHotKey(quint32 keysym, quint32 modifiers) const override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

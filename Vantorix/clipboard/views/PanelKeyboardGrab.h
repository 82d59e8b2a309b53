#pragma once
// The keyboard grab of the clipboard panels. The X server keeps one active
// keyboard grab per client, and an ungrab ends it whichever of the client's
// windows asked for it: a panel fading out after another one took the keys
// would end the newer panel's grab with its own. So no panel grabs or
// ungrabs by itself: the one holder hands the grab from panel to panel, and
// a panel that goes releases it only while it still holds it.
//
// The grab outranks the program's own system-wide keys (the server gives
// every key to the grabbing window), so the holder hands a key that is one
// of them to the hot keys' handlers, as the key itself would have done.

#include <QPointer>
#include <QWidget>

class HotkeyGrabber;
class QKeyEvent;

class PanelKeyboardGrab {
public:
    PanelKeyboardGrab() = default;
    PanelKeyboardGrab(const PanelKeyboardGrab &) = delete;
    PanelKeyboardGrab &operator=(const PanelKeyboardGrab &) = delete;
    ~PanelKeyboardGrab();

    // Grabs the keyboard for the shown window, taking it from the panel that
    // holds it; its keys then come to that window. False where the X server
    // refuses (the window is not mapped yet, another client holds the
    // keyboard) or where there is no X server.
    bool take(QWidget *window);
    // Ends the grab while that window holds it; otherwise nothing changes.
    void release(QWidget *window);
    QWidget *holder() const { return m_holder.data(); }

    // The system-wide keys the grab keeps from firing (none: no key is handed on).
    void setSystemKeys(HotkeyGrabber *hotkeys) { m_hotkeys = hotkeys; }
    // A key press or release that came to the window by the grab: true when
    // it was one of the system-wide keys and went to their handlers (the
    // window then leaves it). Only the holder's keys are handed on.
    bool routeSystemKey(QWidget *window, const QKeyEvent &event);
    // The key event as the grabber registers keys (unshifted keysym, chord
    // modifiers), handed to it; true when it took the key.
    static bool handToHotKeys(HotkeyGrabber &hotkeys, const QKeyEvent &event);

private:
    QPointer<QWidget> m_holder;
    HotkeyGrabber *m_hotkeys = nullptr;
};

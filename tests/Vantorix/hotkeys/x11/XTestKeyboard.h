#pragma once
// Presses keys through XTest on a connection of the test's own, as a user's
// keyboard would reach every client (and as the application's own key sender
// does). Also a second X client that grabs a combination first.

#include <QByteArray>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Bool
#undef None
#undef KeyPress
#undef KeyRelease
#undef Status
#undef Always
#undef Success

namespace xtest {

// X11 modifier masks of a key grab.
constexpr unsigned kShiftMask = 1u << 0;
constexpr unsigned kSuperMask = 1u << 6; // Mod4

class Keyboard {
public:
    Keyboard() : m_display(XOpenDisplay(nullptr)) {}
    ~Keyboard()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Keyboard(const Keyboard &) = delete;
    Keyboard &operator=(const Keyboard &) = delete;

    bool isValid() const
    {
        int ev, err, major, minor;
        return m_display && XTestQueryExtension(m_display, &ev, &err, &major, &minor);
    }
    Display *display() const { return m_display; }
    unsigned keycode(unsigned long keysym) const { return XKeysymToKeycode(m_display, keysym); }

    void press(unsigned long keysym) { send(keysym, true); }
    void release(unsigned long keysym) { send(keysym, false); }
    void tap(unsigned long keysym)
    {
        press(keysym);
        release(keysym);
    }

    // Grabs a combination on the root window for this client (Super = Mod4).
    void grab(unsigned long keysym, unsigned modifiers)
    {
        XGrabKey(m_display, int(keycode(keysym)), modifiers, DefaultRootWindow(m_display), 0, GrabModeAsync,
                 GrabModeAsync);
        XSync(m_display, 0);
    }

    // Sets _NET_CURRENT_DESKTOP on the root window, as a window manager does.
    void switchDesktop(long number)
    {
        const Atom atom = XInternAtom(m_display, "_NET_CURRENT_DESKTOP", 0);
        XChangeProperty(m_display, DefaultRootWindow(m_display), atom, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char *>(&number), 1);
        XSync(m_display, 0);
    }

private:
    void send(unsigned long keysym, bool down)
    {
        XTestFakeKeyEvent(m_display, keycode(keysym), down ? 1 : 0, CurrentTime);
        XSync(m_display, 0);
    }
    Display *m_display;
};

} // namespace xtest

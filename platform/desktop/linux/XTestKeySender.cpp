#include "platform/desktop/linux/XTestKeySender.h"

#include "platform/SyntheticKeyLedger.h"

#include <QList>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

XTestKeySender::XTestKeySender(const QByteArray &displayName)
{
    if (displayName.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    Display *d = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!d)
        return;
    int event, error, major, minor;
    if (!XTestQueryExtension(d, &event, &error, &major, &minor)) {
        XCloseDisplay(d);
        return;
    }
    m_display = d;
}

XTestKeySender::~XTestKeySender()
{
    if (m_display)
        XCloseDisplay(m_display);
}

void XTestKeySender::releaseHeldModifiers()
{
    char keys[32];
    XQueryKeymap(m_display, keys);
    static const KeySym modifiers[] = {XK_Shift_L, XK_Shift_R, XK_Control_L, XK_Control_R, XK_Alt_L,           XK_Alt_R,
                                       XK_Meta_L,  XK_Meta_R,  XK_Super_L,   XK_Super_R,   XK_ISO_Level3_Shift};
    for (KeySym sym : modifiers) {
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        if (code && (keys[code / 8] & (1 << (code % 8)))) {
            synthetickeys::notePosted(code, false); // our own: no take reacts to it
            XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        }
    }
}

bool XTestKeySender::chord(const QList<unsigned long> &keysyms)
{
    QList<KeyCode> codes;
    for (unsigned long sym : keysyms) {
        const KeyCode code = XKeysymToKeycode(m_display, KeySym(sym));
        if (!code)
            return false;
        codes << code;
    }
    // Noted first, so the hot keys know these keys as our own.
    for (KeyCode code : codes) {
        synthetickeys::notePosted(code, true);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    }
    for (auto it = codes.crbegin(); it != codes.crend(); ++it) {
        synthetickeys::notePosted(*it, false);
        XTestFakeKeyEvent(m_display, *it, False, CurrentTime);
    }
    XFlush(m_display);
    return true;
}

bool XTestKeySender::press(Key key)
{
    QMutexLocker lock(&m_mutex);
    if (!m_display)
        return false;
    releaseHeldModifiers();
    switch (key) {
    case Key::Paste:
        return chord({XK_Control_L, XK_v});
    case Key::TerminalPaste:
        return chord({XK_Control_L, XK_Shift_L, XK_v});
    case Key::Return:
        return chord({XK_Return});
    case Key::Tab:
        return chord({XK_Tab});
    }
    return false;
}

bool XTestKeySender::type(const QString &text)
{
    QMutexLocker lock(&m_mutex);
    if (!m_display)
        return false;
    releaseHeldModifiers();
    bool all = true;
    for (char32_t c : text.toUcs4()) {
        const KeySym sym = c < 0x100 ? KeySym(c) : KeySym(0x01000000 | c);
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        if (!code) {
            all = false;
            continue;
        }
        const bool shifted = XkbKeycodeToKeysym(m_display, code, 0, 0) != sym
            && XkbKeycodeToKeysym(m_display, code, 0, 1) == sym;
        if (shifted)
            chord({XK_Shift_L, sym});
        else
            chord({sym});
    }
    return all;
}

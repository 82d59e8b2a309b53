#include "clipboard/views/PanelKeyboardGrab.h"

#include "platform/KeyChord.h"
#include "platform/hotkeys/HotkeyGrabber.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

PanelKeyboardGrab::~PanelKeyboardGrab()
{
    if (m_holder)
        release(m_holder.data());
}

bool PanelKeyboardGrab::take(QWidget *window)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    QWindow *handle = window->windowHandle();
    if (!handle || !handle->setKeyboardGrabEnabled(true))
        return false;
    // Qt hands the grab's keys to the grabbing widget; it also ends the grab
    // of the widget that had it before (an ungrab of this client), then grabs
    // again for this one.
    window->grabKeyboard();
    m_holder = window;
    return true;
}

void PanelKeyboardGrab::release(QWidget *window)
{
    if (!window || m_holder.data() != window)
        return;
    window->releaseKeyboard();
    m_holder.clear();
}

bool PanelKeyboardGrab::routeSystemKey(QWidget *window, const QKeyEvent &event)
{
    if (!m_hotkeys || !window || m_holder.data() != window)
        return false;
    return handToHotKeys(*m_hotkeys, event);
}

bool PanelKeyboardGrab::handToHotKeys(HotkeyGrabber &hotkeys, const QKeyEvent &event)
{
    if (event.type() != QEvent::KeyPress && event.type() != QEvent::KeyRelease)
        return false;
    // The layout's unshifted keysym of the key, as hot keys are registered;
    // the event's own keysym (shifted with Shift) where the grabber cannot say.
    quint32 keysym = hotkeys.unshiftedKeysym(event.nativeScanCode());
    if (!keysym) {
        keysym = event.nativeVirtualKey();
        if (keysym >= 'A' && keysym <= 'Z')
            keysym += 'a' - 'A';
    }
    const Qt::KeyboardModifiers held = event.modifiers();
    quint32 modifiers = 0;
    if (held & Qt::MetaModifier)
        modifiers |= keymods::super;
    if (held & Qt::ShiftModifier)
        modifiers |= keymods::shift;
    if (held & Qt::AltModifier)
        modifiers |= keymods::alt;
    if (held & Qt::ControlModifier)
        modifiers |= keymods::control;
    return hotkeys.deliverOwnWindowKey(keysym, modifiers, event.type() == QEvent::KeyPress);
}

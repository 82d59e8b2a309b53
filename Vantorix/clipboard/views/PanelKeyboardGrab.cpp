#include "clipboard/views/PanelKeyboardGrab.h"

#include <QGuiApplication>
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

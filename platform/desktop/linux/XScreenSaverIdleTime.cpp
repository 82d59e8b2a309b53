#include "platform/desktop/linux/XScreenSaverIdleTime.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

XScreenSaverIdleTime::XScreenSaverIdleTime(const QByteArray &displayName)
{
    const char *name = displayName.isEmpty() ? nullptr : displayName.constData();
    if (!name && qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    Display *display = XOpenDisplay(name);
    if (!display)
        return;
    int eventBase = 0;
    int errorBase = 0;
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase)) {
        XCloseDisplay(display);
        return;
    }
    m_display = display;
    m_info = XScreenSaverAllocInfo();
}

XScreenSaverIdleTime::~XScreenSaverIdleTime()
{
    if (m_info)
        XFree(m_info);
    if (m_display)
        XCloseDisplay(static_cast<Display *>(m_display));
}

bool XScreenSaverIdleTime::isAvailable() const
{
    return m_display && m_info;
}

std::optional<double> XScreenSaverIdleTime::secondsSinceInput() const
{
    QMutexLocker lock(&m_mutex);
    if (!m_display || !m_info)
        return std::nullopt;
    auto *display = static_cast<Display *>(m_display);
    auto *info = static_cast<XScreenSaverInfo *>(m_info);
    if (!XScreenSaverQueryInfo(display, DefaultRootWindow(display), info))
        return std::nullopt;
    return info->idle / 1000.0;
}

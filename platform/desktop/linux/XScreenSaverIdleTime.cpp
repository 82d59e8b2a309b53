#include "platform/desktop/linux/XScreenSaverIdleTime.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

XScreenSaverIdleTime::XScreenSaverIdleTime(const QByteArray &displayName)
{
    const char *name = displayName.isEmpty() ? nullptr : displayName.constData();
    if (!name && qEnvironmentVariableIsEmpty("DISPLAY")) {
        m_unavailableReason = QStringLiteral("no X11 display");
        return;
    }
    const QString shownName = name ? QString::fromLocal8Bit(name) : qEnvironmentVariable("DISPLAY");
    Display *display = XOpenDisplay(name);
    if (!display) {
        m_unavailableReason = QStringLiteral("the X11 display %1 could not be opened").arg(shownName);
        return;
    }
    int eventBase = 0;
    int errorBase = 0;
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase)) {
        XCloseDisplay(display);
        m_unavailableReason = QStringLiteral("no screen-saver extension on the X11 display %1").arg(shownName);
        return;
    }
    m_display = display;
    m_info = XScreenSaverAllocInfo();
    if (!m_info) {
        XCloseDisplay(display);
        m_display = nullptr;
        m_unavailableReason = QStringLiteral("no memory for the screen-saver extension's answers");
    }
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

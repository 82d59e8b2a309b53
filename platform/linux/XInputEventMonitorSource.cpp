#include "platform/linux/XInputEventMonitorSource.h"

#include "platform/Clock.h"

#include <QGuiApplication>
#include <QSet>
#include <QSocketNotifier>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace {

QList<quintptr> visibleTopLevels()
{
    QList<quintptr> ids;
    if (!qGuiApp)
        return ids;
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && w->handle())
            ids << quintptr(w->winId());
    return ids;
}

// The child of the root window that holds `window` (its frame under a
// reparenting window manager, else the window itself).
Window topLevelOf(Display *d, Window window, Window root)
{
    Window current = window;
    for (int depth = 0; depth < 16 && current; ++depth) {
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, current, &rootReturn, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            return current;
        current = parent;
    }
    return 0;
}

} // namespace

XInputEventMonitorSource::XInputEventMonitorSource(std::function<QList<quintptr>()> ownWindows,
                                                   const QByteArray &displayName)
    : m_ownWindows(ownWindows ? std::move(ownWindows) : visibleTopLevels)
{
    if (displayName.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    Display *d = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!d)
        return;
    int event, error;
    int major = 2, minor = 0;
    if (!XQueryExtension(d, "XInputExtension", &m_opcode, &event, &error)
        || XIQueryVersion(d, &major, &minor) != Success) {
        XCloseDisplay(d);
        return;
    }
    m_display = d;
    m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(d), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { read(); });
}

XInputEventMonitorSource::~XInputEventMonitorSource()
{
    m_notifier.reset();
    if (m_display)
        XCloseDisplay(m_display);
}

EventMonitorSource::Token XInputEventMonitorSource::addMonitor(quint64 mask, Handler handler)
{
    if (!m_display)
        return 0;
    const Token token = ++m_next;
    m_monitors.insert(token, {mask, std::move(handler)});
    select();
    return token;
}

void XInputEventMonitorSource::removeMonitor(Token token)
{
    if (m_monitors.remove(token))
        select();
}

void XInputEventMonitorSource::select()
{
    // Raw events only while a monitor is installed.
    const bool on = !m_monitors.isEmpty();
    if (!m_display || on == m_selected)
        return;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (on) {
        XISetMask(bits, XI_RawButtonPress);
        XISetMask(bits, XI_RawButtonRelease);
    }
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    XISelectEvents(m_display, DefaultRootWindow(m_display), &mask, 1);
    XFlush(m_display);
    m_selected = on;
}

bool XInputEventMonitorSource::overOwnWindow(QPointF *position) const
{
    const Window root = DefaultRootWindow(m_display);
    Window rootReturn = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int buttons = 0;
    if (!XQueryPointer(m_display, root, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &buttons))
        return false;
    *position = QPointF(rootX, rootY);
    if (!child)
        return false;
    for (quintptr id : m_ownWindows())
        if (Window(id) == child || topLevelOf(m_display, Window(id), root) == child)
            return true;
    return false;
}

void XInputEventMonitorSource::read()
{
    while (XPending(m_display)) {
        XEvent ev;
        XNextEvent(m_display, &ev);
        XGenericEventCookie *cookie = &ev.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != m_opcode || !XGetEventData(m_display, cookie))
            continue;
        const auto *raw = static_cast<const XIRawEvent *>(cookie->data);
        const bool press = cookie->evtype == XI_RawButtonPress;
        const bool release = cookie->evtype == XI_RawButtonRelease;
        const int button = raw->detail;
        XFreeEventData(m_display, cookie);
        if ((!press && !release) || (button >= 4 && button <= 7)) // 4 to 7: the wheel
            continue;
        MonitoredEvent e;
        using T = MonitoredEvent::Type;
        e.type = button == 1 ? (press ? T::LeftMouseDown : T::LeftMouseUp)
            : button == 3    ? (press ? T::RightMouseDown : T::RightMouseUp)
                             : (press ? T::OtherMouseDown : T::OtherMouseUp);
        e.button = button;
        e.timeMs = Clock::shared().monotonicMs();
        if (overOwnWindow(&e.globalPosition))
            continue;
        deliver(e);
    }
}

void XInputEventMonitorSource::deliver(const MonitoredEvent &event)
{
    const auto monitors = m_monitors; // a handler may remove monitors
    for (auto it = monitors.begin(); it != monitors.end(); ++it)
        if ((it->mask & MonitoredEvent::maskOf(event.type)) && m_monitors.contains(it.key()) && it->handler)
            it->handler(event);
}

#include "platform/desktop/linux/XInputEventMonitorSource.h"

#include "platform/Clock.h"

#include <QGuiApplication>
#include <QSet>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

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

XInputEventMonitorSource::XInputEventMonitorSource(Clock &clock, std::function<QList<quintptr>()> ownWindows,
                                                   const QByteArray &displayName)
    : m_clock(clock), m_connection(std::make_unique<XInputConnection>(
                          displayName, 0, [this](const XInputConnection::RawEvent &e) { received(e); })),
      m_ownWindows(ownWindows ? std::move(ownWindows) : visibleTopLevels)
{}

XInputEventMonitorSource::~XInputEventMonitorSource() = default;

bool XInputEventMonitorSource::isAvailable() const
{
    return m_connection->isAvailable();
}

EventMonitorSource::Token XInputEventMonitorSource::addMonitor(quint64 mask, Handler handler)
{
    if (!isAvailable())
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
    // Raw events only while a monitor is installed; key presses only while
    // one asks for the freeze key.
    quint64 mask = 0;
    for (const Monitor &m : std::as_const(m_monitors))
        mask |= m.mask;
    const bool buttons = mask & ~MonitoredEvent::maskOf(MonitoredEvent::Type::FreezeKeyDown);
    const bool keys = mask & MonitoredEvent::maskOf(MonitoredEvent::Type::FreezeKeyDown);
    const int wanted = (buttons ? 1 : 0) | (keys ? 2 : 0);
    if (!isAvailable() || wanted == m_selected)
        return;
    QList<int> types;
    if (buttons)
        types << XI_RawButtonPress << XI_RawButtonRelease;
    if (keys) {
        types << XI_RawKeyPress;
        m_freezeKeyCode = XKeysymToKeycode(m_connection->display(), XK_F8);
    }
    m_connection->selectRaw(XIAllMasterDevices, types);
    m_selected = wanted;
}

bool XInputEventMonitorSource::overOwnWindow(QPointF *position) const
{
    Display *d = m_connection->display();
    const Window root = DefaultRootWindow(d);
    Window rootReturn = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int buttons = 0;
    if (!XQueryPointer(d, root, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &buttons))
        return false;
    *position = QPointF(rootX, rootY);
    if (!child)
        return false;
    for (quintptr id : m_ownWindows())
        if (Window(id) == child || topLevelOf(d, Window(id), root) == child)
            return true;
    return false;
}

void XInputEventMonitorSource::received(const XInputConnection::RawEvent &raw)
{
    if (raw.type == XI_RawKeyPress) {
        // Filtered here: any key but F8 goes no further.
        if (m_freezeKeyCode == 0 || raw.detail != m_freezeKeyCode)
            return;
        MonitoredEvent e;
        e.type = MonitoredEvent::Type::FreezeKeyDown;
        e.button = 0;
        e.timeMs = m_clock.monotonicMs();
        deliver(e);
        return;
    }
    const bool press = raw.type == XI_RawButtonPress;
    const bool release = raw.type == XI_RawButtonRelease;
    const int button = raw.detail;
    if ((!press && !release) || (button >= 4 && button <= 7)) // 4 to 7: the wheel
        return;
    MonitoredEvent e;
    using T = MonitoredEvent::Type;
    e.type = button == 1 ? (press ? T::LeftMouseDown : T::LeftMouseUp)
        : button == 3    ? (press ? T::RightMouseDown : T::RightMouseUp)
                         : (press ? T::OtherMouseDown : T::OtherMouseUp);
    e.button = button;
    e.timeMs = m_clock.monotonicMs();
    if (overOwnWindow(&e.globalPosition))
        return;
    deliver(e);
}

void XInputEventMonitorSource::deliver(const MonitoredEvent &event)
{
    const auto monitors = m_monitors; // a handler may remove monitors
    for (auto it = monitors.begin(); it != monitors.end(); ++it)
        if ((it->mask & MonitoredEvent::maskOf(event.type)) && m_monitors.contains(it.key()) && it->handler)
            it->handler(event);
}

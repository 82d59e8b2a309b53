#include "platform/desktop/linux/XInputEventMonitorSource.h"

#include "platform/Clock.h"

#include <QGuiApplication>
#include <QSet>
#include <QWindow>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

namespace {

// XInput 2.1 and later deliver raw events also while a device is grabbed: a
// drag holds the pointer's implicit grab from the press on.
constexpr int kRawEventsDuringGrabs = 1;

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
    : m_clock(clock),
      m_connection(std::make_unique<XInputConnection>(displayName, kRawEventsDuringGrabs,
                                                      [this](const XInputConnection::RawEvent &e) { received(e); })),
      m_ownWindows(ownWindows ? std::move(ownWindows) : visibleTopLevels)
{
    if (!m_connection->isAvailable())
        return;
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (XkbQueryExtension(m_connection->display(), &opcode, &m_xkbEventBase, &error, &major, &minor)) {
        m_connection->setOtherEventHandler([this](const void *event) {
            const auto *xkb = static_cast<const XkbEvent *>(event);
            if (xkb->type != m_xkbEventBase || xkb->any.xkb_type != XkbStateNotify)
                return;
            const unsigned mods = xkb->state.mods;
            quint32 flags = 0;
            if (xkb->state.locked_mods & LockMask)
                flags |= MonitoredEvent::CapsLock;
            if (mods & ShiftMask)
                flags |= MonitoredEvent::Shift;
            if (mods & ControlMask)
                flags |= MonitoredEvent::Control;
            if (mods & Mod1Mask)
                flags |= MonitoredEvent::Alt;
            if (mods & Mod4Mask)
                flags |= MonitoredEvent::Super;
            modifiersChanged(flags);
        });
    } else {
        m_xkbEventBase = -1;
    }
}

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
    // one asks for the freeze key or for key presses; motion only while one
    // asks for drags.
    using T = MonitoredEvent::Type;
    quint64 mask = 0;
    for (const Monitor &m : std::as_const(m_monitors))
        mask |= m.mask;
    const quint64 dragMask = MonitoredEvent::maskOf(T::LeftMouseDragged) | MonitoredEvent::maskOf(T::RightMouseDragged)
        | MonitoredEvent::maskOf(T::OtherMouseDragged);
    const quint64 notButtons = MonitoredEvent::maskOf(T::FreezeKeyDown) | MonitoredEvent::maskOf(T::KeyDown)
        | MonitoredEvent::maskOf(T::FlagsChanged);
    const bool buttons = mask & ~notButtons;
    const bool freezeKey = mask & MonitoredEvent::maskOf(T::FreezeKeyDown);
    const bool everyKey = mask & MonitoredEvent::maskOf(T::KeyDown);
    const bool drags = mask & dragMask;
    const bool modifiers = (mask & MonitoredEvent::maskOf(T::FlagsChanged)) && m_xkbEventBase >= 0;
    const int wanted = (buttons ? 1 : 0) | (freezeKey ? 2 : 0) | (drags ? 4 : 0) | (modifiers ? 8 : 0)
        | (everyKey ? 16 : 0);
    if (!isAvailable() || wanted == m_selected)
        return;
    Display *d = m_connection->display();
    if (bool(wanted & 8) != bool(m_selected & 8)) {
        const unsigned long which = XkbModifierStateMask | XkbModifierLockMask;
        XkbSelectEventDetails(d, XkbUseCoreKbd, XkbStateNotify, which, modifiers ? which : 0);
        if (modifiers) {
            XkbStateRec state;
            m_modifiers = 0;
            if (XkbGetState(d, XkbUseCoreKbd, &state) == Success && (state.locked_mods & LockMask))
                m_modifiers = MonitoredEvent::CapsLock;
        }
    }
    QList<int> types;
    if (buttons)
        types << XI_RawButtonPress << XI_RawButtonRelease;
    if (drags)
        types << XI_RawMotion;
    if (freezeKey || everyKey)
        types << XI_RawKeyPress;
    m_freezeKeyCode = freezeKey ? XKeysymToKeycode(d, XK_F8) : 0;
    m_modifierKeyCodes.clear();
    if (everyKey) {
        // A modifier pressed alone (Shift to extend a selection) is no key press.
        if (XModifierKeymap *map = XGetModifierMapping(d)) {
            for (int i = 0; i < 8 * map->max_keypermod; ++i)
                if (map->modifiermap[i])
                    m_modifierKeyCodes << map->modifiermap[i];
            XFreeModifiermap(map);
        }
    }
    if (!buttons)
        m_held.clear();
    m_connection->selectRaw(XIAllMasterDevices, types);
    m_selected = wanted;
}

void XInputEventMonitorSource::modifiersChanged(quint32 modifiers)
{
    if (modifiers == m_modifiers || !(m_selected & 8))
        return;
    m_modifiers = modifiers;
    MonitoredEvent e;
    e.type = MonitoredEvent::Type::FlagsChanged;
    e.button = 0;
    e.modifiers = modifiers;
    e.timeMs = m_clock.monotonicMs();
    overOwnWindow(&e.globalPosition);
    deliver(e);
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

bool XInputEventMonitorSource::focusInOwnWindow() const
{
    Display *d = m_connection->display();
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    if (focus == None || focus == PointerRoot)
        return false;
    const Window root = DefaultRootWindow(d);
    const Window top = topLevelOf(d, focus, root);
    for (quintptr id : m_ownWindows())
        if (Window(id) == focus || (top && topLevelOf(d, Window(id), root) == top))
            return true;
    return false;
}

void XInputEventMonitorSource::received(const XInputConnection::RawEvent &raw)
{
    if (raw.type == XI_RawKeyPress) {
        // Filtered here: the key code goes no further.
        MonitoredEvent e;
        e.button = 0;
        e.timeMs = m_clock.monotonicMs();
        if (m_freezeKeyCode != 0 && raw.detail == m_freezeKeyCode) {
            e.type = MonitoredEvent::Type::FreezeKeyDown;
            deliver(e);
        }
        if ((m_selected & 16) && !m_modifierKeyCodes.contains(raw.detail) && !focusInOwnWindow()) {
            e.type = MonitoredEvent::Type::KeyDown;
            deliver(e);
        }
        return;
    }
    using T = MonitoredEvent::Type;
    if (raw.type == XI_RawMotion) {
        // A move with a button held is a drag of the button pressed first.
        if (m_held.isEmpty())
            return;
        MonitoredEvent e;
        const int button = m_held.first();
        e.type = button == 1 ? T::LeftMouseDragged : button == 3 ? T::RightMouseDragged : T::OtherMouseDragged;
        e.button = button;
        e.timeMs = m_clock.monotonicMs();
        if (overOwnWindow(&e.globalPosition))
            return;
        deliver(e);
        return;
    }
    const bool press = raw.type == XI_RawButtonPress;
    const bool release = raw.type == XI_RawButtonRelease;
    const int button = raw.detail;
    if (!press && !release)
        return;
    MonitoredEvent e;
    e.button = button;
    e.timeMs = m_clock.monotonicMs();
    e.serverTimeMs = raw.time;
    if (button >= 4 && button <= 7) {
        // The wheel's steps (4 up, 5 down, 6 left, 7 right), one per press.
        if (!press)
            return;
        e.type = T::ScrollWheel;
        e.deltaY = button == 4 ? 1 : button == 5 ? -1 : 0;
        e.deltaX = button == 6 ? 1 : button == 7 ? -1 : 0;
    } else {
        if (press && !m_held.contains(button))
            m_held.append(button);
        if (release)
            m_held.removeAll(button);
        e.type = button == 1 ? (press ? T::LeftMouseDown : T::LeftMouseUp)
            : button == 3    ? (press ? T::RightMouseDown : T::RightMouseUp)
                             : (press ? T::OtherMouseDown : T::OtherMouseUp);
    }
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

#include "platform/hotkeys/HotkeyGrabber.h"

#include "platform/Clock.h"

HotkeyGrabber::HotkeyGrabber(QObject *parent) : QObject(parent) {}

HotkeyGrabber::~HotkeyGrabber() = default;

int HotkeyGrabber::installHandler(QList<HotKeyEventKind> kinds, Handler handler, Ref *ref)
{
    const Ref r = nextRef();
    m_handlers[r] = InstalledHandler{std::move(kinds), std::move(handler)};
    if (ref)
        *ref = r;
    return 0;
}

void HotkeyGrabber::removeHandler(Ref ref)
{
    m_handlers.erase(ref);
}

HotkeyGrabber::Ref HotkeyGrabber::addFlagsChangedMonitor(FlagsMonitor monitor)
{
    const Ref r = nextRef();
    m_flagsMonitors[r] = std::move(monitor);
    return r;
}

HotkeyGrabber::Ref HotkeyGrabber::addKeyDownMonitor(KeyDownMonitor monitor)
{
    const Ref r = nextRef();
    m_keyMonitors[r] = std::move(monitor);
    return r;
}

void HotkeyGrabber::removeMonitor(Ref ref)
{
    m_flagsMonitors.erase(ref);
    m_keyMonitors.erase(ref);
}

int HotkeyGrabber::dispatchHotKey(const HotKeyEvent &event)
{
    // A handler may install or remove handlers: walk a copy, latest first.
    const auto handlers = m_handlers;
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
        if (!it->second.kinds.contains(event.kind) || !m_handlers.count(it->first))
            continue;
        const int status = it->second.handler(event);
        if (status != kEventNotHandled)
            return status;
    }
    return kEventNotHandled;
}

bool HotkeyGrabber::deliverOwnWindowKey(quint32 keysym, quint32 modifiers, bool press)
{
    if (!keysym)
        return false;
    const auto down = m_ownWindowPresses.find(keysym);
    if (!press) {
        if (down == m_ownWindowPresses.end())
            return false;
        const HotKeyID id = down->second;
        m_ownWindowPresses.erase(down);
        dispatchHotKey({id, HotKeyEventKind::Released, uptime()});
        return true;
    }
    if (down != m_ownWindowPresses.end())
        return true; // held: auto-repeat of a press already delivered
    const auto id = registeredHotKey(keysym, modifiers);
    if (!id)
        return false;
    m_ownWindowPresses[keysym] = *id;
    dispatchHotKey({*id, HotKeyEventKind::Pressed, uptime()});
    return true;
}

quint32 HotkeyGrabber::unshiftedKeysym(quint32) const
{
    return 0;
}

std::optional<HotKeyID> HotkeyGrabber::registeredHotKey(quint32, quint32) const
{
    return std::nullopt;
}

void HotkeyGrabber::deliverFlagsChanged(const FlagsChangedEvent &event)
{
    const auto monitors = m_flagsMonitors;
    for (const auto &[ref, monitor] : monitors)
        if (m_flagsMonitors.count(ref))
            monitor(event);
}

void HotkeyGrabber::deliverKeyDown(const KeyDownEvent &event)
{
    const auto monitors = m_keyMonitors;
    for (const auto &[ref, monitor] : monitors)
        if (m_keyMonitors.count(ref))
            monitor(event);
}

UnavailableHotkeyGrabber::UnavailableHotkeyGrabber(Clock &clock, QObject *parent)
    : HotkeyGrabber(parent), m_clock(clock)
{}

double UnavailableHotkeyGrabber::uptime() const
{
    return double(m_clock.monotonicMs()) / 1000.0;
}

#include "moc_HotkeyGrabber.cpp"

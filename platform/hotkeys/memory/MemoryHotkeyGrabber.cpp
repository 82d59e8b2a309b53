#include "platform/hotkeys/memory/MemoryHotkeyGrabber.h"

#include "platform/Clock.h"

namespace {
quint64 comboKey(quint32 keysym, quint32 modifiers)
{
    return (quint64(keysym) << 32) | modifiers;
}
}

MemoryHotkeyGrabber::MemoryHotkeyGrabber(Clock &clock, QObject *parent) : HotkeyGrabber(parent), m_clock(clock) {}

double MemoryHotkeyGrabber::uptime() const
{
    return double(m_clock.monotonicMs()) / 1000.0;
}

int MemoryHotkeyGrabber::registerHotKey(quint32 keysym, quint32 modifiers, HotKeyID id, Ref *ref)
{
    if (m_heldElsewhere.contains(comboKey(keysym, modifiers)) || findRegistration(keysym, modifiers))
        return kHotKeyExists;
    Registration r{nextRef(), keysym, modifiers, id};
    m_registrations << r;
    if (ref)
        *ref = r.ref;
    return 0;
}

void MemoryHotkeyGrabber::unregisterHotKey(Ref ref)
{
    m_registrations.removeIf([ref](const Registration &r) { return r.ref == ref; });
}

bool MemoryHotkeyGrabber::isRegistered(quint32 keysym, quint32 modifiers) const
{
    return findRegistration(keysym, modifiers).has_value();
}

void MemoryHotkeyGrabber::holdElsewhere(quint32 keysym, quint32 modifiers)
{
    m_heldElsewhere.insert(comboKey(keysym, modifiers));
}

void MemoryHotkeyGrabber::releaseElsewhere(quint32 keysym, quint32 modifiers)
{
    m_heldElsewhere.remove(comboKey(keysym, modifiers));
}

std::optional<MemoryHotkeyGrabber::Registration> MemoryHotkeyGrabber::findRegistration(quint32 keysym,
                                                                                       quint32 modifiers) const
{
    for (const Registration &r : m_registrations)
        if (r.keysym == keysym && r.modifiers == modifiers)
            return r;
    return std::nullopt;
}

std::optional<HotKeyID> MemoryHotkeyGrabber::registeredHotKey(quint32 keysym, quint32 modifiers) const
{
    const auto r = findRegistration(keysym, modifiers);
    return r ? std::optional(r->id) : std::nullopt;
}

int MemoryHotkeyGrabber::pressHotKey(quint32 keysym, quint32 modifiers, std::optional<double> at)
{
    const auto r = findRegistration(keysym, modifiers);
    if (!r)
        return kEventNotHandled;
    return dispatchHotKey({r->id, HotKeyEventKind::Pressed, at.value_or(uptime())});
}

int MemoryHotkeyGrabber::releaseHotKey(quint32 keysym, quint32 modifiers, std::optional<double> at)
{
    const auto r = findRegistration(keysym, modifiers);
    if (!r)
        return kEventNotHandled;
    return dispatchHotKey({r->id, HotKeyEventKind::Released, at.value_or(uptime())});
}

void MemoryHotkeyGrabber::changeFlags(quint64 flags, std::optional<double> at, bool synthetic)
{
    m_combined = flags;
    if (!synthetic)
        m_hardware = flags;
    deliverFlagsChanged({flags, at.value_or(uptime())});
}

void MemoryHotkeyGrabber::pressKey(quint32 keysym, quint64 flags, bool isRepeat, std::optional<double> at)
{
    deliverKeyDown({keysym, flags, isRepeat, at.value_or(uptime())});
}

#include "moc_MemoryHotkeyGrabber.cpp"

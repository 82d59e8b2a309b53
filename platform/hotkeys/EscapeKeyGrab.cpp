#include "platform/hotkeys/EscapeKeyGrab.h"

#include "platform/KeyTable.h"

namespace {
constexpr quint32 kEscapeGrabSignature = fourCharCode("VEsc");
quint32 nextEscapeGrabId = 1;
} // namespace

EscapeKeyGrab::EscapeKeyGrab(HotkeyGrabber &grabber, QObject *parent)
    : QObject(parent), m_grabber(&grabber), m_id(nextEscapeGrabId++)
{
    grabber.installHandler(
        {HotKeyEventKind::Pressed},
        [this](const HotKeyEvent &event) {
            if (event.id != HotKeyID{kEscapeGrabSignature, m_id} || !isActive())
                return HotkeyGrabber::kEventNotHandled;
            Q_EMIT pressed();
            return 0;
        },
        &m_handler);
}

EscapeKeyGrab::~EscapeKeyGrab()
{
    setActive(false);
    if (m_grabber)
        m_grabber->removeHandler(m_handler);
}

bool EscapeKeyGrab::setActive(bool active)
{
    if (active == isActive())
        return true;
    if (!m_grabber) {
        m_registration = 0;
        return !active;
    }
    if (!active) {
        m_grabber->unregisterHotKey(m_registration);
        m_registration = 0;
        return true;
    }
    HotkeyGrabber::Ref ref = 0;
    if (m_grabber->registerHotKey(keytable::kEscape, 0, HotKeyID{kEscapeGrabSignature, m_id}, &ref) != 0)
        return false;
    m_registration = ref;
    return true;
}

#include "moc_EscapeKeyGrab.cpp"

#include "Lectorine/interface/ReaderHotKey.h"

#include "platform/hotkeys/HotkeyGrabber.h"

namespace {

constexpr quint32 kKeysymR = 0x72;
constexpr quint32 kKeysymEscape = 0xff1b;
constexpr HotKeyID kReaderKeyId{fourCharCode("LCTK"), 1};

} // namespace

ReaderHotKey::ReaderHotKey(HotkeyGrabber &grabber, std::function<void()> pressed, QObject *parent)
    : QObject(parent), m_grabber(grabber), m_pressed(std::move(pressed))
{}

ReaderHotKey::~ReaderHotKey()
{
    release();
}

std::optional<ReaderHotKey::Keys> ReaderHotKey::keysOf(ReaderShortcut shortcut)
{
    switch (shortcut) {
    case ReaderShortcut::CommandOptionR:
        return Keys{kKeysymR, keymods::super | keymods::alt};
    case ReaderShortcut::OptionEscape:
        return Keys{kKeysymEscape, keymods::alt};
    case ReaderShortcut::ControlOptionR:
        return Keys{kKeysymR, keymods::control | keymods::alt};
    case ReaderShortcut::Off:
        break;
    }
    return std::nullopt;
}

int ReaderHotKey::apply(ReaderShortcut shortcut)
{
    release();
    const std::optional<Keys> keys = keysOf(shortcut);
    if (!keys)
        return 0;
    HotkeyGrabber::Ref handler = 0;
    const int installed = m_grabber.installHandler(
        {HotKeyEventKind::Pressed},
        [this](const HotKeyEvent &event) {
            if (!(event.id == kReaderKeyId))
                return HotkeyGrabber::kEventNotHandled;
            if (m_pressed)
                m_pressed();
            return 0;
        },
        &handler);
    if (installed != 0)
        return installed;
    HotkeyGrabber::Ref ref = 0;
    const int status = m_grabber.registerHotKey(keys->keysym, keys->modifiers, kReaderKeyId, &ref);
    if (status != 0) {
        m_grabber.removeHandler(handler);
        return status;
    }
    m_handler = handler;
    m_ref = ref;
    return 0;
}

void ReaderHotKey::release()
{
    if (m_ref)
        m_grabber.unregisterHotKey(m_ref);
    if (m_handler)
        m_grabber.removeHandler(m_handler);
    m_ref = 0;
    m_handler = 0;
}

#include "moc_ReaderHotKey.cpp"

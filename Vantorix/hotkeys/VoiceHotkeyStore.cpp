#include "hotkeys/VoiceHotkeyStore.h"

#include "hotkeys/HotkeySettings.h"

#include "platform/NotificationCenter.h"

VoiceHotkeyStore::VoiceHotkeyStore(UserDefaults &defaults, NotificationCenter &notifications, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_notifications(notifications),
      m_dictation(VoiceHotkeyShortcut::load(VoiceHotkeyTarget::Dictation, defaults)),
      m_chat(VoiceHotkeyShortcut::load(VoiceHotkeyTarget::Chat, defaults)),
      m_translate(VoiceHotkeyShortcut::load(VoiceHotkeyTarget::Translate, defaults))
{
    notifications.observe(hotkeysettings::kVoiceHotkeysChanged, this, [this] { reload(); });
}

VoiceHotkeyShortcut VoiceHotkeyStore::shortcut(VoiceHotkeyTarget target) const
{
    switch (target) {
    case VoiceHotkeyTarget::Dictation:
        return m_dictation;
    case VoiceHotkeyTarget::Chat:
        return m_chat;
    case VoiceHotkeyTarget::Translate:
        return m_translate;
    }
    return {};
}

void VoiceHotkeyStore::reload()
{
    m_dictation = VoiceHotkeyShortcut::load(VoiceHotkeyTarget::Dictation, m_defaults);
    Q_EMIT dictationChanged();
    m_chat = VoiceHotkeyShortcut::load(VoiceHotkeyTarget::Chat, m_defaults);
    Q_EMIT chatChanged();
    m_translate = VoiceHotkeyShortcut::load(VoiceHotkeyTarget::Translate, m_defaults);
    Q_EMIT translateChanged();
}

#include "moc_VoiceHotkeyStore.cpp"

#include "hotkeys/VoiceHotkeyStore.h"

#include "hotkeys/HotkeySettings.h"

#include "platform/UserDefaults.h"

#include <QPointer>
#include <QThread>

VoiceHotkeyStore::VoiceHotkeyStore(UserDefaults &defaults, QObject *parent) : QObject(parent), m_defaults(defaults)
{
    VoiceHotkeyShortcut::upgradeStoredForm(defaults);
    m_dictation = VoiceHotkeyShortcut::load(VoiceHotkeyTarget::Dictation, defaults);
    m_chat = VoiceHotkeyShortcut::load(VoiceHotkeyTarget::Chat, defaults);
    m_translate = VoiceHotkeyShortcut::load(VoiceHotkeyTarget::Translate, defaults);
    m_translateEnabled = hotkeysettings::read(defaults, hotkeysettings::translateShortcutEnabled);
    // The settings tell a change on the thread that made it: read it again
    // here, at once on this thread, else in this thread's turn.
    QPointer<VoiceHotkeyStore> self(this);
    m_observer = defaults.addObserver([self, thread = thread()](const QString &key) {
        if (QThread::currentThread() == thread) {
            if (self)
                self->settingChanged(key);
            return;
        }
        QMetaObject::invokeMethod(
            self,
            [self, key] {
                if (self)
                    self->settingChanged(key);
            },
            Qt::QueuedConnection);
    });
}

VoiceHotkeyStore::~VoiceHotkeyStore()
{
    m_defaults.removeObserver(m_observer);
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

void VoiceHotkeyStore::settingChanged(const QString &key)
{
    using namespace hotkeysettings;
    if (key == translateShortcutEnabled.name) {
        const bool enabled = read(m_defaults, translateShortcutEnabled);
        if (enabled == m_translateEnabled)
            return;
        m_translateEnabled = enabled;
        Q_EMIT shortcutsChanged();
        return;
    }
    const std::pair<VoiceHotkeyTarget, void (VoiceHotkeyStore::*)()> targets[] = {
        {VoiceHotkeyTarget::Dictation, &VoiceHotkeyStore::dictationChanged},
        {VoiceHotkeyTarget::Chat, &VoiceHotkeyStore::chatChanged},
        {VoiceHotkeyTarget::Translate, &VoiceHotkeyStore::translateChanged},
    };
    for (const auto &[target, changed] : targets) {
        if (key != VoiceHotkeyShortcut::storageKey(target).name)
            continue;
        VoiceHotkeyShortcut &current = target == VoiceHotkeyTarget::Dictation ? m_dictation
            : target == VoiceHotkeyTarget::Chat                               ? m_chat
                                                                              : m_translate;
        current = VoiceHotkeyShortcut::load(target, m_defaults);
        Q_EMIT(this->*changed)();
        Q_EMIT shortcutsChanged();
        return;
    }
}

#include "moc_VoiceHotkeyStore.cpp"

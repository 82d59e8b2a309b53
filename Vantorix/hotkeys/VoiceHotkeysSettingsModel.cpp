#include "hotkeys/VoiceHotkeysSettingsModel.h"

#include "platform/KeyNames.h"

#include "hotkeys/HotkeySettings.h"
#include "hotkeys/VoiceHotkeyShortcut.h"
#include "hotkeys/VoiceHotkeyStore.h"
#include "hotkeys/VoiceTakeModel.h"

#include "pipeline/TranscriptionPrompt.h"
#include "platform/UserDefaults.h"

VoiceHotkeysSettingsModel::VoiceHotkeysSettingsModel(VoiceHotkeyStore &store, VoiceTakeModel &viewModel,
                                                     QObject *parent)
    : QObject(parent), m_store(store), m_viewModel(viewModel),
      m_translateEnabled(hotkeysettings::read(store.defaults(), hotkeysettings::translateShortcutEnabled)),
      m_translateFrom(hotkeysettings::read(store.defaults(), hotkeysettings::translateShortcutFrom)),
      m_translateTo(hotkeysettings::read(store.defaults(), hotkeysettings::translateShortcutTo))
{
    connect(&store, &VoiceHotkeyStore::dictationChanged, this, &VoiceHotkeysSettingsModel::changed);
    connect(&store, &VoiceHotkeyStore::chatChanged, this, &VoiceHotkeysSettingsModel::changed);
    connect(&store, &VoiceHotkeyStore::translateChanged, this, &VoiceHotkeysSettingsModel::changed);
    connect(&viewModel, &VoiceTakeModel::chatModeEnabledChanged, this, &VoiceHotkeysSettingsModel::changed);
}

void VoiceHotkeysSettingsModel::stopEditingKeys()
{
    if (!m_editingKeys)
        return;
    m_editingKeys.reset();
    Q_EMIT changed();
}

void VoiceHotkeysSettingsModel::toggleEditing(VoiceHotkeyTarget target)
{
    if (m_editingKeys == target)
        m_editingKeys.reset();
    else
        m_editingKeys = target;
    Q_EMIT changed();
}

void VoiceHotkeysSettingsModel::setTranslateShortcutEnabled(bool on)
{
    m_translateEnabled = on;
    settings::write(m_store.defaults(), hotkeysettings::translateShortcutEnabled, on);
    Q_EMIT changed();
}

void VoiceHotkeysSettingsModel::saveTranslateLanguage(const QString &code, const QString &key)
{
    if (key == hotkeysettings::translateShortcutFrom.name)
        m_translateFrom = code;
    else if (key == hotkeysettings::translateShortcutTo.name)
        m_translateTo = code;
    else
        return;
    m_store.defaults().setString(key, code);
    Q_EMIT changed();
}

void VoiceHotkeysSettingsModel::resetToFnKeys()
{
    m_editingKeys.reset();
    for (VoiceHotkeyTarget target : kAllVoiceHotkeyTargets) {
        VoiceHotkeyShortcut::defaultShortcut(target).save(target, m_store.defaults());
    }
    Q_EMIT changed();
}

bool VoiceHotkeysSettingsModel::isOff(VoiceHotkeyTarget target) const
{
    switch (target) {
    case VoiceHotkeyTarget::Dictation:
        return false;
    case VoiceHotkeyTarget::Chat:
        return !m_viewModel.chatModeEnabled();
    case VoiceHotkeyTarget::Translate:
        return !m_translateEnabled;
    }
    return false;
}

bool VoiceHotkeysSettingsModel::showsResetButton() const
{
    for (VoiceHotkeyTarget target : kAllVoiceHotkeyTargets)
        if (m_store.shortcut(target) != VoiceHotkeyShortcut::defaultShortcut(target))
            return true;
    return false;
}

QString VoiceHotkeysSettingsModel::title(VoiceHotkeyTarget target)
{
    switch (target) {
    case VoiceHotkeyTarget::Dictation:
        return QStringLiteral("Dictation");
    case VoiceHotkeyTarget::Chat:
        return QStringLiteral("Chat");
    case VoiceHotkeyTarget::Translate:
        return QStringLiteral("Translate");
    }
    return {};
}

QString VoiceHotkeysSettingsModel::description(VoiceHotkeyTarget target)
{
    switch (target) {
    case VoiceHotkeyTarget::Dictation:
        return QStringLiteral("Types what you say.");
    case VoiceHotkeyTarget::Chat:
        return QStringLiteral("Asks Vantorix and pastes the answer.");
    case VoiceHotkeyTarget::Translate:
        return QStringLiteral("Pastes what you say in another language. Or add %1 while holding %2.")
            .arg(keynames::alt(), keynames::functionStandIn());
    }
    return {};
}

QList<VoiceHotkeysSettingsModel::Option> VoiceHotkeysSettingsModel::fromOptions()
{
    return QList<Option>{{QStringLiteral("auto"), QStringLiteral("Auto")}} + toOptions();
}

QList<VoiceHotkeysSettingsModel::Option> VoiceHotkeysSettingsModel::toOptions()
{
    return translationLanguages();
}

#include "moc_VoiceHotkeysSettingsModel.cpp"

#include "shell/PipelineRoles.h"

#include "shell/ShellSettings.h"

#include "audio/DictationSounds.h"
#include "voicecommands/core/VoiceShortcutList.h"

#include "platform/Permissions.h"

namespace wiring {

bool PlatformDictationPermissions::microphoneAuthorized()
{
    const Permissions::Status s = m_permissions.microphoneStatus();
    return s == Permissions::Status::Authorized || s == Permissions::Status::Limited;
}

bool PlatformDictationPermissions::accessibilityTrusted()
{
    return m_permissions.accessibilityTrusted();
}

void SoundsStartCue::playStartCue()
{
    if (DictationSounds::isEnabled(m_settings))
        m_sounds.playStart();
}

QString SettingsDictionarySource::userDictionaryJSON()
{
    return shellsettings::read(m_settings, shellsettings::userDictionary);
}

QList<DictionaryEntry> SettingsDictionarySource::voiceCommandEntries()
{
    return m_shortcuts.dictionaryEntries();
}

void SettingsDictionarySource::loadVoiceCommandsIfNeeded()
{
    m_shortcuts.loadIfNeeded();
}

} // namespace wiring

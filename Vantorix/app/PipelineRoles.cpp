#include "app/PipelineRoles.h"

#include "foundation/FoundationSettings.h"

#include "shell/ShellSettings.h"

#include "audio/DictationSounds.h"
#include "pipeline/ContentViewModel.h"
#include "voicecommands/core/VoiceShortcutList.h"

#include "platform/Permissions.h"

#include <QMetaObject>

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
    return settings::read(m_settings, foundationsettings::kUserDictionary);
}

QList<DictionaryEntry> SettingsDictionarySource::voiceCommandEntries()
{
    return m_shortcuts.dictionaryEntries();
}

void SettingsDictionarySource::loadVoiceCommandsIfNeeded()
{
    m_shortcuts.loadIfNeeded();
}

void AudioMicrophoneSetup::attach(ContentViewModel &viewModel)
{
    m_vm = &viewModel;
    QObject::connect(&viewModel, &ContentViewModel::captureIdle, &viewModel, [this] { m_warmup.clear(); });
}

MicrophoneAuthorization AudioMicrophoneSetup::authorization() const
{
    if (!m_permissions)
        return microphone::currentAuthorization();
    switch (m_permissions->microphoneStatus()) {
    case Permissions::Status::NotDetermined:
        return MicrophoneAuthorization::notDetermined;
    case Permissions::Status::Restricted:
        return MicrophoneAuthorization::restricted;
    case Permissions::Status::Denied:
        return MicrophoneAuthorization::denied;
    case Permissions::Status::Authorized:
    case Permissions::Status::Limited:
        return MicrophoneAuthorization::authorized;
    }
    return MicrophoneAuthorization::unknown;
}

void AudioMicrophoneSetup::prewarmAudioEngine()
{
    AudioInput *input = m_input ? m_input() : nullptr;
    if (!input || !m_vm)
        return;
    // The Linux input's sound module is opened off the GUI thread first.
    input->whenReady(m_vm, [this] {
        AudioInput *ready = m_input();
        if (ready && m_vm && m_warmup.prewarm(*ready, authorization(), m_vm->isRecording()))
            ++m_warmUps;
    });
}

void AudioMicrophoneSetup::checkPermissionAndSetup()
{
    const MicrophoneAuthorization status = authorization();
    if (m_vm) {
        // One assignment of the status line, on the next turn of the main loop.
        QMetaObject::invokeMethod(
            m_vm.data(),
            [vm = m_vm, message = microphone::statusMessage(status)] {
                if (vm)
                    vm->showMicrophoneStatus(message);
            },
            Qt::QueuedConnection);
    }
    if (status == MicrophoneAuthorization::authorized)
        prewarmAudioEngine();
}

} // namespace wiring

#pragma once
// The dictation view model's roles that the program fills from its own
// services: the permissions (the tray application's), the start cue, the
// take's dictionary and the stored session. The others are filled by the subsystems that provide
// them (the insertion side's focused field) or stay "not available".

#include "platform/Permissions.h"
#include "pipeline/DictationRoles.h"

#include "audio/MicrophoneWarmup.h"
#include "platform/Permissions.h"

#include "platform/Permissions.h"

#include <QPointer>
#include <functional>

class AudioInput;
class ContentViewModel;
class DictationSounds;
class UserDefaults;
class VoiceShortcutList;

namespace wiring {

// The microphone and Accessibility permissions as the platform reports them.
class PlatformDictationPermissions : public DictationPermissions {
public:
    explicit PlatformDictationPermissions(Permissions &permissions) : m_permissions(permissions) {}
    bool microphoneAuthorized() override;
    bool accessibilityTrusted() override;
    bool accessibilityAnswered() override { return m_permissions.accessibilityAnswered(); }

private:
    Permissions &m_permissions;
};

// The stored session as the program's session manager keeps it.
class ManagedStoredSession : public StoredSession {
public:
    explicit ManagedStoredSession(VantorixSessionManager &manager) : m_manager(manager) {}
    void invalidateSession(const QString &reason, bool clearDictionary) override
    {
        m_manager.invalidateSession(reason, clearDictionary);
    }
    VantorixSessionManager::MigrationResult migrateSession(UserDefaults &legacy,
                                                           const std::optional<QString> &fallbackEmail) override
    {
        return m_manager.migrateSession(legacy, fallbackEmail);
    }

private:
    VantorixSessionManager &m_manager;
};

// The start sound, when the user has the dictation sounds on.
class SoundsStartCue : public StartCue {
public:
    SoundsStartCue(DictationSounds &sounds, const UserDefaults &settings) : m_sounds(sounds), m_settings(settings) {}
    void playStartCue() override;

private:
    DictationSounds &m_sounds;
    const UserDefaults &m_settings;
};

// The user's dictionary as saved in the settings, and the phrases of the
// voice shortcuts as last fetched.
class SettingsDictionarySource : public DictionarySource {
public:
    SettingsDictionarySource(const UserDefaults &settings, VoiceShortcutList &shortcuts)
        : m_settings(settings), m_shortcuts(shortcuts)
    {}
    QString userDictionaryJSON() override;
    QList<DictionaryEntry> voiceCommandEntries() override;
    void loadVoiceCommandsIfNeeded() override;

private:
    const UserDefaults &m_settings;
    VoiceShortcutList &m_shortcuts;
};

// The audio stack's warm-up between takes, and the microphone's status line
// when a take found the microphone not authorised. Attached to its view model
// right after the view model is made; the warm-up runs again once a take has
// released the microphone.
class AudioMicrophoneSetup : public MicrophoneSetup {
public:
    // permissions: none means the platform's own answer (Linux asks none).
    AudioMicrophoneSetup(std::function<AudioInput *()> input, Permissions *permissions)
        : m_input(std::move(input)), m_permissions(permissions)
    {}
    void attach(ContentViewModel &viewModel);
    void prewarmAudioEngine() override;
    void checkPermissionAndSetup() override;
    // How many warm-ups have run.
    int warmUps() const { return m_warmUps; }

private:
    MicrophoneAuthorization authorization() const;

    std::function<AudioInput *()> m_input;
    Permissions *m_permissions;
    QPointer<ContentViewModel> m_vm;
    MicrophoneWarmup m_warmup;
    int m_warmUps = 0;
};

} // namespace wiring

#pragma once
// The collaborators of a take that belong to other subsystems (the insertion
// side, the intent router, voice commands, cues, the on-device engine …),
// connected once by the program's wiring. A hook nobody connected is a step
// that is not available: the take goes on without it, or ends with the reason
// shown. A second connection of a hook is refused (Hook).

#include "pipeline/FocusSnapshot.h"
#include "pipeline/Hook.h"
#include "pipeline/PendingRequest.h"
#include "pipeline/TranscriptOutcome.h"

#include "foundation/VoiceCommand.h"

#include <QCoroTask>

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

class ContentViewModel;

struct DictationHooks {
    DictationHooks() = default;
    DictationHooks(const DictationHooks &) = delete;
    DictationHooks &operator=(const DictationHooks &) = delete;

    Hook<QString()> getDictionaryString{"getDictionaryString"};
    // An active recording's upload and the voice-chat upload, owned elsewhere.
    Hook<void(const QString &file, qint64 size)> uploadActiveRecording{"uploadActiveRecording"};
    Hook<void(const QString &file, const PendingNetworkRequest &)> sendVoiceChatOverHTTP{"sendVoiceChatOverHTTP"};
    Hook<void(const QString &text, const QVariantMap &data)> activateRecordingMode{"activateRecordingMode"};
    Hook<void()> showActiveRecordingStopped{"showActiveRecordingStopped"};
    Hook<void()> prewarmAudioEngine{"prewarmAudioEngine"};
    Hook<void()> fetchContacts{"fetchContacts"};
    // Take start collaborators (insertion, intent router, voice commands, cues).
    Hook<FocusSnapshot()> focusSnapshot{"focusSnapshot"};
    Hook<bool()> intentRoutingAvailable{"intentRoutingAvailable"};
    Hook<void()> warmUpIntentRouter{"warmUpIntentRouter"};
    Hook<void()> prewarmMenuActions{"prewarmMenuActions"};
    Hook<void()> loadVoiceCommandsIfNeeded{"loadVoiceCommandsIfNeeded"};
    Hook<bool()> microphoneAuthorized{"microphoneAuthorized"};
    Hook<void()> checkPermissionAndSetup{"checkPermissionAndSetup"};
    Hook<void()> playStartCue{"playStartCue"};
    // The on-device engine of an HTTP take (none: the service transcribes).
    Hook<bool()> localASRReady{"localASRReady"};
    Hook<QCoro::Task<std::optional<QString>>(QString file)> localASRTranscribe{"localASRTranscribe"};
    // The voice shortcut that opens a web page with the typed context.
    Hook<QCoro::Task<TranscriptOutcome>(VoiceCommand command, QString context)> openWebPage{"openWebPage"};
    Hook<bool()> accessibilityTrusted{"accessibilityTrusted"};

    // The names of the hooks above that nothing is connected to.
    QStringList unsetHookNames() const;

    // What a take tells the rest of the program; the view model publishes each
    // as its signal (transcriptionCompleted, partialTranscript, captureIdle).
    // The finished take's text (empty: the take ended without one).
    void complete(const QString &text) const
    {
        if (m_complete)
            m_complete(text);
    }
    void partial(const QString &text) const
    {
        if (m_partial)
            m_partial(text);
    }
    // The capture is over and the microphone is free again.
    void captureIdle() const
    {
        if (m_captureIdle)
            m_captureIdle();
    }

private:
    friend class ContentViewModel;
    std::function<void(const QString &)> m_complete;
    std::function<void(const QString &)> m_partial;
    std::function<void()> m_captureIdle;
};

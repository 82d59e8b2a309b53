#pragma once
// The collaborators of a take that belong to other subsystems (the insertion
// side, the intent router, voice commands, cues, the on-device engine …),
// installed by the program's wiring. An empty hook is a step that is not
// available: the take goes on without it, or ends with the reason shown.

#include "pipeline/FocusSnapshot.h"
#include "pipeline/PendingRequest.h"
#include "pipeline/TranscriptOutcome.h"

#include "foundation/VoiceCommand.h"

#include <QCoroTask>

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

struct DictationHooks {
    std::function<void(const QString &)> onTranscriptionComplete;
    std::function<void(const QString &)> onPartialTranscript;
    std::function<void()> onCaptureIdle;
    std::function<QString()> getDictionaryString;
    // An active recording's upload and the voice-chat upload, owned elsewhere.
    std::function<void(const QString &file, qint64 size)> uploadActiveRecording;
    std::function<void(const QString &file, const PendingNetworkRequest &)> sendVoiceChatOverHTTP;
    std::function<void(const QString &text, const QVariantMap &data)> activateRecordingMode;
    std::function<void()> showActiveRecordingStopped;
    std::function<void()> prewarmAudioEngine;
    std::function<void()> fetchContacts;
    // Take start collaborators (insertion, intent router, voice commands, cues).
    std::function<FocusSnapshot()> focusSnapshot;
    std::function<bool()> intentRoutingAvailable;
    std::function<void()> warmUpIntentRouter;
    std::function<void()> prewarmMenuActions;
    std::function<void()> loadVoiceCommandsIfNeeded;
    std::function<bool()> microphoneAuthorized;
    std::function<void()> checkPermissionAndSetup;
    std::function<void()> playStartCue;
    // The on-device engine of an HTTP take (none: the service transcribes).
    std::function<bool()> localASRReady;
    std::function<QCoro::Task<std::optional<QString>>(QString file)> localASRTranscribe;
    // The voice shortcut that opens a web page with the typed context.
    std::function<QCoro::Task<TranscriptOutcome>(VoiceCommand command, QString context)> openWebPage;
    std::function<bool()> accessibilityTrusted;

    // The names of the hooks above that nothing is connected to.
    QStringList unsetHookNames() const;
    // The finished take's text (empty: the take ended without one).
    void complete(const QString &text) const
    {
        if (onTranscriptionComplete)
            onTranscriptionComplete(text);
    }
};

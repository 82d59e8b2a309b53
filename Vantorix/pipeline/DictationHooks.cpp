#include "pipeline/DictationHooks.h"

QStringList DictationHooks::unsetHookNames() const
{
    QStringList unset;
    auto check = [&unset](const auto &hook, const char *name) {
        if (!hook)
            unset << QString::fromLatin1(name);
    };
    check(getDictionaryString, "getDictionaryString");
    check(uploadActiveRecording, "uploadActiveRecording");
    check(sendVoiceChatOverHTTP, "sendVoiceChatOverHTTP");
    check(activateRecordingMode, "activateRecordingMode");
    check(showActiveRecordingStopped, "showActiveRecordingStopped");
    check(prewarmAudioEngine, "prewarmAudioEngine");
    check(fetchContacts, "fetchContacts");
    check(focusSnapshot, "focusSnapshot");
    check(intentRoutingAvailable, "intentRoutingAvailable");
    check(warmUpIntentRouter, "warmUpIntentRouter");
    check(prewarmMenuActions, "prewarmMenuActions");
    check(loadVoiceCommandsIfNeeded, "loadVoiceCommandsIfNeeded");
    check(microphoneAuthorized, "microphoneAuthorized");
    check(checkPermissionAndSetup, "checkPermissionAndSetup");
    check(playStartCue, "playStartCue");
    check(localASRReady, "localASRReady");
    check(localASRTranscribe, "localASRTranscribe");
    check(openWebPage, "openWebPage");
    check(accessibilityTrusted, "accessibilityTrusted");
    return unset;
}

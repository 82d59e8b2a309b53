#pragma once
// The microphone's status line and the audio stack's warm-up before the first
// take. The warm-up reads the input's format once, never opens the microphone
// and holds nothing afterwards; a few seconds later the speech detector's
// engines module is opened on a pool thread, so the first take finds it
// loaded. Main thread.

#include "audio/SpeechEngineModule.h"

#include "platform/audio/AudioInput.h"

#include <QString>

enum class MicrophoneAuthorization { notDetermined, restricted, denied, authorized, unknown };

namespace microphone {
// Linux desktops ask no permission for the microphone: always authorised.
MicrophoneAuthorization currentAuthorization();
// The status line for an authorisation status.
QString statusMessage(MicrophoneAuthorization status);
}

class MicrophoneWarmup {
public:
    // Runs at most once until clear(); returns whether it ran now.
    bool prewarm(AudioInput &input, MicrophoneAuthorization authorization, bool isRecording);
    // After a capture release, so the next warm-up runs again.
    void clear() { m_prewarmed = false; }
    bool isPrewarmed() const { return m_prewarmed; }

private:
    bool m_prewarmed = false;
    static constexpr int kEnginesDelayMs = 2000;
    bool m_enginesRequested = false;
    SpeechEngineModule m_engines;
};

#pragma once
// What the voice agent needs of the rest of the program, as small roles the
// wiring provides: the dictation take it listens through, the system voice,
// the local speech engines and the overlay panel. A role left out is "not
// available": no take, no system voice (the agent's answer is then only
// shown), no local engine (the system voice speaks), no panel.

#include <QString>
#include <functional>

// The dictation take, as the agent drives it in hands-free listening.
class AgentListening {
public:
    virtual ~AgentListening() = default;
    virtual bool isRecording() const = 0;
    // Starts a plain transcription take (unless one records already).
    virtual void startTranscriptionTake() = 0;
    // Ends the take; its transcript comes back through the agent's handleUtterance().
    virtual void stopAndTranscribe() = 0;
    virtual void cancelTake() = 0;
};

// The system voice (SpeechService).
class AgentVoice {
public:
    virtual ~AgentVoice() = default;
    // Speaks the text; `finished` runs once when it was spoken to its end, never
    // when it was stopped or replaced.
    virtual void speak(const QString &text, const QString &voiceIdentifier, double rate,
                       std::function<void()> finished) = 0;
    virtual void stop() = 0;
};

// The local speech engines ("piper", "kokoro", "flite") of the local models.
class AgentLocalSpeech {
public:
    virtual ~AgentLocalSpeech() = default;
    virtual bool isInstalled(const QString &engine) const = 0;
    virtual void stop() = 0;
    virtual void warmUp() = 0;
    virtual void beginStream(const QString &engine, const QString &voice, std::function<void()> finished) = 0;
    virtual void enqueueStreamText(const QString &text) = 0;
    virtual void finishStream() = 0;
    virtual void speak(const QString &text, const QString &engine, const QString &voice,
                       std::function<void()> finished) = 0;
};

// The on-device speech recognition: its selected engine is warmed when the
// agent opens, so that the first spoken question does not wait for it.
class AgentLocalRecognition {
public:
    virtual ~AgentLocalRecognition() = default;
    virtual void prewarmSelectedEngine() = 0;
};

// The floating panel that shows the agent (the overlay).
class AgentPanel {
public:
    virtual ~AgentPanel() = default;
    virtual void show() = 0;
    virtual void close() = 0;
};

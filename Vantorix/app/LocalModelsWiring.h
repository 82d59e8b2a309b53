#pragma once
// Local models in the program: the on-device engine of the dictation pipeline
// (the engine the user picks in the tray's "Transcription" menu), the local
// voice the agent speaks with, and their feature object, which launches the
// picked engine's daemon after the start and holds an update back while the
// local voice speaks.

#include "agent/core/AgentModeRoles.h"
#include "pipeline/DictationRoles.h"

#include <memory>

class AppServices;
class AudioInput;
class Feature;
class LocalASRService;
class LocalLLMService;
class QTemporaryDir;
class SampleRecorder;
class VoiceOptimizationController;
class VoiceOptimizationWindow;
class LocalSpeech;
class LocalTTSService;
class SinkAudioFilePlayer;

namespace wiring {

struct FeatureContext;
class TrayDictation;

// The pipeline's on-device engine over the local recognition service; the
// daemon of a newly picked engine is launched at once.
class OnDeviceDictation : public OnDeviceRecognition {
public:
    explicit OnDeviceDictation(AppServices &app);
    ~OnDeviceDictation() override;

    LocalASRService &service() { return *m_service; }

    bool isReady() override;
    QString notReadyReason() override;
    QCoro::Task<std::optional<QString>> transcribe(QString file) override;
    std::function<void(const AudioBuffer &)> streamTake(const QString &file) override;
    void endStream(const QString &file) override;

private:
    std::unique_ptr<LocalASRService> m_service;
};

// The program's one local voice (Kokoro, Piper) through the default output
// device, made by AppServices; the voice agent speaks with it by the engine
// its settings name.
class LocalVoice : public AgentLocalSpeech {
public:
    explicit LocalVoice(AppServices &app);
    ~LocalVoice() override;

    LocalSpeech &speech() { return *m_speech; }

    bool isInstalled(const QString &engine) const override;
    void stop() override;
    void warmUp() override;
    void beginStream(const QString &engine, const QString &voice, std::function<void()> finished) override;
    void enqueueStreamText(const QString &text) override;
    void finishStream() override;
    void speak(const QString &text, const QString &engine, const QString &voice,
               std::function<void()> finished) override;

private:
    std::unique_ptr<LocalTTSService> m_tts;
    std::unique_ptr<SinkAudioFilePlayer> m_player;
    std::unique_ptr<LocalSpeech> m_speech;
};

// The voice recognition benchmark over the dictation's recognition service:
// its samples come from the program's microphone into a private folder of
// the run, its window opens from the settings page.
class VoiceBenchmark {
public:
    // The samples are recorded from the program's microphone (none: not available).
    VoiceBenchmark(LocalASRService &service, AudioInput *input);
    ~VoiceBenchmark();

    void show();
    VoiceOptimizationController &controller() { return *m_controller; }
    VoiceOptimizationWindow &window() { return *m_window; }

private:
    std::unique_ptr<QTemporaryDir> m_samples;
    std::unique_ptr<SampleRecorder> m_recorder;
    std::unique_ptr<VoiceOptimizationController> m_controller;
    std::unique_ptr<VoiceOptimizationWindow> m_window;
};

// The on-device chat model over the "llm" folder of the data folder, its
// installer downloading from the configured model hub.
std::unique_ptr<LocalLLMService> makeLocalChatModel(AppServices &app);

std::unique_ptr<Feature> localModelsFeature(const FeatureContext &context);

} // namespace wiring

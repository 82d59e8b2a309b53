#include "app/LocalModelsWiring.h"

#include "app/AppServices.h"
#include "app/ServiceWiring.h"
#include "app/TrayWiring.h"
#include "app/FeatureContext.h"

#include "agent/core/AgentSettings.h"
#include "api/APIService.h"
#include "foundation/FileLog.h"
#include "insertion/AppSettings.h"
#include "localmodels/LocalASRService.h"
#include "localmodels/LocalLLMService.h"
#include "localmodels/LocalModelsSettings.h"
#include "localmodels/LocalSpeech.h"
#include "localmodels/LocalTTSService.h"
#include "localmodels/QtDaemonProcess.h"
#include "localmodels/SinkAudioFilePlayer.h"
#include "localmodels/AudioInputSampleRecorder.h"
#include "localmodels/VoiceOptimizationController.h"
#include "localmodels/views/LocalLLMSettingsSection.h"
#include "localmodels/views/VoiceOptimizationView.h"
#include "localmodels/views/VoiceOptimizationWindow.h"
#include "platform/audio/AudioInput.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "settings/core/SettingsSectionSlots.h"
#include "shell/Feature.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace wiring {

OnDeviceDictation::OnDeviceDictation(AppServices &app)
{
    AppSettings *settings = &app.settings();
    LocalASRService::Sources s;
    s.selectedEngine = [settings] { return settings->agentASREngine(); };
    s.scheduler = &app.scheduler();
    s.processes = [] { return std::make_unique<QtDaemonProcess>(); };
    s.supportFolder = Paths::applicationSupport();
    const QString hub = settings::read(app.defaults(), localmodelssettings::kModelHubURL);
    s.hub = QUrl(hub.isEmpty() ? app.api().webOrigin() + QStringLiteral("/modelhub") : hub);
    m_service = std::make_unique<LocalASRService>(std::move(s));
    LocalASRService *service = m_service.get();
    QObject::connect(settings, &AppSettings::agentASREngineChanged, service,
                     [service] { service->prewarmSelectedEngine(); });
}

OnDeviceDictation::~OnDeviceDictation() = default;

bool OnDeviceDictation::isReady()
{
    return m_service->isSelectedEngineReady();
}

QString OnDeviceDictation::notReadyReason()
{
    const ASREngine &engine = m_service->selectedEngine();
    // An engine that lacks its environment or model is prepared for the next take.
    m_service->prewarmSelectedEngine();
    return engine.displayName + QStringLiteral(" isn't ready (") + m_service->notReadyReason(engine)
        + QStringLiteral("): dictation goes to the service.");
}

QCoro::Task<std::optional<QString>> OnDeviceDictation::transcribe(QString file)
{
    return m_service->transcribe(std::move(file));
}

std::function<void(const AudioBuffer &)> OnDeviceDictation::streamTake(const QString &file)
{
    return m_service->streamTake(file);
}

void OnDeviceDictation::endStream(const QString &file)
{
    m_service->endStream(file);
}

LocalVoice::LocalVoice(AppServices &app)
{
    LocalTTSService::Sources s;
    s.scheduler = &app.scheduler();
    s.processes = [] { return std::make_unique<QtDaemonProcess>(); };
    s.supportFolder = Paths::applicationSupport();
    m_tts = std::make_unique<LocalTTSService>(std::move(s));
    m_player = std::make_unique<SinkAudioFilePlayer>();
    m_speech = std::make_unique<LocalSpeech>(*m_tts, *m_player);
}

LocalVoice::~LocalVoice()
{
    m_speech.reset();
    m_player.reset();
    m_tts.reset();
}

namespace {
// Any other name is the system voice, which is always there.
LocalSpeech::Engine localEngineNamed(const QString &engine)
{
    return LocalTTSService::engineNamed(engine).value_or(LocalSpeech::Engine::native);
}
} // namespace

bool LocalVoice::isInstalled(const QString &engine) const
{
    return m_speech->isInstalled(localEngineNamed(engine));
}

void LocalVoice::stop()
{
    m_speech->stop();
}

void LocalVoice::warmUp()
{
    m_speech->warmUpKokoro();
}

void LocalVoice::beginStream(const QString &engine, const QString &voice, std::function<void()> finished)
{
    m_speech->beginStream(localEngineNamed(engine), voice, std::move(finished));
}

void LocalVoice::enqueueStreamText(const QString &text)
{
    m_speech->enqueueStreamText(text);
}

void LocalVoice::finishStream()
{
    m_speech->finishStream();
}

void LocalVoice::speak(const QString &text, const QString &engine, const QString &voice, std::function<void()> finished)
{
    m_speech->speak(text, localEngineNamed(engine), voice, {}, std::move(finished));
}

std::unique_ptr<LocalLLMService> makeLocalChatModel(AppServices &app)
{
    UserDefaults &defaults = app.defaults();
    LocalLLMService::Sources s;
    s.root = QDir(Paths::applicationSupport()).filePath(QStringLiteral("llm"));
    s.scheduler = &app.scheduler();
    s.processes = [] { return std::make_unique<QtDaemonProcess>(); };
    const QString hub = settings::read(defaults, localmodelssettings::kModelHubURL);
    s.hub = QUrl(hub.isEmpty() ? app.api().webOrigin() + QStringLiteral("/modelhub") : hub);
    s.repository = settings::read(defaults, localmodelssettings::kChatModelRepository);
    return std::make_unique<LocalLLMService>(std::move(s));
}

namespace {
// The settings page's "Benchmark engines" row, which opens the benchmark window.
QWidget *benchmarkRow(std::function<void()> open)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("benchmark-row"));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 4, 0, 4);
    auto *benchmarkEnginesLabel = new QLabel(QStringLiteral("Benchmark engines"), row);
    benchmarkEnginesLabel->setTextFormat(Qt::PlainText);
    h->addWidget(benchmarkEnginesLabel);
    h->addStretch(1);
    auto *button = new QPushButton(QStringLiteral("Open Voice Recognition Optimization Window"), row);
    QObject::connect(button, &QPushButton::clicked, row, std::move(open));
    h->addWidget(button);
    return row;
}
} // namespace

namespace {
// A private folder of this run for the samples (QTemporaryDir makes it 0700).
std::unique_ptr<QTemporaryDir> sampleFolder()
{
    Paths::makePrivateFolder(Paths::caches());
    return std::make_unique<QTemporaryDir>(QDir(Paths::caches()).filePath(QStringLiteral("benchmark-XXXXXX")));
}
} // namespace

VoiceBenchmark::VoiceBenchmark(LocalASRService &service, AudioInput *input) : m_samples(sampleFolder())
{
    if (input)
        m_recorder = std::make_unique<AudioInputSampleRecorder>(*input);
    else
        m_recorder = std::make_unique<NoSampleRecorder>();
    VoiceOptimizationController::Sources s;
    s.service = &service;
    s.recorder = m_recorder.get();
    s.scheduler = &service.scheduler();
    s.sampleFolder = m_samples->path();
    s.appMemoryMB = [] { return LocalASRService::processRSSMB(QCoreApplication::applicationPid()); };
    m_controller = std::make_unique<VoiceOptimizationController>(std::move(s));
    m_window = std::make_unique<VoiceOptimizationWindow>(*m_controller);
}

VoiceBenchmark::~VoiceBenchmark()
{
    m_window.reset();
    m_controller.reset();
    m_recorder.reset();
}

void VoiceBenchmark::show()
{
    m_window->show();
}

namespace {
// The picked engine's daemon starts once the program is up, so that the first
// take does not wait for its launch. While the local voice speaks, an update
// that restarts the program waits. The on-device chat model's card is the
// settings page's "On-device model" section (the program's one chat model,
// which the employee chat asks as well).
class LocalModels : public Feature {
public:
    LocalModels(AppServices &app, TrayDictation &dictation, AppSettings &settings)
        : m_app(app), m_dictation(dictation), m_settings(settings)
    {
        LocalLLMService *chat = &app.localChatModel();
        m_app.settingsSections().set(SettingsSlot::OnDeviceModel, [chat]() -> QWidget * {
            if (!qobject_cast<QApplication *>(qApp))
                return nullptr;
            return new LocalLLMSettingsSection(*chat);
        });
        m_app.settingsSections().set(SettingsSlot::RecognitionBenchmark, [this]() -> QWidget * {
            if (!qobject_cast<QApplication *>(qApp))
                return nullptr;
            return benchmarkRow([this] {
                if (VoiceBenchmark *benchmark = voiceBenchmark())
                    benchmark->show();
            });
        });
    }
    ~LocalModels() override
    {
        m_app.settingsSections().set(SettingsSlot::OnDeviceModel, {});
        m_app.settingsSections().set(SettingsSlot::RecognitionBenchmark, {});
        m_benchmark.reset();
    }

    // Made at its first opening, over the dictation's recognition service.
    VoiceBenchmark *voiceBenchmark()
    {
        if (!m_benchmark) {
            DictationShell *shell = m_dictation.shell();
            if (!shell || !shell->onDeviceDictation)
                return nullptr;
            m_benchmark = std::make_unique<VoiceBenchmark>(shell->onDeviceDictation->service(), m_app.microphone());
        }
        return m_benchmark.get();
    }
    QString name() const override { return QStringLiteral("local models"); }
    void start() override
    {
        chooseAVoiceThatRuns();
        if (DictationShell *shell = m_dictation.shell())
            shell->onDeviceDictation->service().prewarmSelectedEngine();
    }
    // Spoken answers' voice, never chosen yet, is one that runs on this
    // computer, the system voice (the stored default, Kokoro, cannot run on Debian).
    void chooseAVoiceThatRuns()
    {
        if (m_app.defaults().contains(agentsettings::kTTSEngine.name))
            return;
        const LocalTTSService::Engine engine = m_app.localVoice().speech().synthesis().firstEngineThatRuns();
        if (engine == LocalTTSService::Engine::kokoro)
            return;
        m_settings.setAgentTTSEngine(LocalTTSService::rawValue(engine));
        verboseLog(QStringLiteral("[LocalModels] Spoken answers' voice: %1").arg(LocalTTSService::rawValue(engine)));
    }
    bool hasSomethingToStop() const override { return false; }
    Busy busy() const override { return m_app.localVoice().speech().isSpeaking() ? Busy::Busy : Busy::No; }

private:
    AppServices &m_app;
    TrayDictation &m_dictation;
    AppSettings &m_settings;
    std::unique_ptr<VoiceBenchmark> m_benchmark;
};
} // namespace

std::unique_ptr<Feature> localModelsFeature(const FeatureContext &context)
{
    return std::make_unique<LocalModels>(context.services, context.dictation, context.settings);
}

} // namespace wiring

wiring::LocalVoice &AppServices::localVoice()
{
    return once(m_localVoice, [this] { return new wiring::LocalVoice(*this); });
}

LocalLLMService &AppServices::localChatModel()
{
    return once(m_localChatModel, [this] { return wiring::makeLocalChatModel(*this).release(); });
}

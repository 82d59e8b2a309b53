#include "app/AgentWiring.h"

#include "app/AppServices.h"
#include "app/LocalModelsWiring.h"
#include "app/FeatureContext.h"

#include "agent/AgentLoopService.h"
#include "agent/SpeechService.h"
#include "agent/views/AgentOverlayWindow.h"
#include "agent/views/ApprovalCardWindow.h"
#include "agent/core/AgentModeController.h"
#include "localmodels/LocalASRService.h"
#include "api/APIService.h"
#include "api/NetworkAccess.h"
#include "foundation/FileLog.h"
#include "foundation/RecordingMode.h"
#include "foundation/SessionCredentialStore.h"
#include "pipeline/ContentViewModel.h"
#include "pipeline/TranscriptRouter.h"

#include "platform/UserDefaults.h"
#include "platform/desktop/WindowSurfaces.h"
#include "platform/speech/SpeechSynth.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QNetworkAccessManager>

namespace wiring {

// The dictation take as the agent drives it.
class VoiceAgent::Listening : public AgentListening {
public:
    QPointer<ContentViewModel> viewModel;

    bool isRecording() const override { return viewModel && viewModel->isRecording(); }
    void startTranscriptionTake() override
    {
        if (!viewModel || viewModel->isRecording())
            return;
        viewModel->prepareTake(RecordingMode::Transcription);
        viewModel->startRecording();
    }
    void stopAndTranscribe() override
    {
        if (viewModel)
            viewModel->stopRecordingAndTranscribe();
    }
    void cancelTake() override
    {
        if (viewModel)
            viewModel->cancelRecording();
    }
};

QCoro::Task<std::optional<QString>> tokenAfterRefusal(APIService *api, QString usedToken)
{
    const std::optional<QString> renewed = co_await api->tokenRenewedSince(usedToken);
    if (renewed)
        co_return renewed;
    const std::optional<VantorixConnectSession> session = co_await api->reconnectDevice();
    if (!session)
        co_return std::nullopt;
    co_return co_await api->tokenRenewedSince(usedToken);
}

// The agent as the transcript router reaches it: while its mode runs it
// takes every transcript; "agent, …" opens it with the question.
class VoiceAgent::RouterInput : public TranscriptRouter::AgentInput {
public:
    explicit RouterInput(AgentModeController &controller) : m_controller(&controller) {}
    bool isRunning() const override { return m_controller && m_controller->isActive(); }
    void handleUtterance(const QString &text) override
    {
        if (m_controller)
            m_controller->handleUtterance(text);
    }
    void activate(const QString &question) override
    {
        if (m_controller)
            m_controller->activate(question);
    }

private:
    QPointer<AgentModeController> m_controller;
};

VoiceAgent::VoiceAgent(AppServices &app, QObject *parent) : QObject(parent), m_listening(std::make_unique<Listening>())
{
    SessionCredentialStore *credentials = &app.credentials();
    m_turns = std::make_unique<AgentLoopService>(AgentLoopService::Services{
        app.defaults(), app.network(), [credentials] { return credentials->loadAccessToken(); }, QDir::homePath(),
        &app.scheduler(), [&app]() -> UserDefaults & { return app.defaults(); },
        [&app](QString usedToken) { return tokenAfterRefusal(&app.api(), std::move(usedToken)); }});
    AgentModeController::Services s;
    // The system voice, when the run has a synthesiser (a headless run has none:
    // the answers are only shown).
    if (SpeechSynth *synth = app.systemVoice()) {
        m_speech = std::make_unique<SpeechService>(*synth);
        s.voice = m_speech.get();
    }
    s.localSpeech = &app.localVoice();
    s.localRecognition = &m_recognition;
    s.turns = m_turns.get();
    s.listening = m_listening.get();
    s.panel = &m_panel;
    s.defaults = &app.defaults();
    s.clock = &app.clock();
    s.scheduler = &app.scheduler();
    m_controller = std::make_unique<AgentModeController>(s);
}

VoiceAgent::~VoiceAgent() = default;

void VoiceAgent::RecognitionSlot::prewarmSelectedEngine()
{
    if (service)
        service->prewarmSelectedEngine();
}

void VoiceAgent::attach(ContentViewModel &viewModel, TranscriptRouter &router, LocalASRService *recognition)
{
    m_recognition.service = recognition;
    m_listening->viewModel = &viewModel;
    disconnect(m_level);
    AgentModeController *agent = m_controller.get();
    ContentViewModel *vm = &viewModel;
    m_level = connect(vm, &ContentViewModel::audioLevelChanged, agent,
                      [agent, vm] { agent->feedLevel(vm->audioLevel()); });
    if (!m_routerInput)
        m_routerInput = std::make_unique<RouterInput>(*agent);
    router.roles().agent = m_routerInput.get();
}

namespace {
// Windows need a widget application (a run without one shows no panel).
bool hasWidgets()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// The overlay is made when the agent first shows it: building its card
// (fonts, the tool rows' layout) is a good part of a launch otherwise. It
// reads the controller's state when made, so a late overlay shows the same.
class LazyAgentOverlay : public AgentPanel {
public:
    LazyAgentOverlay(AgentModeController &controller, WindowSurfaces &surfaces)
        : m_controller(controller), m_surfaces(surfaces)
    {}
    void show() override
    {
        if (!m_overlay)
            m_overlay = std::make_unique<AgentOverlayWindow>(m_controller, &m_surfaces);
        m_overlay->show();
    }
    void close() override
    {
        if (m_overlay)
            m_overlay->close();
    }

private:
    AgentModeController &m_controller;
    WindowSurfaces &m_surfaces;
    std::unique_ptr<AgentOverlayWindow> m_overlay;
};

class VoiceAgentFeature : public Feature {
public:
    VoiceAgentFeature(VoiceAgent &agent, WindowSurfaces &surfaces) : m_agent(agent), m_surfaces(surfaces) {}
    ~VoiceAgentFeature() override { m_agent.setPanel(nullptr); }
    QString name() const override { return QStringLiteral("voice agent"); }
    void start() override
    {
        if (!hasWidgets()) {
            verboseLog(QStringLiteral("[VoiceAgent] overlay: not available"));
            return;
        }
        m_overlay = std::make_unique<LazyAgentOverlay>(m_agent.controller(), m_surfaces);
        m_agent.setPanel(m_overlay.get());
    }
    // At quit (a termination signal included) a running turn ends at once.
    void stop() override
    {
        m_agent.controller().deactivate();
        m_agent.turns().cancelTurns();
    }
    Busy busy() const override
    {
        const bool speaking = m_agent.speech() && m_agent.speech()->isSpeaking();
        return m_agent.turns().isRunning() || speaking ? Busy::Busy : Busy::No;
    }

private:
    VoiceAgent &m_agent;
    WindowSurfaces &m_surfaces;
    std::unique_ptr<LazyAgentOverlay> m_overlay;
};
} // namespace

std::unique_ptr<Feature> voiceAgentFeature(const FeatureContext &context)
{
    AppServices &app = context.services;
    return std::make_unique<VoiceAgentFeature>(app.voiceAgent(), app.windowSurfaces());
}

ApprovalCardSlot::ApprovalCardSlot(WindowSurfaces &surfaces) : m_surfaces(surfaces) {}
ApprovalCardSlot::~ApprovalCardSlot() = default;

void ApprovalCardSlot::show(const ApprovalPrompt &prompt, std::function<void(const Decision &)> decided,
                            std::function<void()> dismissed)
{
    if (!m_card && !hasWidgets()) {
        verboseLog(QStringLiteral("[NotificationService] approval card: not available"));
        return;
    }
    if (!m_card)
        m_card = std::make_unique<ApprovalCardWindow>(&m_surfaces);
    m_card->show(prompt, std::move(decided), std::move(dismissed));
}

void ApprovalCardSlot::close()
{
    if (m_card)
        m_card->close();
}

} // namespace wiring

wiring::VoiceAgent &AppServices::voiceAgent()
{
    return once(m_voiceAgent, [this] { return new wiring::VoiceAgent(*this); });
}

#include "moc_AgentWiring.cpp"

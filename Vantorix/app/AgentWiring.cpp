#include "app/AgentWiring.h"

#include "app/AppServices.h"

#include "agent/AgentLoopService.h"
#include "agent/core/AgentModeController.h"
#include "api/NetworkAccess.h"
#include "foundation/FileLog.h"
#include "foundation/RecordingMode.h"
#include "foundation/SessionCredentialStore.h"
#include "pipeline/ContentViewModel.h"
#include "pipeline/TranscriptRouter.h"

#include "platform/UserDefaults.h"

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

VoiceAgent::VoiceAgent(AppServices &app, QObject *parent)
    : QObject(parent), m_network(newNetworkAccessManager()), m_listening(std::make_unique<Listening>())
{
    SessionCredentialStore *credentials = &app.credentials();
    m_turns = std::make_unique<AgentLoopService>(
        AgentLoopService::Services{UserDefaults::standard(), *m_network,
                                   [credentials] { return credentials->loadAccessToken(); }, QDir::homePath()});
    AgentModeController::Services s;
    s.turns = m_turns.get();
    s.listening = m_listening.get();
    s.defaults = &UserDefaults::standard();
    s.clock = &app.clock();
    s.scheduler = &app.scheduler();
    m_controller = std::make_unique<AgentModeController>(s);
}

VoiceAgent::~VoiceAgent() = default;

void VoiceAgent::attach(ContentViewModel &viewModel, TranscriptRouter &router)
{
    m_listening->viewModel = &viewModel;
    disconnect(m_level);
    AgentModeController *agent = m_controller.get();
    ContentViewModel *vm = &viewModel;
    m_level = connect(vm, &ContentViewModel::audioLevelChanged, agent,
                      [agent, vm] { agent->feedLevel(vm->audioLevel()); });
    QPointer<AgentModeController> weak(agent);
    TranscriptRouter::Hooks &hooks = router.hooks();
    hooks.agentRunning = [weak] { return weak && weak->isActive(); };
    hooks.agentHandleUtterance = [weak](const QString &text) {
        if (weak)
            weak->handleUtterance(text);
    };
    hooks.activateAgent = [weak](const QString &question) {
        if (weak)
            weak->activate(question);
    };
}

} // namespace wiring

#include "moc_AgentWiring.cpp"

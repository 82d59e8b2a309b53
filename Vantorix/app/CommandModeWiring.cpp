#include "app/CommandModeWiring.h"

#include "app/AgentWiring.h"
#include "app/AppServices.h"
#include "app/FeatureContext.h"
#include "app/TrayWiring.h"

#include "agent/core/AgentModeController.h"
#include "pipeline/ContentViewModel.h"
#include "shell/FeatureRoles.h"
#include "shell/ShellRoles.h"
#include "voicecommands/core/CommandModeController.h"

namespace wiring {

CommandMode::CommandMode(const FeatureContext &context, std::function<void(bool on)> badge)
{
    const shellroles::Dictation *dictation = &context.dictation;
    AgentModeController *agent = &context.services.voiceAgent().controller();
    CommandModeController::Services command;
    // The intent router and the listening cycle come with the voice commands'
    // feature; without it routing is not available and the mode says so.
    CommandModeListening *const *listening = &m_listening;
    command.isRoutingAvailable = [listening] { return *listening && (*listening)->isRoutingAvailable(); };
    command.beginListening = [listening] {
        if (*listening)
            (*listening)->begin();
    };
    command.stopListening = [listening] {
        if (*listening)
            (*listening)->end();
    };
    command.isAgentEngaged = [agent] { return agent->isActive(); };
    command.setStatusItemBadge = [badge = std::move(badge)](bool on) {
        if (badge)
            badge(on);
    };
    command.showToast = [dictation](const QString &message, ToastType type, double seconds) {
        if (ContentViewModel *vm = dictation->viewModel())
            vm->showToastMessage(message, type, seconds);
    };
    command.isRecording = [dictation] {
        ContentViewModel *vm = dictation->viewModel();
        return vm && vm->isRecording();
    };
    command.cancelRecording = [dictation] {
        if (ContentViewModel *vm = dictation->viewModel())
            vm->cancelRecording();
    };
    m_controller = std::make_unique<CommandModeController>(std::move(command));
}

CommandMode::~CommandMode() = default;

namespace {

class AgentAndCommandMode : public Feature, public shellroles::Agent, public shellroles::CommandMode {
public:
    AgentAndCommandMode(AgentModeController &agent, std::shared_ptr<wiring::CommandMode> command,
                        const shellroles::Dictation &dictation)
        : m_agent(agent), m_command(std::move(command)), m_dictation(dictation)
    {}
    QString name() const override { return QStringLiteral("agent and command mode"); }
    void start() override
    {
        if (ContentViewModel *vm = m_dictation.viewModel()) {
            m_agent.viewModel = vm;
            mode().viewModel = vm;
        }
    }
    Busy busy() const override { return m_agent.isActive() || mode().isActive() ? Busy::Busy : Busy::No; }
    bool isAgentActive() const override { return m_agent.isActive(); }
    void deactivateAgent() override { m_agent.deactivate(); }
    bool isCommandModeActive() const override { return mode().isActive(); }
    void startCommandMode() override { mode().start(); }
    void stopCommandMode(const QString &reason) override { mode().stop(reason); }

private:
    CommandModeController &mode() const { return m_command->controller(); }

    AgentModeController &m_agent;
    std::shared_ptr<wiring::CommandMode> m_command;
    const shellroles::Dictation &m_dictation;
};

} // namespace

std::unique_ptr<Feature> agentAndCommandModeFeature(const FeatureContext &context,
                                                    std::shared_ptr<CommandMode> commandMode)
{
    return std::make_unique<AgentAndCommandMode>(context.services.voiceAgent().controller(), std::move(commandMode),
                                                 context.dictation);
}

} // namespace wiring

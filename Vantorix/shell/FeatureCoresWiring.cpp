#include "shell/FeatureCoresWiring.h"

#include "shell/ServiceWiring.h"
#include "shell/ShellSettings.h"

#include "Holdwell/store/core/HoldwellConfig.h"
#include "agent/core/AgentModeController.h"
#include "analytics/core/AppTimeTracker.h"
#include "foundation/AppSettings.h"
#include "foundation/SessionCredentialStore.h"
#include "pipeline/ContentViewModel.h"
#include "voicecommands/core/CommandModeController.h"

#include "platform/Clock.h"
#include "platform/FrontmostApplication.h"
#include "platform/UserDefaults.h"

namespace wiring {

namespace {

ContentViewModel *runningViewModel()
{
    AppDelegate *d = AppDelegate::shared();
    return d ? d->viewModel() : nullptr;
}

bool isSignedIn()
{
    if (!shellsettings::read(UserDefaults::standard(), shellsettings::isConnectedToWebapp))
        return false;
    const std::optional<QString> token = SessionCredentialStore::loadAccessToken();
    return token && !token->isEmpty();
}

} // namespace

FeatureCores::FeatureCores()
{
    agentMode = std::make_unique<AgentModeController>();
    CommandModeController::Services command;
    // No intent router in this program: routing is not available, so the mode
    // cannot be entered and says so.
    command.isAgentEngaged = [] { return AgentModeController::isEngaged(); };
    command.setStatusItemBadge = [](bool on) {
        if (AppDelegate *d = AppDelegate::shared())
            d->setStatusItemBadge(on);
    };
    command.showToast = [](const QString &message, ToastType type, double seconds) {
        if (ContentViewModel *vm = runningViewModel())
            vm->showToastMessage(message, type, seconds);
    };
    command.isRecording = [] {
        ContentViewModel *vm = runningViewModel();
        return vm && vm->isRecording();
    };
    command.cancelRecording = [] {
        if (ContentViewModel *vm = runningViewModel())
            vm->cancelRecording();
    };
    commandMode = std::make_unique<CommandModeController>(std::move(command));
    timeTracker = std::make_unique<AppTimeTracker>(
        AppTimeTracker::Services{FrontmostApplication::shared(), UserDefaults::standard(), Clock::shared(),
                                 Scheduler::shared(), isSignedIn, AppTimeTracker::defaultFileName()});
}

FeatureCores::~FeatureCores() = default;

void connectFeatureCores(AppDelegate::Hooks &h, FeatureCores &cores)
{
    h.configureClipboardPackage = [] {
        HoldwellConfig::setStorageFolderName(QStringLiteral("Vantorix/ClipboardHistory"));
        HoldwellConfig::enableSharedHistory(QStringLiteral("vantorix"));
        HoldwellConfig::setShouldDismissRecentOnPaste([] { return AppSettings::shared().dismissRecentOnPaste(); });
    };
    AgentModeController *agent = cores.agentMode.get();
    CommandModeController *command = cores.commandMode.get();
    AppTimeTracker *tracker = cores.timeTracker.get();
    h.attachAgentAndCommandMode = [agent, command](ContentViewModel &vm) {
        agent->viewModel = &vm;
        command->viewModel = &vm;
    };
    h.startTimeTracking = [tracker] { tracker->start(); };
    h.timeTrackerRecording = [tracker] { return tracker->isRecording(); };
    h.closeTimeTrackerSession = [tracker] {
        tracker->closeCurrentSession(Clock::shared().now());
        tracker->savePending();
        tracker->flush();
    };
    h.clearHistoryOnQuit = [] { return AppSettings::shared().clearHistoryOnQuit(); };
    h.agentActive = [agent] { return agent->isActive(); };
    h.deactivateAgent = [agent] { agent->deactivate(); };
    h.commandModeActive = [command] { return command->isActive(); };
    h.startCommandMode = [command] { command->start(); };
    h.stopCommandMode = [command](const QString &reason) { command->stop(reason); };
}

} // namespace wiring

#pragma once
// The tray application's services of the agent, command mode, time tracking
// and the clipboard package: made once per application and given to the
// delegate's launch and quit steps.

#include "shell/AppDelegate.h"

#include <memory>

class AgentModeController;
class AppTimeTracker;
class CommandModeController;

namespace wiring {

struct FeatureCores {
    FeatureCores();
    ~FeatureCores();
    FeatureCores(const FeatureCores &) = delete;
    FeatureCores &operator=(const FeatureCores &) = delete;

    std::unique_ptr<AgentModeController> agentMode;
    std::unique_ptr<CommandModeController> commandMode;
    std::unique_ptr<AppTimeTracker> timeTracker;
};

// Fills the hooks these services answer.
void connectFeatureCores(AppDelegate::Hooks &hooks, FeatureCores &cores);

} // namespace wiring

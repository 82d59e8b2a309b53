#pragma once
// The tray application's services of the agent (its mode and the desktop
// notifications), command mode, time tracking and the clipboard package: made once per application and given to the
// delegate's launch and quit steps.

#include "app/AppDelegate.h"

#include <memory>

class AgentModeController;
class AppTimeTracker;
class CommandModeController;
class NotificationService;
class QNetworkAccessManager;

namespace wiring {

struct FeatureCores {
    FeatureCores();
    ~FeatureCores();
    FeatureCores(const FeatureCores &) = delete;
    FeatureCores &operator=(const FeatureCores &) = delete;

    std::unique_ptr<AgentModeController> agentMode;
    std::unique_ptr<CommandModeController> commandMode;
    std::unique_ptr<AppTimeTracker> timeTracker;
    std::unique_ptr<QNetworkAccessManager> network; // the approval answers
    std::unique_ptr<NotificationService> notifications;
};

// Fills the hooks these services answer.
void connectFeatureCores(AppDelegate::Hooks &hooks, FeatureCores &cores);

} // namespace wiring

#pragma once
// The tray application's services of the agent (its mode and the desktop
// notifications), command mode, time tracking and the clipboard package: made
// once per application; their features start and stop them at the delegate's
// launch and quit steps.

#include "shell/Feature.h"

#include <functional>
#include <memory>

class AgentModeController;
class AppServices;
class AppTimeTracker;
class CommandModeController;
class NotificationService;
class QNetworkAccessManager;
namespace shellroles {
class Dictation;
}

namespace wiring {

struct FeatureContext;
class ApprovalCardSlot;
class RunningDelegate;
class ClipboardStoreParts;
class ClipboardAskAI;

// Command mode's listening cycle over the intent router of the running pipeline.
class CommandModeListening {
public:
    virtual ~CommandModeListening() = default;
    virtual bool isRoutingAvailable() const = 0;
    virtual void begin() = 0;
    virtual void end() = 0;
};

struct FeatureCores {
    // The running delegate gets the command mode's badge, toasts and take questions.
    FeatureCores(AppServices &app, const RunningDelegate &running);
    ~FeatureCores();
    FeatureCores(const FeatureCores &) = delete;
    FeatureCores &operator=(const FeatureCores &) = delete;

    AppServices &app;
    AgentModeController *agentMode; // the voice agent's (AppServices)
    std::unique_ptr<CommandModeController> commandMode;
    // Command mode's listening, offered by the voice commands' feature while
    // it lives; none: routing is not available and the mode says so.
    CommandModeListening *commandModeListening = nullptr;
    std::unique_ptr<AppTimeTracker> timeTracker;
    std::unique_ptr<ApprovalCardSlot> approvalCards;
    std::unique_ptr<NotificationService> notifications;
    std::unique_ptr<ClipboardStoreParts> clipboardStore; // the history and its poller
    std::unique_ptr<ClipboardAskAI> clipboardAskAI; // the Ask-AI answer
};

// The desktop notifications of the agent and the service's alerts over the socket.
std::unique_ptr<Feature> notificationServiceFeature(const FeatureContext &context);
// Where the clipboard package keeps its history and whom it serves.
std::unique_ptr<Feature> clipboardPackageFeature(const FeatureContext &context);
// The agent and command mode get the view model; busy while either runs;
// the status menu's switches (shellroles::Agent, shellroles::CommandMode).
std::unique_ptr<Feature> agentAndCommandModeFeature(const FeatureContext &context);

} // namespace wiring

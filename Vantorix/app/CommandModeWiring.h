#pragma once
// Command mode in the program: the one controller of the hands-free mode,
// which the agent-and-command-mode feature offers to the shell
// (shellroles::CommandMode) and the voice commands' feature listens for
// (CommandModeListening); both are given the same one by app/Features.cpp.

#include "shell/Feature.h"

#include <functional>
#include <memory>

class CommandModeController;

namespace wiring {

struct FeatureContext;

// Command mode's listening cycle over the intent router of the running pipeline.
class CommandModeListening {
public:
    virtual ~CommandModeListening() = default;
    virtual bool isRoutingAvailable() const = 0;
    virtual void begin() = 0;
    virtual void end() = 0;
};

// The controller, and the listening the voice commands' feature offers while
// it lives; none: routing is not available and the mode says so.
class CommandMode {
public:
    // `badge` shows the mode on the status item (none: no badge); the toasts
    // and the take are the context's dictation's.
    CommandMode(const FeatureContext &context, std::function<void(bool on)> badge);
    ~CommandMode();
    CommandMode(const CommandMode &) = delete;
    CommandMode &operator=(const CommandMode &) = delete;

    CommandModeController &controller() { return *m_controller; }
    // Offered by the voice commands' feature; withdrawn (null) when it goes.
    void offerListening(CommandModeListening *listening) { m_listening = listening; }
    void withdrawListening(const CommandModeListening *listening)
    {
        if (m_listening == listening)
            m_listening = nullptr;
    }

private:
    CommandModeListening *m_listening = nullptr;
    std::unique_ptr<CommandModeController> m_controller;
};

// The agent and command mode get the view model; busy while either runs;
// the status menu's switches (shellroles::Agent, shellroles::CommandMode).
std::unique_ptr<Feature> agentAndCommandModeFeature(const FeatureContext &context,
                                                    std::shared_ptr<CommandMode> commandMode);

} // namespace wiring

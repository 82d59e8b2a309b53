#pragma once
// Runs one agent turn and reports it through six handlers, all on the main
// thread in stream order: exactly one of onDone and onError ends the turn,
// after every other call of that turn. A failure arrives as a message ready
// for the user.

#include "agent/core/AgentEvent.h"
#include "agent/core/AgentToolCall.h"

#include "foundation/ChatMessage.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

struct AgentTurnHandlers {
    std::function<void(const QString &text)> onDelta;
    std::function<void(const AgentToolCall &call)> onToolStart;
    std::function<void(const QString &id, AgentToolCall::Status status, const std::optional<QString> &result)>
        onToolStatus;
    std::function<void(const AgentEvent &event)> onAgentEvent;
    std::function<void()> onDone;
    std::function<void(const QString &message)> onError;
};

class AgentTurnRunner {
public:
    virtual ~AgentTurnRunner() = default;
    // Returns at once; the turn runs on.
    virtual void run(const QString &prompt, const QList<ChatMessage> &history, const QString &model,
                     const QString &framework, AgentTurnHandlers handlers) = 0;
    // Ends every running turn at once (its stream is closed); none of their
    // handlers is called again.
    virtual void cancelTurns() {}
};

// The choice when no agent service is wired: every turn fails at once, saying so.
class UnavailableAgentTurnRunner : public AgentTurnRunner {
public:
    void run(const QString &, const QList<ChatMessage> &, const QString &, const QString &,
             AgentTurnHandlers handlers) override;
};

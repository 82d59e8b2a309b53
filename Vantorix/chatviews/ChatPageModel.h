#pragma once
// The desktop window's chat page behind its controls: its thread (a list of
// its own, not stored), the send with its three routes (an agent run, the
// on-device model, the service's chat), each agent reply's tool calls and
// sub-agents, the hand-back of the five newest non-empty messages to the
// view model's conversation, and a new conversation. The routes and their
// texts are the employee chat's (chat/EmployeeTextChat.h); the page sets no
// employee's status.
//
// While several replies run, the hand-back at the end of one would replace
// the page's list with the five newest non-empty messages and drop the
// others' still empty replies, with the text they were about to get: the
// list is replaced only while no reply of the page runs.

#include "chat/EmployeeTextChat.h"
#include "chatviews/ChatModelPicker.h"

#include "agent/core/AgentActivityNode.h"
#include "agent/core/AgentToolCall.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>

class AgentTurnRunner;

namespace chatpage {
struct Suggestion {
    QString title;
    QString prompt;
};
// The four chips of the empty page, two per row.
const QList<Suggestion> &suggestions();
} // namespace chatpage

class ChatPageModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxStoredMessages = 5;

    // The service's answer to a message piece by piece; none when complete, else the failure's text.
    using ServiceReply = std::function<QCoro::Task<std::optional<QString>>(
        QString message, QString model, QList<ChatMessage> history, std::function<void(const QString &)> piece)>;

    struct Sources {
        std::function<bool()> isSignedIn;
        AgentTurnRunner *agent = nullptr;
        EmployeeTextChat::OnDeviceReply onDeviceReply;
        ServiceReply serviceReply;
        // The view model's conversation: read and handed back.
        std::function<QList<ChatMessage>()> history;
        std::function<void(const QList<ChatMessage> &)> setHistory;
        std::function<void()> clearHistory;
        ChatModelPicker::Fetch fetchModels;
    };

    explicit ChatPageModel(Sources sources, QObject *parent = nullptr);

    const QList<ChatMessage> &messages() const { return m_messages; }
    bool isTyping() const { return m_typing; }
    bool agentModeEnabled() const { return m_agentMode; }
    void setAgentModeEnabled(bool on);
    ChatModelPicker &models() { return *m_models; }
    QList<AgentToolCall> toolCalls(const QUuid &replyId) const { return m_toolCalls.value(replyId); }
    QList<AgentActivityNode> agentNodes(const QUuid &replyId) const { return m_agentNodes.value(replyId); }
    // Replies of the page still running.
    int runningReplies() const { return int(m_running.size()); }
    bool canSend(const QString &text) const { return !m_typing && !text.trimmed().isEmpty(); }

    // The page came on screen: its list is the view model's conversation and the models are fetched.
    void viewShown();
    // The view model published its conversation.
    void historyPublished(const QList<ChatMessage> &history);
    // True when the text was taken (the composer then empties).
    bool send(const QString &text);
    void startNewConversation();
    // The five newest non-empty messages to the view model.
    void syncHistory();

    static QList<ChatMessage> handBackOf(const QList<ChatMessage> &messages);

Q_SIGNALS:
    void changed();

private:
    QUuid appendAssistantMessage(const QString &text);
    void appendDelta(const QUuid &replyId, const QString &text);
    void replyEnded(const QUuid &replyId);
    void startAgentReply(const QString &prompt);
    QCoro::Task<> runOnDevice(QString prompt, QUuid replyId, QList<ChatMessage> history);
    QCoro::Task<> runService(QString prompt, QUuid replyId, QString model, QList<ChatMessage> history);
    void failInPlaceholder(const QUuid &replyId, const QString &text, bool appendWhenTextCame);

    Sources m_sources;
    ChatModelPicker *m_models = nullptr;
    QList<ChatMessage> m_messages;
    bool m_typing = false;
    bool m_agentMode = true;
    QHash<QUuid, QList<AgentToolCall>> m_toolCalls;
    QHash<QUuid, QList<AgentActivityNode>> m_agentNodes;
    QSet<QUuid> m_running;
    std::unique_ptr<AgentTurnRunner> m_noAgent;
};

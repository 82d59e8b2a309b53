#pragma once
// The desktop window's chat page behind its controls: its thread (a list of
// its own, not stored), each agent reply's sub-agents, the hand-back of the
// five newest non-empty messages to the view model's conversation, and a new
// conversation. Sending is the one send flow of the chat views
// (chat/EmployeeTextChat.h) into the page's own thread: the same routes and
// texts as the employee chat, no employee status, and an on-device failure
// after some text is a message of its own.
//
// While several replies run, the hand-back at the end of one would replace
// the page's list with the five newest non-empty messages and drop the
// others' still empty replies, with the text they were about to get: the
// list is replaced only while no reply of the page runs.

#include "chat/ChatThread.h"
#include "chatviews/ChatModelPicker.h"

#include "agent/core/AgentActivityNode.h"
#include "agent/core/AgentToolCall.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <functional>

class EmployeeTextChat;

namespace chatpage {
struct Suggestion {
    QString title;
    QString symbol;
    QString prompt;
};
// The four chips of the empty page, two per row.
const QList<Suggestion> &suggestions();
} // namespace chatpage

class ChatPageModel : public ChatThread {
    Q_OBJECT
public:
    static constexpr int kMaxStoredMessages = 5;

    struct Sources {
        // The send flow; none: a send is not taken.
        EmployeeTextChat *chat = nullptr;
        // The view model's conversation: read and handed back.
        std::function<QList<ChatMessage>()> history;
        std::function<void(const QList<ChatMessage> &)> setHistory;
        std::function<void()> clearHistory;
        ChatModelPicker::Fetch fetchModels;
    };

    explicit ChatPageModel(Sources sources, QObject *parent = nullptr);

    QList<ChatMessage> messages() const override { return m_messages; }
    bool isTyping() const { return m_typing; }
    bool agentModeEnabled() const { return m_agentMode; }
    void setAgentModeEnabled(bool on);
    ChatModelPicker &models() { return *m_models; }
    QList<AgentToolCall> toolCalls(const QUuid &replyId) const;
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

    // The send flow's steps on the page's thread.
    void setMessages(const QList<ChatMessage> &messages) override;
    void replyStarted(const QUuid &replyId, EmployeeStatus working) override;
    void replyEnded(const QUuid &replyId, bool failed) override;
    void refused() override;
    void toolCallsChanged(const QUuid &replyId) override;
    void agentEvent(const QUuid &replyId, const AgentEvent &event) override;
    bool failureFollowsText() const override { return true; }

Q_SIGNALS:
    void changed();

private:
    Sources m_sources;
    QPointer<EmployeeTextChat> m_chat;
    ChatModelPicker *m_models = nullptr;
    QList<ChatMessage> m_messages;
    bool m_typing = false;
    bool m_agentMode = true;
    // The replies of this conversation (a new one forgets their tool calls).
    QSet<QUuid> m_replies;
    QHash<QUuid, QList<AgentActivityNode>> m_agentNodes;
    QSet<QUuid> m_running;
};

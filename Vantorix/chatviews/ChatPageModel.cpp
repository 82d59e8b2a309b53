#include "chatviews/ChatPageModel.h"

#include "chatviews/AgentTree.h"

#include "chat/EmployeeTextChat.h"
#include "foundation/FileLog.h"

#include <QPointer>

namespace chatpage {

const QList<Suggestion> &suggestions()
{
    static const QList<Suggestion> chips{
        {QStringLiteral("Explain a concept"), QStringLiteral("lightbulb.fill"),
         QStringLiteral("Explain quantum computing in simple terms")},
        {QStringLiteral("Help me write"), QStringLiteral("doc.text.fill"),
         QStringLiteral("Help me write a professional email to my team about a project update")},
        {QStringLiteral("Brainstorm ideas"), QStringLiteral("brain.fill"),
         QStringLiteral("Brainstorm 5 creative marketing strategies for a tech startup")},
        {QStringLiteral("Debug code"), QStringLiteral("code.square.fill"),
         QStringLiteral("Help me debug this code and explain what's wrong")},
    };
    return chips;
}

} // namespace chatpage

ChatPageModel::ChatPageModel(Sources sources, QObject *parent)
    : ChatThread(parent), m_sources(std::move(sources)), m_chat(m_sources.chat),
      m_models(new ChatModelPicker(ChatModelPicker::Kind::Page, m_sources.fetchModels, this))
{
    setObjectName(QStringLiteral("the chat page"));
    connect(m_models, &ChatModelPicker::changed, this, &ChatPageModel::changed);
    if (m_chat) {
        m_models->setOnDeviceOffered(m_chat->onDeviceAvailable());
        connect(m_chat, &EmployeeTextChat::onDeviceAvailableChanged, this,
                [this] { m_models->setOnDeviceOffered(m_chat->onDeviceAvailable()); });
    }
}

void ChatPageModel::setAgentModeEnabled(bool on)
{
    if (m_agentMode == on)
        return;
    m_agentMode = on;
    Q_EMIT changed();
}

QList<AgentToolCall> ChatPageModel::toolCalls(const QUuid &replyId) const
{
    if (!m_chat || !m_replies.contains(replyId))
        return {};
    return m_chat->toolCalls(replyId);
}

void ChatPageModel::viewShown()
{
    if (m_sources.history)
        m_messages = m_sources.history();
    m_models->viewShown();
    Q_EMIT changed();
}

void ChatPageModel::historyPublished(const QList<ChatMessage> &history)
{
    // A reply still running keeps its message: the list follows the view
    // model only while none runs.
    if (m_typing || !m_running.isEmpty())
        return;
    m_messages = history;
    Q_EMIT changed();
}

QList<ChatMessage> ChatPageModel::handBackOf(const QList<ChatMessage> &messages)
{
    QList<ChatMessage> kept;
    for (const ChatMessage &m : messages)
        if (!m.content.trimmed().isEmpty())
            kept.append(m);
    return kept.mid(qMax<qsizetype>(0, kept.size() - kMaxStoredMessages));
}

void ChatPageModel::syncHistory()
{
    if (m_sources.setHistory)
        m_sources.setHistory(handBackOf(m_messages));
}

void ChatPageModel::setMessages(const QList<ChatMessage> &messages)
{
    // No 50-message cut: the page's list is handed back five at a time.
    m_messages = messages;
    Q_EMIT changed();
}

void ChatPageModel::replyStarted(const QUuid &replyId, EmployeeStatus)
{
    m_typing = false;
    m_replies.insert(replyId);
    m_running.insert(replyId);
    // The reply's message is still empty, so it is not among what goes back.
    syncHistory();
    Q_EMIT changed();
}

void ChatPageModel::replyEnded(const QUuid &replyId, bool failed)
{
    m_running.remove(replyId);
    verboseLog(QStringLiteral("[ChatPageView] Reply ended (%1 still running)").arg(m_running.size()));
    // Handing back drops empty replies: never while another reply of the page
    // still grows, and not after a failure.
    if (!failed && m_running.isEmpty())
        syncHistory();
    Q_EMIT changed();
}

void ChatPageModel::refused()
{
    m_typing = false;
    Q_EMIT changed();
}

void ChatPageModel::toolCallsChanged(const QUuid &)
{
    Q_EMIT changed();
}

void ChatPageModel::agentEvent(const QUuid &replyId, const AgentEvent &event)
{
    agenttree::apply(m_agentNodes[replyId], event);
    Q_EMIT changed();
}

bool ChatPageModel::send(const QString &text)
{
    if (text.trimmed().isEmpty() || !m_chat)
        return false;
    m_typing = true;
    const bool taken = m_chat->send(*this, text, EmployeeTextChat::Route{m_models->selected(), m_agentMode});
    m_typing = false;
    Q_EMIT changed();
    return taken;
}

void ChatPageModel::startNewConversation()
{
    m_messages.clear();
    m_replies.clear();
    m_agentNodes.clear();
    if (m_sources.clearHistory)
        m_sources.clearHistory();
    Q_EMIT changed();
}

#include "moc_ChatPageModel.cpp"

#include "chatviews/ChatPageModel.h"

#include "chatviews/AgentTree.h"

#include "agent/core/AgentTurnRunner.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"

#include <QPointer>

namespace chatpage {

const QList<Suggestion> &suggestions()
{
    static const QList<Suggestion> chips{
        {QStringLiteral("Explain a concept"), QStringLiteral("Explain quantum computing in simple terms")},
        {QStringLiteral("Help me write"),
         QStringLiteral("Help me write a professional email to my team about a project update")},
        {QStringLiteral("Brainstorm ideas"),
         QStringLiteral("Brainstorm 5 creative marketing strategies for a tech startup")},
        {QStringLiteral("Debug code"), QStringLiteral("Help me debug this code and explain what's wrong")},
    };
    return chips;
}

} // namespace chatpage

ChatPageModel::ChatPageModel(Sources sources, QObject *parent)
    : QObject(parent), m_sources(std::move(sources)),
      m_models(new ChatModelPicker(ChatModelPicker::Kind::Page, m_sources.fetchModels, this))
{
    connect(m_models, &ChatModelPicker::changed, this, &ChatPageModel::changed);
}

void ChatPageModel::setAgentModeEnabled(bool on)
{
    if (m_agentMode == on)
        return;
    m_agentMode = on;
    Q_EMIT changed();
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

QUuid ChatPageModel::appendAssistantMessage(const QString &text)
{
    const ChatMessage m(QStringLiteral("assistant"), text);
    m_messages.append(m);
    m_typing = false;
    Q_EMIT changed();
    return m.id;
}

void ChatPageModel::appendDelta(const QUuid &replyId, const QString &text)
{
    for (ChatMessage &m : m_messages) {
        if (m.id == replyId) {
            m.content += text;
            Q_EMIT changed();
            return;
        }
    }
}

void ChatPageModel::replyEnded(const QUuid &replyId)
{
    m_running.remove(replyId);
    verboseLog(QStringLiteral("[ChatPageView] Reply ended (%1 still running)").arg(m_running.size()));
    // Handing back drops empty replies: never while another reply of the page still grows.
    if (m_running.isEmpty())
        syncHistory();
}

void ChatPageModel::failInPlaceholder(const QUuid &replyId, const QString &text, bool appendWhenTextCame)
{
    m_running.remove(replyId);
    for (ChatMessage &m : m_messages) {
        if (m.id == replyId) {
            if (m.content.isEmpty()) {
                m.content = text;
                Q_EMIT changed();
            } else if (appendWhenTextCame) {
                appendAssistantMessage(text);
            }
            return;
        }
    }
    appendAssistantMessage(text);
}

bool ChatPageModel::send(const QString &text)
{
    const QString prompt = text.trimmed();
    if (prompt.isEmpty())
        return false;
    m_messages.append(ChatMessage(QStringLiteral("user"), prompt));
    m_typing = true;
    Q_EMIT changed();
    const QString model = m_models->selected();
    if (model == EmployeeTextChat::kOnDeviceModelId && m_sources.onDeviceReply) {
        syncHistory();
        const QList<ChatMessage> history = EmployeeTextChat::onDeviceHistoryOf(
            m_messages.mid(0, m_messages.size() - 1));
        const QUuid replyId = appendAssistantMessage(QString());
        m_running.insert(replyId);
        startDetached(runOnDevice(prompt, replyId, history), QStringLiteral("[ChatPageView] on-device answer"));
        return true;
    }
    if (!m_sources.isSignedIn || !m_sources.isSignedIn()) {
        appendAssistantMessage(QStringLiteral("Sign in to use chat."));
        return true;
    }
    syncHistory();
    if (m_agentMode) {
        startAgentReply(prompt);
        return true;
    }
    const QList<ChatMessage> history = m_messages.mid(qMax<qsizetype>(0, m_messages.size() - 5));
    const QUuid replyId = appendAssistantMessage(QString());
    m_running.insert(replyId);
    startDetached(runService(prompt, replyId, model, history), QStringLiteral("[ChatPageView] service answer"));
    return true;
}

void ChatPageModel::startAgentReply(const QString &prompt)
{
    const QUuid replyId = appendAssistantMessage(QString());
    m_toolCalls.insert(replyId, {});
    m_agentNodes.insert(replyId, {});
    m_running.insert(replyId);
    const QList<ChatMessage> history = EmployeeTextChat::agentHistoryOf(m_messages);
    verboseLog(QStringLiteral("[ChatPageView] Agent run (%1 messages before)").arg(history.size()));
    QPointer<ChatPageModel> self(this);
    AgentTurnHandlers h;
    h.onDelta = [self, replyId](const QString &t) {
        if (self)
            self->appendDelta(replyId, t);
    };
    h.onToolStart = [self, replyId](const AgentToolCall &call) {
        if (!self)
            return;
        self->m_toolCalls[replyId].append(call);
        Q_EMIT self->changed();
    };
    h.onToolStatus = [self, replyId](const QString &id, AgentToolCall::Status status,
                                     const std::optional<QString> &result) {
        if (!self || !self->m_toolCalls.contains(replyId))
            return;
        for (AgentToolCall &call : self->m_toolCalls[replyId]) {
            if (call.id == id) {
                call.status = status;
                call.result = result;
                Q_EMIT self->changed();
                return;
            }
        }
    };
    h.onAgentEvent = [self, replyId](const AgentEvent &event) {
        if (!self)
            return;
        agenttree::apply(self->m_agentNodes[replyId], event);
        Q_EMIT self->changed();
    };
    h.onDone = [self, replyId] {
        if (self)
            self->replyEnded(replyId);
    };
    h.onError = [self, replyId](const QString &message) {
        if (self)
            self->failInPlaceholder(replyId, QStringLiteral("Something went wrong: ") + message, false);
    };
    AgentTurnRunner *agent = m_sources.agent;
    if (!agent) {
        if (!m_noAgent)
            m_noAgent = std::make_unique<UnavailableAgentTurnRunner>();
        agent = m_noAgent.get();
    }
    agent->run(prompt, history, m_models->selected(), QString::fromLatin1(EmployeeTextChat::kAgentFramework),
               std::move(h));
}

QCoro::Task<> ChatPageModel::runOnDevice(QString prompt, QUuid replyId, QList<ChatMessage> history)
{
    QPointer<ChatPageModel> self(this);
    std::function<void(const QString &)> piece = [self, replyId](const QString &t) {
        if (self)
            self->appendDelta(replyId, t);
    };
    QCoro::Task<std::optional<QString>> answer = m_sources.onDeviceReply(
        std::move(prompt), std::move(history), EmployeeTextChat::kOnDeviceMaxTokens, std::move(piece));
    const std::optional<QString> failure = co_await std::move(answer);
    if (!self)
        co_return;
    if (failure)
        failInPlaceholder(replyId, QStringLiteral("Couldn't run the on-device model: ") + *failure, true);
    else
        replyEnded(replyId);
}

QCoro::Task<> ChatPageModel::runService(QString prompt, QUuid replyId, QString model, QList<ChatMessage> history)
{
    QPointer<ChatPageModel> self(this);
    std::optional<QString> failure = QStringLiteral("The chat service is not available.");
    if (m_sources.serviceReply) {
        std::function<void(const QString &)> piece = [self, replyId](const QString &t) {
            if (self)
                self->appendDelta(replyId, t);
        };
        QCoro::Task<std::optional<QString>> answer = m_sources.serviceReply(std::move(prompt), std::move(model),
                                                                            std::move(history), std::move(piece));
        failure = co_await std::move(answer);
    }
    if (!self)
        co_return;
    if (failure) {
        m_running.remove(replyId);
        appendAssistantMessage(QStringLiteral("Something went wrong: ") + *failure);
    } else {
        replyEnded(replyId);
    }
}

void ChatPageModel::startNewConversation()
{
    m_messages.clear();
    m_toolCalls.clear();
    m_agentNodes.clear();
    if (m_sources.clearHistory)
        m_sources.clearHistory();
    Q_EMIT changed();
}

#include "moc_ChatPageModel.cpp"

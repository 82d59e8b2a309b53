#include "chat/EmployeeTextChat.h"

#include "chat/EmployeeChatStore.h"
#include "chat/VoiceChatForm.h"

#include "agent/core/AgentTurnRunner.h"

#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"

#include <QJsonDocument>
#include <QPointer>
#include <QUuid>

namespace {

std::optional<AIEmployee> employeeNamed(const EmployeeChatStore &store, const QString &id)
{
    for (const AIEmployee &e : store.employees())
        if (e.id == id)
            return e;
    return std::nullopt;
}

} // namespace

// An employee's stored thread: its replies set the employee's status.
class EmployeeTextChat::EmployeeThread : public ChatThread {
public:
    EmployeeThread(EmployeeTextChat &chat, QString employeeId)
        : ChatThread(&chat), m_chat(chat), m_employeeId(std::move(employeeId))
    {
        setObjectName(m_employeeId);
    }
    QList<ChatMessage> messages() const override { return m_chat.m_store.messages(m_employeeId); }
    void setMessages(const QList<ChatMessage> &messages) override
    {
        m_chat.m_store.setMessages(messages, m_employeeId);
    }
    void appendToMessage(const QUuid &messageId, const QString &text) override
    {
        m_chat.m_store.appendToMessage(m_employeeId, messageId, text);
    }
    void replyStarted(const QUuid &, EmployeeStatus working) override
    {
        m_chat.m_failures.remove(m_employeeId);
        m_chat.m_store.setStatus(working, m_employeeId);
        Q_EMIT m_chat.stateChanged(m_employeeId);
    }
    void replyEnded(const QUuid &, bool failed) override
    {
        m_chat.m_store.setStatus(failed ? EmployeeStatus::Error : EmployeeStatus::Idle, m_employeeId);
        Q_EMIT m_chat.stateChanged(m_employeeId);
    }
    void refused() override
    {
        m_chat.m_failures.remove(m_employeeId);
        Q_EMIT m_chat.stateChanged(m_employeeId);
    }
    void toolCallsChanged(const QUuid &replyId) override { Q_EMIT m_chat.toolCallsChanged(m_employeeId, replyId); }

private:
    EmployeeTextChat &m_chat;
    QString m_employeeId;
};

const QString EmployeeTextChat::kOnDeviceModelId = QStringLiteral("local-gemma-4-e2b");

EmployeeTextChat::EmployeeTextChat(EmployeeChatStore &store, Sources sources, QObject *parent)
    : QObject(parent), m_store(store), m_sources(std::move(sources))
{
    // An answer awaited when an earlier run ended will not come: that
    // employee is not typing any more.
    QStringList stale;
    for (const AIEmployee &e : m_store.employees())
        if (e.status == EmployeeStatus::Typing)
            stale << e.id;
    for (const QString &id : stale)
        m_store.setStatus(EmployeeStatus::Idle, id);
}

EmployeeTextChat::~EmployeeTextChat() = default;

std::optional<QString> EmployeeTextChat::failure(const QString &employeeId) const
{
    const auto it = m_failures.constFind(employeeId);
    if (it == m_failures.constEnd())
        return std::nullopt;
    return *it;
}

QList<ChatMessage> EmployeeTextChat::historyOf(const QList<ChatMessage> &thread)
{
    QList<ChatMessage> history;
    qsizetype room = kMaxHistoryBytes;
    for (auto it = thread.crbegin(); it != thread.crend() && history.size() < kHistoryMessages && room > 0; ++it) {
        if (it->content.trimmed().isEmpty())
            continue;
        const QByteArray text = it->content.toUtf8();
        ChatMessage m = *it;
        if (text.size() > room)
            m.content = QString::fromUtf8(text.left(room)).chopped(1); // no half character at the cut
        room -= qMin(room, text.size());
        history.prepend(m);
    }
    return history;
}

QList<ChatMessage> EmployeeTextChat::onDeviceHistoryOf(const QList<ChatMessage> &threadBeforeMessage)
{
    QList<ChatMessage> history = threadBeforeMessage.mid(
        qMax<qsizetype>(0, threadBeforeMessage.size() - kOnDeviceHistoryMessages));
    for (ChatMessage &m : history)
        if (m.role != QLatin1String("assistant"))
            m.role = QStringLiteral("user");
    return history;
}

QString EmployeeTextChat::systemPromptFor(const QString &employeePrompt, const QString &customPrompt)
{
    if (!employeePrompt.trimmed().isEmpty())
        return employeePrompt;
    return voicechat::chatContext(customPrompt);
}

bool EmployeeTextChat::send(const QString &employeeId, const QString &text)
{
    const QString message = text.trimmed();
    if (message.isEmpty())
        return false;
    const std::optional<AIEmployee> employee = employeeNamed(m_store, employeeId);
    if (!employee)
        return false;
    const QString model = employee->defaultModel.isEmpty() ? m_sources.chat.defaultChatModel() : employee->defaultModel;
    if (model == kOnDeviceModelId && m_sources.onDeviceReply) {
        sendOnDevice(threadOf(employeeId), message);
        return true;
    }
    if (!m_sources.chat.isSignedIn()) {
        verboseLog(QStringLiteral("[EmployeeTextChat] ❌ User not authenticated, cannot send chat message"));
        m_failures.insert(employeeId, QStringLiteral("Please sign in to use chat"));
        Q_EMIT stateChanged(employeeId);
        return false;
    }
    return sendToService(employeeId, message, *employee, model);
}

EmployeeTextChat::EmployeeThread &EmployeeTextChat::threadOf(const QString &employeeId)
{
    EmployeeThread *&thread = m_threads[employeeId];
    if (!thread)
        thread = new EmployeeThread(*this, employeeId);
    return *thread;
}

void EmployeeTextChat::setOnDeviceAvailable(bool available)
{
    if (m_onDeviceAvailable == available)
        return;
    m_onDeviceAvailable = available;
    verboseLog(QStringLiteral("[EmployeeTextChat] On-device chat model %1")
                   .arg(available ? QStringLiteral("available") : QStringLiteral("not available (not downloaded)")));
    Q_EMIT onDeviceAvailableChanged();
}

bool EmployeeTextChat::send(const QString &employeeId, const QString &text, const Route &route)
{
    const QString message = text.trimmed();
    if (message.isEmpty())
        return false;
    const std::optional<AIEmployee> employee = employeeNamed(m_store, employeeId);
    if (!employee)
        return false;
    const bool signedIn = m_sources.chat.isSignedIn && m_sources.chat.isSignedIn();
    const bool serviceRoute = !route.floating && route.model != kOnDeviceModelId && signedIn
        && !(route.agentMode && m_sources.agent);
    if (serviceRoute && !m_sources.serviceStream) {
        // No streamed chat in this program: the service's whole answer.
        const QString model = route.model.isEmpty() ? m_sources.chat.defaultChatModel() : route.model;
        return sendToService(employeeId, message, *employee, model);
    }
    Route r = route;
    if (r.floating)
        r.model = employee->defaultModel;
    return send(threadOf(employeeId), message, r);
}

bool EmployeeTextChat::send(ChatThread &thread, const QString &text, const Route &route)
{
    const QString message = text.trimmed();
    if (message.isEmpty())
        return false;
    if (route.floating) {
        startAgentReply(thread, message, route.model, EmployeeStatus::Typing);
        return true;
    }
    if (route.model == kOnDeviceModelId && m_sources.onDeviceReply) {
        sendOnDevice(thread, message);
        return true;
    }
    if (!m_sources.chat.isSignedIn || !m_sources.chat.isSignedIn()) {
        // The message stays with the reply that says why nothing answers it.
        verboseLog(QStringLiteral("[EmployeeTextChat] ❌ User not authenticated, cannot send chat message"));
        QList<ChatMessage> messages = thread.messages();
        messages.append(ChatMessage(QStringLiteral("user"), message));
        messages.append(ChatMessage(QStringLiteral("assistant"), QStringLiteral("Sign in to use chat.")));
        thread.setMessages(messages);
        thread.refused();
        return true;
    }
    if (route.agentMode && m_sources.agent) {
        startAgentReply(thread, message, route.model, EmployeeStatus::Working);
        return true;
    }
    const QString model = route.model.isEmpty() && m_sources.chat.defaultChatModel ? m_sources.chat.defaultChatModel()
                                                                                   : route.model;
    startStreamedReply(thread, message, model);
    return true;
}

QList<ChatMessage> EmployeeTextChat::agentHistoryOf(const QList<ChatMessage> &threadWithReply)
{
    return threadWithReply.mid(0, qMax<qsizetype>(0, threadWithReply.size() - 2));
}

QUuid EmployeeTextChat::addReply(ChatThread &thread, const QString &message)
{
    QList<ChatMessage> messages = thread.messages();
    messages.append(ChatMessage(QStringLiteral("user"), message));
    const ChatMessage reply(QStringLiteral("assistant"), QString());
    messages.append(reply);
    thread.setMessages(messages);
    return reply.id;
}

void EmployeeTextChat::appendMessage(ChatThread &thread, const QString &role, const QString &text)
{
    QList<ChatMessage> messages = thread.messages();
    messages.append(ChatMessage(role, text));
    thread.setMessages(messages);
}

void EmployeeTextChat::failReply(ChatThread &thread, const QUuid &replyId, const QString &text, bool afterText)
{
    QList<ChatMessage> messages = thread.messages();
    for (ChatMessage &m : messages) {
        if (m.id != replyId)
            continue;
        if (m.content.isEmpty()) {
            m.content = text;
            thread.setMessages(messages);
        } else if (afterText) {
            appendMessage(thread, QStringLiteral("assistant"), text);
        }
        return;
    }
    appendMessage(thread, QStringLiteral("assistant"), text);
}

void EmployeeTextChat::sendOnDevice(ChatThread &thread, const QString &message)
{
    // Answered on this computer: no sign-in, no request.
    const QList<ChatMessage> history = onDeviceHistoryOf(thread.messages());
    const QUuid replyId = addReply(thread, message);
    thread.replyStarted(replyId, EmployeeStatus::Typing);
    startDetached(answerOnDevice(QPointer<ChatThread>(&thread), message, history, replyId),
                  QStringLiteral("[EmployeeTextChat] on-device answer"));
}

void EmployeeTextChat::startStreamedReply(ChatThread &thread, const QString &message, const QString &model)
{
    const QList<ChatMessage> before = thread.messages();
    QList<ChatMessage> history = before.mid(qMax<qsizetype>(0, before.size() + 1 - kHistoryMessages));
    history.append(ChatMessage(QStringLiteral("user"), message));
    const QUuid replyId = addReply(thread, message);
    thread.replyStarted(replyId, EmployeeStatus::Typing);
    startDetached(answerStreamed(QPointer<ChatThread>(&thread), message, model, history, replyId),
                  QStringLiteral("[EmployeeTextChat] streamed answer"));
}

void EmployeeTextChat::startAgentReply(ChatThread &thread, const QString &message, const QString &model,
                                       EmployeeStatus working)
{
    const QUuid replyId = addReply(thread, message);
    m_toolCalls.insert(replyId, {});
    thread.replyStarted(replyId, working);
    const QList<ChatMessage> history = agentHistoryOf(thread.messages());
    verboseLog(QStringLiteral("[EmployeeTextChat] 🤖 Agent run for %1 (%2 messages before)")
                   .arg(thread.objectName())
                   .arg(history.size()));

    QPointer<EmployeeTextChat> self(this);
    QPointer<ChatThread> to(&thread);
    AgentTurnHandlers h;
    h.onDelta = [to, replyId](const QString &text) {
        if (to)
            appendToReply(*to, replyId, text);
    };
    h.onToolStart = [self, to, replyId](const AgentToolCall &call) {
        if (!self)
            return;
        self->m_toolCalls[replyId].append(call);
        if (to)
            to->toolCallsChanged(replyId);
    };
    h.onToolStatus = [self, to, replyId](const QString &id, AgentToolCall::Status status,
                                         const std::optional<QString> &result) {
        if (!self)
            return;
        const auto calls = self->m_toolCalls.find(replyId);
        if (calls == self->m_toolCalls.end())
            return;
        for (AgentToolCall &call : *calls) {
            if (call.id == id) {
                call.status = status;
                call.result = result;
                if (to)
                    to->toolCallsChanged(replyId);
                return;
            }
        }
    };
    h.onAgentEvent = [to, replyId](const AgentEvent &event) {
        if (to)
            to->agentEvent(replyId, event);
    };
    h.onDone = [to, replyId] {
        if (to)
            to->replyEnded(replyId, false);
    };
    h.onError = [to, replyId](const QString &failure) {
        verboseLog(QStringLiteral("[EmployeeTextChat] ❌ Agent run failed: %1").arg(failure));
        if (!to)
            return;
        failReply(*to, replyId, QStringLiteral("Something went wrong: ") + failure, false);
        to->replyEnded(replyId, true);
    };
    AgentTurnRunner *agent = m_sources.agent;
    if (!agent) {
        if (!m_noAgent)
            m_noAgent = std::make_unique<UnavailableAgentTurnRunner>();
        agent = m_noAgent.get();
    }
    agent->run(message, history, model, QString::fromLatin1(kAgentFramework), std::move(h));
}

bool EmployeeTextChat::sendToService(const QString &employeeId, const QString &message, const AIEmployee &employee,
                                     const QString &model)
{
    m_failures.remove(employeeId);
    QList<ChatMessage> thread = m_store.messages(employeeId);
    thread.append(ChatMessage(QStringLiteral("user"), message));
    m_store.setMessages(thread, employeeId);

    QNetworkRequest request;
    try {
        request = m_sources.chat.authorizedRequest(QStringLiteral("/vantorix/chat"), QStringLiteral("POST"));
    } catch (const std::exception &error) {
        verboseLog(QStringLiteral("[EmployeeTextChat] ❌ Failed to prepare authenticated chat request: %1")
                       .arg(QString::fromUtf8(error.what())));
        fail(employeeId, QStringLiteral("Please sign in"));
        return true;
    }
    const QString requestId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    request.setRawHeader("X-Vantorix-Request-Id", requestId.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(60000);
    const QString prompt = systemPromptFor(employee.systemPrompt, m_sources.customPrompt());
    const QJsonObject body = TextChat::requestBody(message, m_sources.chat.deviceID(), requestId, prompt,
                                                   historyOf(thread), model, m_sources.enableFunctions());
    verboseLog(QStringLiteral("[EmployeeTextChat] 🤖 Sending a message to %1 (%2 messages of the thread)")
                   .arg(employeeId)
                   .arg(historyOf(thread).size()));
    m_waiting[employeeId] += 1;
    m_store.setStatus(EmployeeStatus::Typing, employeeId);
    Q_EMIT stateChanged(employeeId);
    startDetached(this->request(employeeId, request, QJsonDocument(body).toJson(QJsonDocument::Compact)),
                  QStringLiteral("[EmployeeTextChat] send"));
    return true;
}

QCoro::Task<> EmployeeTextChat::request(QString employeeId, QNetworkRequest request, QByteArray body)
{
    QPointer<EmployeeTextChat> self(this);
    const HTTPAnswerInput reply = co_await m_sources.chat.post(std::move(request), std::move(body));
    if (!self)
        co_return;
    if (int &count = m_waiting[employeeId]; --count <= 0)
        m_waiting.remove(employeeId);
    ChatTakeOutcome outcome = TextChat::classifyReply(reply);
    verboseLog(outcome.logLine.replace(QStringLiteral("[ContentViewModel]"), QStringLiteral("[EmployeeTextChat]")));
    if (!outcome.answered) {
        fail(employeeId, outcome.transcriptionText.value_or(outcome.statusLine));
        co_return;
    }
    QList<ChatMessage> thread = m_store.messages(employeeId);
    thread.append(ChatMessage(QStringLiteral("assistant"), outcome.answer));
    m_store.setMessages(thread, employeeId);
    if (m_waiting.value(employeeId) == 0)
        m_store.setStatus(EmployeeStatus::Idle, employeeId);
    Q_EMIT stateChanged(employeeId);
}

QCoro::Task<> EmployeeTextChat::answerOnDevice(QPointer<ChatThread> thread, QString prompt, QList<ChatMessage> history,
                                               QUuid replyId)
{
    QPointer<EmployeeTextChat> self(this);
    std::function<void(const QString &)> piece = [thread, replyId](const QString &text) {
        if (thread)
            appendToReply(*thread, replyId, text);
    };
    QCoro::Task<std::optional<QString>> answer = m_sources.onDeviceReply(std::move(prompt), std::move(history),
                                                                         kOnDeviceMaxTokens, std::move(piece));
    const std::optional<QString> failure = co_await std::move(answer);
    if (!self || !thread)
        co_return;
    if (failure)
        failReply(*thread, replyId, QStringLiteral("Couldn't run the on-device model: ") + *failure,
                  thread->failureFollowsText());
    thread->replyEnded(replyId, failure.has_value());
}

QCoro::Task<> EmployeeTextChat::answerStreamed(QPointer<ChatThread> thread, QString prompt, QString model,
                                               QList<ChatMessage> history, QUuid replyId)
{
    QPointer<EmployeeTextChat> self(this);
    std::optional<QString> failure = QStringLiteral("The chat service is not available.");
    if (m_sources.serviceStream) {
        std::function<void(const QString &)> piece = [thread, replyId](const QString &text) {
            if (thread)
                appendToReply(*thread, replyId, text);
        };
        QCoro::Task<std::optional<QString>> answer = m_sources.serviceStream(std::move(prompt), std::move(model),
                                                                             std::move(history), std::move(piece));
        failure = co_await std::move(answer);
    }
    if (!self || !thread)
        co_return;
    // The reply keeps what came; the failure is a message of its own after it.
    if (failure)
        appendMessage(*thread, QStringLiteral("assistant"), QStringLiteral("Something went wrong: ") + *failure);
    thread->replyEnded(replyId, failure.has_value());
}

void EmployeeTextChat::appendToReply(ChatThread &thread, const QUuid &replyId, const QString &text)
{
    thread.appendToMessage(replyId, text);
}

void EmployeeTextChat::fail(const QString &employeeId, const QString &text)
{
    m_failures.insert(employeeId, text);
    m_store.setStatus(EmployeeStatus::Error, employeeId);
    Q_EMIT stateChanged(employeeId);
}

#include "moc_EmployeeTextChat.cpp"

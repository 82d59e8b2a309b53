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
        sendOnDevice(employeeId, message);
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

bool EmployeeTextChat::send(const QString &employeeId, const QString &text, const Route &route)
{
    const QString message = text.trimmed();
    if (message.isEmpty())
        return false;
    const std::optional<AIEmployee> employee = employeeNamed(m_store, employeeId);
    if (!employee)
        return false;
    if (route.floating) {
        startAgentReply(employeeId, message, employee->defaultModel, EmployeeStatus::Typing);
        return true;
    }
    if (route.model == kOnDeviceModelId && m_sources.onDeviceReply) {
        sendOnDevice(employeeId, message);
        return true;
    }
    if (!m_sources.chat.isSignedIn()) {
        // The message stays with the reply that says why nothing answers it.
        verboseLog(QStringLiteral("[EmployeeTextChat] ❌ User not authenticated, cannot send chat message"));
        m_failures.remove(employeeId);
        QList<ChatMessage> thread = m_store.messages(employeeId);
        thread.append(ChatMessage(QStringLiteral("user"), message));
        thread.append(ChatMessage(QStringLiteral("assistant"), QStringLiteral("Sign in to use chat.")));
        m_store.setMessages(thread, employeeId);
        Q_EMIT stateChanged(employeeId);
        return true;
    }
    if (route.agentMode && m_sources.agent) {
        startAgentReply(employeeId, message, route.model, EmployeeStatus::Working);
        return true;
    }
    const QString model = route.model.isEmpty() ? m_sources.chat.defaultChatModel() : route.model;
    return sendToService(employeeId, message, *employee, model);
}

QList<ChatMessage> EmployeeTextChat::agentHistoryOf(const QList<ChatMessage> &threadWithReply)
{
    return threadWithReply.mid(0, qMax<qsizetype>(0, threadWithReply.size() - 2));
}

void EmployeeTextChat::sendOnDevice(const QString &employeeId, const QString &message)
{
    // Answered on this computer: no sign-in, no request.
    m_failures.remove(employeeId);
    QList<ChatMessage> thread = m_store.messages(employeeId);
    const QList<ChatMessage> history = onDeviceHistoryOf(thread);
    thread.append(ChatMessage(QStringLiteral("user"), message));
    const ChatMessage reply(QStringLiteral("assistant"), QString());
    thread.append(reply);
    m_store.setMessages(thread, employeeId);
    m_store.setStatus(EmployeeStatus::Typing, employeeId);
    Q_EMIT stateChanged(employeeId);
    startDetached(answerOnDevice(employeeId, message, history, reply.id),
                  QStringLiteral("[EmployeeTextChat] on-device answer"));
}

void EmployeeTextChat::startAgentReply(const QString &employeeId, const QString &message, const QString &model,
                                       EmployeeStatus working)
{
    m_failures.remove(employeeId);
    QList<ChatMessage> thread = m_store.messages(employeeId);
    thread.append(ChatMessage(QStringLiteral("user"), message));
    const ChatMessage reply(QStringLiteral("assistant"), QString());
    thread.append(reply);
    m_store.setMessages(thread, employeeId);
    const QUuid replyId = reply.id;
    m_toolCalls.insert(replyId, {});
    m_store.setStatus(working, employeeId);
    Q_EMIT stateChanged(employeeId);
    const QList<ChatMessage> history = agentHistoryOf(m_store.messages(employeeId));
    verboseLog(QStringLiteral("[EmployeeTextChat] 🤖 Agent run for %1 (%2 messages of the thread)")
                   .arg(employeeId)
                   .arg(history.size()));

    QPointer<EmployeeTextChat> self(this);
    AgentTurnHandlers h;
    h.onDelta = [self, employeeId, replyId](const QString &text) {
        if (self)
            self->appendToReply(employeeId, replyId, text);
    };
    h.onToolStart = [self, employeeId, replyId](const AgentToolCall &call) {
        if (!self)
            return;
        self->m_toolCalls[replyId].append(call);
        Q_EMIT self->toolCallsChanged(employeeId, replyId);
    };
    h.onToolStatus = [self, employeeId, replyId](const QString &id, AgentToolCall::Status status,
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
                Q_EMIT self->toolCallsChanged(employeeId, replyId);
                return;
            }
        }
    };
    // The employee chat shows no tree of sub-agents.
    h.onAgentEvent = [](const AgentEvent &) {};
    h.onDone = [self, employeeId] {
        if (!self)
            return;
        self->m_store.setStatus(EmployeeStatus::Idle, employeeId);
        Q_EMIT self->stateChanged(employeeId);
    };
    h.onError = [self, employeeId, replyId](const QString &failure) {
        if (!self)
            return;
        verboseLog(QStringLiteral("[EmployeeTextChat] ❌ Agent run failed: %1").arg(failure));
        self->setEmptyReplyText(employeeId, replyId, QStringLiteral("Something went wrong: ") + failure);
        self->m_store.setStatus(EmployeeStatus::Error, employeeId);
        Q_EMIT self->stateChanged(employeeId);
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

QCoro::Task<> EmployeeTextChat::answerOnDevice(QString employeeId, QString prompt, QList<ChatMessage> history,
                                               QUuid replyId)
{
    QPointer<EmployeeTextChat> self(this);
    std::function<void(const QString &)> piece = [self, employeeId, replyId](const QString &text) {
        if (self)
            self->appendToReply(employeeId, replyId, text);
    };
    QCoro::Task<std::optional<QString>> answer = m_sources.onDeviceReply(std::move(prompt), std::move(history),
                                                                         kOnDeviceMaxTokens, std::move(piece));
    const std::optional<QString> failure = co_await std::move(answer);
    if (!self)
        co_return;
    if (failure) {
        setEmptyReplyText(employeeId, replyId, QStringLiteral("Couldn't run the on-device model: ") + *failure);
        m_store.setStatus(EmployeeStatus::Error, employeeId);
    } else {
        m_store.setStatus(EmployeeStatus::Idle, employeeId);
    }
    Q_EMIT stateChanged(employeeId);
}

void EmployeeTextChat::appendToReply(const QString &employeeId, const QUuid &replyId, const QString &text)
{
    QList<ChatMessage> thread = m_store.messages(employeeId);
    for (ChatMessage &m : thread) {
        if (m.id == replyId) {
            m.content += text;
            m_store.setMessages(thread, employeeId);
            return;
        }
    }
}

void EmployeeTextChat::setEmptyReplyText(const QString &employeeId, const QUuid &replyId, const QString &text)
{
    QList<ChatMessage> thread = m_store.messages(employeeId);
    for (ChatMessage &m : thread) {
        if (m.id == replyId) {
            if (!m.content.isEmpty())
                return;
            m.content = text;
            m_store.setMessages(thread, employeeId);
            return;
        }
    }
}

void EmployeeTextChat::fail(const QString &employeeId, const QString &text)
{
    m_failures.insert(employeeId, text);
    m_store.setStatus(EmployeeStatus::Error, employeeId);
    Q_EMIT stateChanged(employeeId);
}

#include "moc_EmployeeTextChat.cpp"

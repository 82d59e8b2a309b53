#include "chat/EmployeeTextChat.h"

#include "chat/EmployeeChatStore.h"
#include "chat/VoiceChatForm.h"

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
    for (auto it = thread.crbegin(); it != thread.crend() && history.size() < kHistoryMessages; ++it) {
        if (it->content.trimmed().isEmpty())
            continue;
        history.prepend(*it);
    }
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
    if (!m_sources.chat.isSignedIn()) {
        verboseLog(QStringLiteral("[EmployeeTextChat] ❌ User not authenticated, cannot send chat message"));
        m_failures.insert(employeeId, QStringLiteral("Please sign in to use chat"));
        Q_EMIT stateChanged(employeeId);
        return false;
    }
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
    const QString prompt = systemPromptFor(employee->systemPrompt, m_sources.customPrompt());
    const QString model = employee->defaultModel.isEmpty() ? m_sources.chat.defaultChatModel() : employee->defaultModel;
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

void EmployeeTextChat::fail(const QString &employeeId, const QString &text)
{
    m_failures.insert(employeeId, text);
    m_store.setStatus(EmployeeStatus::Error, employeeId);
    Q_EMIT stateChanged(employeeId);
}

#include "moc_EmployeeTextChat.cpp"

#include "chatviews/EmployeeChatPageModel.h"

#include "chat/EmployeeChatStore.h"
#include "chat/EmployeeTextChat.h"

#include <algorithm>

namespace employeechat {

std::optional<QString> statusLabel(EmployeeStatus status)
{
    switch (status) {
    case EmployeeStatus::Idle:
        return std::nullopt;
    case EmployeeStatus::Typing:
        return QStringLiteral("Typing…");
    case EmployeeStatus::Listening:
        return QStringLiteral("Listening…");
    case EmployeeStatus::Working:
        return QStringLiteral("Working…");
    case EmployeeStatus::NeedsHuman:
        return QStringLiteral("Needs you");
    case EmployeeStatus::Error:
        return QStringLiteral("Error");
    }
    return std::nullopt;
}

QString composerPlaceholder(const QString &name)
{
    return QStringLiteral("Message %1…").arg(name);
}

bool isSendable(const QString &text)
{
    return !text.trimmed().isEmpty();
}

int composerHeight(int lines, int lineHeight)
{
    return std::clamp(lines, 1, 6) * lineHeight;
}

} // namespace employeechat

EmployeeChatPageModel::EmployeeChatPageModel(EmployeeChatStore &store, EmployeeTextChat &chat, QObject *parent)
    : QObject(parent), m_store(&store), m_chat(&chat)
{
    connect(&store, &EmployeeChatStore::employeesChanged, this, &EmployeeChatPageModel::changed);
    connect(&store, &EmployeeChatStore::threadsChanged, this, &EmployeeChatPageModel::changed);
    connect(&store, &EmployeeChatStore::selectedEmployeeIdChanged, this, &EmployeeChatPageModel::changed);
    connect(&chat, &EmployeeTextChat::stateChanged, this, &EmployeeChatPageModel::changed);
}

bool EmployeeChatPageModel::hasEmployees() const
{
    return m_store && !m_store->employees().isEmpty();
}

std::optional<AIEmployee> EmployeeChatPageModel::employee() const
{
    return m_store ? m_store->selectedEmployee() : std::nullopt;
}

void EmployeeChatPageModel::open(const EmployeeChatRequest &request)
{
    if (!m_store)
        return;
    const QList<AIEmployee> &employees = m_store->employees();
    const bool known = std::any_of(employees.begin(), employees.end(),
                                   [&request](const AIEmployee &e) { return e.id == request.employeeId; });
    if (known)
        m_store->setSelectedEmployeeId(request.employeeId);
}

bool EmployeeChatPageModel::isAwaitingAnswer() const
{
    const std::optional<AIEmployee> shown = employee();
    return shown && m_chat && m_chat->waiting(shown->id) > 0;
}

std::optional<QString> EmployeeChatPageModel::failure() const
{
    const std::optional<AIEmployee> shown = employee();
    return shown && m_chat ? m_chat->failure(shown->id) : std::nullopt;
}

bool EmployeeChatPageModel::canSend(const QString &text) const
{
    return employee().has_value() && employeechat::isSendable(text) && !isAwaitingAnswer();
}

bool EmployeeChatPageModel::send(const QString &text)
{
    const std::optional<AIEmployee> shown = employee();
    return shown && m_chat && m_chat->send(shown->id, text);
}

#include "moc_EmployeeChatPageModel.cpp"

#include "chatviews/EmployeeChatPageModel.h"

#include "desktop/EmployeeOrder.h"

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

bool isOwnMessage(const QString &role)
{
    return role == QLatin1String("user");
}

QList<SwitcherLine> switcherLines(const QList<AIEmployee> &employees, const std::optional<QString> &selectedId)
{
    const QList<AIEmployee> ordered = employeeorder::sortedForDisplay(employees);
    QList<SwitcherLine> lines;
    lines.reserve(ordered.size());
    for (const AIEmployee &e : ordered)
        lines.append({e, selectedId && *selectedId == e.id, e.id != ordered.last().id});
    return lines;
}

TextColours textColoursOn(const QColor &backdrop)
{
    const QColor b = backdrop.toRgb();
    // Dark: below the middle grey's relative lightness.
    const bool dark = 0.2126 * b.redF() + 0.7152 * b.greenF() + 0.0722 * b.blueF() < 0.5;
    const QColor primary = dark ? QColor(236, 237, 241) : QColor(28, 29, 34);
    auto towards = [&b](const QColor &from, double share) {
        return QColor::fromRgbF(float(from.redF() + (b.redF() - from.redF()) * share),
                                float(from.greenF() + (b.greenF() - from.greenF()) * share),
                                float(from.blueF() + (b.blueF() - from.blueF()) * share));
    };
    return {primary, towards(primary, 0.3)};
}

} // namespace employeechat

EmployeeChatPageModel::EmployeeChatPageModel(EmployeeChatStore &store, EmployeeTextChat &chat, QObject *parent,
                                             ChatModelPicker::Fetch fetchModels)
    : QObject(parent), m_store(&store),
      m_models(new ChatModelPicker(ChatModelPicker::Kind::Employee, std::move(fetchModels), this)), m_chat(&chat)
{
    if (const std::optional<AIEmployee> shown = employee())
        m_shownEmployeeId = shown->id;
    connect(&store, &EmployeeChatStore::employeesChanged, this, &EmployeeChatPageModel::followEmployee);
    connect(&store, &EmployeeChatStore::selectedEmployeeIdChanged, this, &EmployeeChatPageModel::followEmployee);
    connect(m_models, &ChatModelPicker::changed, this, &EmployeeChatPageModel::changed);
    connect(&chat, &EmployeeTextChat::toolCallsChanged, this, &EmployeeChatPageModel::changed);
    connect(&store, &EmployeeChatStore::employeesChanged, this, &EmployeeChatPageModel::changed);
    connect(&store, &EmployeeChatStore::threadsChanged, this, &EmployeeChatPageModel::changed);
    connect(&store, &EmployeeChatStore::selectedEmployeeIdChanged, this, &EmployeeChatPageModel::changed);
    connect(&chat, &EmployeeTextChat::stateChanged, this, &EmployeeChatPageModel::changed);
    connect(&store, &EmployeeChatStore::messageGrew, this, [this](const QString &employeeId, const QUuid &messageId) {
        if (employeeId == m_shownEmployeeId)
            Q_EMIT replyGrew(messageId);
    });
    // The on-device model is offered only while it can answer here.
    m_models->setOnDeviceOffered(chat.onDeviceAvailable());
    connect(&chat, &EmployeeTextChat::onDeviceAvailableChanged, this,
            [this] { m_models->setOnDeviceOffered(m_chat && m_chat->onDeviceAvailable()); });
}

void EmployeeChatPageModel::followEmployee()
{
    const std::optional<AIEmployee> shown = employee();
    const QString id = shown ? shown->id : QString();
    if (id == m_shownEmployeeId)
        return;
    m_shownEmployeeId = id;
    if (shown)
        m_models->employeeChanged(shown->defaultModel);
}

void EmployeeChatPageModel::viewShown()
{
    if (m_floating)
        return; // no picker
    const std::optional<AIEmployee> shown = employee();
    m_models->viewShown(shown ? shown->defaultModel : QString());
}

std::optional<ChatMessage> EmployeeChatPageModel::message(const QUuid &messageId) const
{
    if (!m_store || m_shownEmployeeId.isEmpty())
        return std::nullopt;
    return m_store->message(m_shownEmployeeId, messageId);
}

QList<AgentToolCall> EmployeeChatPageModel::toolCalls(const QUuid &replyId) const
{
    return m_chat ? m_chat->toolCalls(replyId) : QList<AgentToolCall>();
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
    if (!shown || !m_chat)
        return false;
    if (m_floating)
        return m_chat->send(shown->id, text, EmployeeTextChat::Route{shown->defaultModel, true, true});
    const QString model = m_models->selected().isEmpty() ? shown->defaultModel : m_models->selected();
    return m_chat->send(shown->id, text, EmployeeTextChat::Route{model, true});
}

#include "moc_EmployeeChatPageModel.cpp"

#include "chatviews/ChatModelPicker.h"

#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"

#include <QPointer>

ChatModelPicker::ChatModelPicker(Kind kind, Fetch fetch, QObject *parent)
    : QObject(parent), m_kind(kind), m_fetch(std::move(fetch))
{}

chatmodels::ModelList ChatModelPicker::shownModels() const
{
    if (m_onDeviceOffered)
        return m_choice.models;
    chatmodels::ModelList shown;
    for (const auto &entry : m_choice.models)
        if (entry.first != chatmodels::kOnDeviceModelId)
            shown.append(entry);
    return shown;
}

void ChatModelPicker::setSelected(const QString &code)
{
    if (m_choice.selected == code)
        return;
    m_choice.selected = code;
    Q_EMIT changed();
}

void ChatModelPicker::setOnDeviceOffered(bool offered)
{
    if (m_onDeviceOffered == offered)
        return;
    m_onDeviceOffered = offered;
    Q_EMIT changed();
}

void ChatModelPicker::apply(const chatmodels::ModelChoice &choice)
{
    if (choice == m_choice)
        return;
    m_choice = choice;
    Q_EMIT changed();
}

void ChatModelPicker::viewShown(const QString &employeeModel)
{
    if (m_kind == Kind::Page) {
        startDetached(fetch(), QStringLiteral("[ChatPageView] model list"));
        return;
    }
    chatmodels::ModelChoice choice = m_choice;
    choice.models = chatmodels::withOnDeviceModel(choice.models);
    const bool fetchNow = choice.selected.isEmpty();
    if (fetchNow)
        choice.selected = employeeModel;
    apply(choice);
    if (fetchNow)
        startDetached(fetch(), QStringLiteral("[EmployeeChatView] model list"));
}

void ChatModelPicker::employeeChanged(const QString &employeeModel)
{
    if (m_kind == Kind::Employee)
        setSelected(employeeModel);
}

QCoro::Task<> ChatModelPicker::fetch()
{
    QPointer<ChatModelPicker> self(this);
    const QString tag = m_kind == Kind::Page ? QStringLiteral("[ChatPageView]") : QStringLiteral("[EmployeeChatView]");
    FetchResult result;
    if (m_fetch) {
        QCoro::Task<FetchResult> request = m_fetch();
        result = co_await std::move(request);
    } else {
        result.error = QStringLiteral("no model list in this program");
    }
    if (!self)
        co_return;
    std::optional<QList<chatmodels::ModelEntry>> entries;
    if (result.body) {
        entries = chatmodels::decodeModels(*result.body);
        if (!entries)
            result.error = QStringLiteral("The data couldn't be read because it isn't in the correct format.");
    }
    if (!entries) {
        verboseLog(QStringLiteral("%1 Failed to fetch models: %2").arg(tag, result.error));
        apply(m_kind == Kind::Page ? chatmodels::pageAfterFailure(m_choice)
                                   : chatmodels::employeeAfterFailure(m_choice));
        co_return;
    }
    apply(m_kind == Kind::Page ? chatmodels::pageAfterSuccess(*entries)
                               : chatmodels::employeeAfterSuccess(m_choice.selected, *entries));
}

#include "moc_ChatModelPicker.cpp"

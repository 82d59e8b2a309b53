#include "chatviews/ChatHubRules.h"

#include "chatviews/ChatViewsSettings.h"
#include "desktop/EmployeeOrder.h"

#include <algorithm>

namespace chathub {

namespace {
// Unicode space separators and tabs; a line break is kept.
QString trimmedOfSpaces(const QString &text)
{
    const auto isSpace = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpace(text.at(start)))
        ++start;
    while (end > start && isSpace(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}
} // namespace

QList<AIEmployee> filteredEmployees(const QList<AIEmployee> &employees, const QString &searchText)
{
    QList<AIEmployee> ordered = employeeorder::sortedForDisplay(employees);
    if (trimmedOfSpaces(searchText).isEmpty())
        return ordered;
    const QString needle = searchText.toLower();
    QList<AIEmployee> out;
    for (const AIEmployee &e : ordered)
        if (e.name.toLower().contains(needle) || e.role.toLower().contains(needle))
            out.append(e);
    return out;
}

QString emptyListText(const QString &searchText)
{
    return searchText.isEmpty() ? QStringLiteral("No teammates yet") : QStringLiteral("No matches");
}

QList<VantorixWorkspace> workspaceOptions(const std::optional<VantorixContexts> &contexts)
{
    if (contexts && !contexts->workspaces.isEmpty())
        return contexts->workspaces;
    return {VantorixWorkspace{kPersonalWorkspace, QStringLiteral("Personal"), QStringLiteral("personal")}};
}

QString workspaceTitle(const std::optional<VantorixContexts> &contexts, const QString &selectedWorkspaceId)
{
    for (const VantorixWorkspace &w : workspaceOptions(contexts))
        if (w.id == selectedWorkspaceId)
            return w.name;
    return QStringLiteral("Personal");
}

QString companyTitle(const std::optional<VantorixContexts> &contexts, const QString &selectedCompanyId)
{
    if (selectedCompanyId == kAllCompanies)
        return QStringLiteral("All companies");
    if (contexts)
        for (const VantorixCompany &c : contexts->companies)
            if (c.id == selectedCompanyId)
                return c.name;
    return QStringLiteral("Company");
}

QString companyAfterLoad(const VantorixContexts &contexts, const QString &selectedCompanyId)
{
    return contexts.active_company_id.value_or(selectedCompanyId);
}

double draggedSidebarWidth(double startWidth, double dx)
{
    using namespace chatviewssettings;
    return std::clamp(startWidth + dx, kHubSidebarMin, kHubSidebarMax);
}

} // namespace chathub

namespace employeerow {

std::optional<QString> badgeText(qint64 unreadCount)
{
    if (unreadCount <= 0)
        return std::nullopt;
    return QString::number(std::min<qint64>(unreadCount, 99));
}

QString statusText(const AIEmployee &employee)
{
    switch (employee.status) {
    case EmployeeStatus::Idle:
        return employee.role;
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
    return employee.role;
}

bool showsActivity(EmployeeStatus status)
{
    return status == EmployeeStatus::Typing || status == EmployeeStatus::Listening || status == EmployeeStatus::Working;
}

} // namespace employeerow

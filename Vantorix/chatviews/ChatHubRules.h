#pragma once
// What the Chat Hub decides: which employees its list shows for the search
// text, the workspace and company pickers' titles over the loaded contexts,
// and the sidebar's width while its handle is dragged.

#include "api/ContextRecords.h"
#include "chat/AIEmployee.h"

#include <QList>
#include <QString>
#include <optional>

namespace chathub {

inline const QString kAllCompanies = QStringLiteral("all");
inline const QString kPersonalWorkspace = QStringLiteral("personal");

// The employees in display order; with a search text (trimmed of spaces and
// tabs at both ends, then matched whole and lower-cased), those whose name,
// else role, contains it.
QList<AIEmployee> filteredEmployees(const QList<AIEmployee> &employees, const QString &searchText);
// The list's empty state: "No teammates yet" without a search text, else "No matches".
QString emptyListText(const QString &searchText);

// The loaded workspaces, or the built-in "Personal" one when there are none.
QList<VantorixWorkspace> workspaceOptions(const std::optional<VantorixContexts> &contexts);
QString workspaceTitle(const std::optional<VantorixContexts> &contexts, const QString &selectedWorkspaceId);
QString companyTitle(const std::optional<VantorixContexts> &contexts, const QString &selectedCompanyId);
// The company selection after a load: the active company when the service names one.
QString companyAfterLoad(const VantorixContexts &contexts, const QString &selectedCompanyId);

// The sidebar's width for a drag of `dx` from `startWidth`, kept between 220 and 520.
double draggedSidebarWidth(double startWidth, double dx);

} // namespace chathub

namespace employeerow {
// The unread badge: none for 0, the count up to 99.
std::optional<QString> badgeText(qint64 unreadCount);
// The status line: the role while idle, else what the employee is doing.
QString statusText(const AIEmployee &employee);
// Typing, listening or working: the small activity indicator shows.
bool showsActivity(EmployeeStatus status);
} // namespace employeerow

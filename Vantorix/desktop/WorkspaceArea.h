#pragma once
// The sidebar's three areas, in the area picker's order.

#include <QList>
#include <QString>
#include <optional>

enum class WorkspaceArea { Transcribe, Agents, Workflows };

namespace workspacearea {

const QList<WorkspaceArea> &allCases();
QString rawValue(WorkspaceArea area);
std::optional<WorkspaceArea> fromRawValue(const QString &raw);
// The area one step up or down the picker's menu, wrapping at both ends.
WorkspaceArea moved(WorkspaceArea from, bool down);

} // namespace workspacearea

#include "desktop/WorkspaceArea.h"

namespace workspacearea {

const QList<WorkspaceArea> &allCases()
{
    static const QList<WorkspaceArea> all{WorkspaceArea::Transcribe, WorkspaceArea::Agents, WorkspaceArea::Workflows};
    return all;
}

QString rawValue(WorkspaceArea area)
{
    switch (area) {
    case WorkspaceArea::Transcribe:
        return QStringLiteral("Transcribe");
    case WorkspaceArea::Agents:
        return QStringLiteral("Agents");
    case WorkspaceArea::Workflows:
        return QStringLiteral("Workflows");
    }
    return {};
}

std::optional<WorkspaceArea> fromRawValue(const QString &raw)
{
    for (WorkspaceArea area : allCases()) {
        if (rawValue(area) == raw)
            return area;
    }
    return std::nullopt;
}

WorkspaceArea moved(WorkspaceArea from, bool down)
{
    const QList<WorkspaceArea> &all = allCases();
    const int count = int(all.size());
    const int at = int(all.indexOf(from));
    return all[(at + (down ? 1 : count - 1)) % count];
}

} // namespace workspacearea

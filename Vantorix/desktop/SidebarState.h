#pragma once
// The sidebar's own view state: the area whose list it shows and whether the
// More group is open. Both follow the selected page, whoever changed it; the
// More group closes only by its header.

#include "desktop/AppTab.h"
#include "desktop/WorkspaceArea.h"

#include <QList>

class SidebarState {
public:
    WorkspaceArea activeArea() const { return m_area; }
    bool showMoreTools() const { return m_more; }
    // The list shown: the active area while the area picker is on, else Transcribe.
    WorkspaceArea shownArea(bool workspaceSwitcher) const
    {
        return workspaceSwitcher ? m_area : WorkspaceArea::Transcribe;
    }

    // The sidebar comes (back) into the window, or a page was selected.
    void follow(AppTab selected, const QList<AppTab> &moreTabs);
    void toggleMore() { m_more = !m_more; }
    void setActiveArea(WorkspaceArea area) { m_area = area; }

private:
    WorkspaceArea m_area = WorkspaceArea::Transcribe;
    bool m_more = false;
};

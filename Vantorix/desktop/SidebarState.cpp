#include "desktop/SidebarState.h"

#include "desktop/SidebarRules.h"

void SidebarState::follow(AppTab selected, const QList<AppTab> &moreTabs)
{
    if (selected != AppTab::Settings)
        m_area = sidebarrules::areaFor(selected);
    if (moreTabs.contains(selected))
        m_more = true;
}

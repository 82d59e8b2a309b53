#include "desktop/views/DesktopPages.h"

DesktopPages &DesktopPages::add(AppTab tab, DesktopPage page)
{
    m_pages[tab] = std::move(page);
    return *this;
}

const DesktopPage *DesktopPages::find(AppTab tab) const
{
    const auto it = m_pages.find(tab);
    return it != m_pages.end() && it->second.make ? &it->second : nullptr;
}

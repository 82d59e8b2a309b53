#include "Holdwell/recentmedia/RecentMediaStackExpansion.h"

void RecentMediaStackExpansion::setRevealCount(int count)
{
    if (count == m_revealCount)
        return;
    m_revealCount = count;
    Q_EMIT revealCountChanged();
}

void RecentMediaStackExpansion::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    Q_EMIT isHiddenChanged();
}

#include "moc_RecentMediaStackExpansion.cpp"

#include "clipboard/RowHover.h"

RowHover::RowHover(Scheduler &scheduler, QObject *parent) : QObject(parent), m_scheduler(scheduler) {}

RowHover::~RowHover()
{
    m_scheduler.cancel(m_timer);
}

void RowHover::enter(int row)
{
    if (row == m_hovered)
        return;
    if (m_hovered >= 0)
        leave();
    if (row < 0)
        return;
    m_hovered = row;
    m_timer = m_scheduler.schedule(kRestMs, this, [this, row] {
        m_timer = 0;
        if (m_hovered != row)
            return;
        m_rested = row;
        Q_EMIT changed();
        Q_EMIT previewWanted(row);
    });
    Q_EMIT changed();
}

void RowHover::leave()
{
    if (m_hovered < 0)
        return;
    m_scheduler.cancel(m_timer);
    m_timer = 0;
    m_hovered = -1;
    m_rested = -1;
    Q_EMIT changed();
    Q_EMIT previewDismissed();
}

#include "moc_RowHover.cpp"

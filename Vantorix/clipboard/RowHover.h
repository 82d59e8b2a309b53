#pragma once
// The pointer resting on a row of the history panel: the row under the
// pointer, and half a second after it came there, its info line and a
// request for the preview window. Leaving the row before that shows neither
// and leaves no timer; leaving after it hides the preview. One row at a time.

#include "platform/Clock.h"

#include <QObject>

class RowHover : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kRestMs = 500;

    explicit RowHover(Scheduler &scheduler, QObject *parent = nullptr);
    ~RowHover() override;

    // The row under the pointer, -1 for none.
    int hoveredRow() const { return m_hovered; }
    // The row whose info line shows because the pointer rested on it, -1 for none.
    int restedRow() const { return m_rested; }
    bool isTimerPending() const { return m_timer != 0; }

    // The pointer came onto a row (a different one: the earlier is left first).
    void enter(int row);
    // The pointer left the row it was on.
    void leave();

Q_SIGNALS:
    void changed();
    void previewWanted(int row);
    void previewDismissed();

private:
    Scheduler &m_scheduler;
    Scheduler::TimerId m_timer = 0;
    int m_hovered = -1;
    int m_rested = -1;
};

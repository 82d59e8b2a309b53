#pragma once
// One day of recorded application use as an hour grid: the hours on the
// left, a block per period of use in the lane of its device, its label when
// it is tall enough, its times and label as a tooltip.

#include "analytics/core/TimeRecords.h"

#include <QWidget>

class DayTimeline : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHourHeight = 44;
    static constexpr int kHoursWidth = 40;
    static constexpr int kGap = 8;

    explicit DayTimeline(QWidget *parent = nullptr);
    void setBlocks(const QList<TimeDayResponse::Block> &blocks);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRectF blockArea(int i) const;

    QList<TimeDayResponse::Block> m_blocks;
};

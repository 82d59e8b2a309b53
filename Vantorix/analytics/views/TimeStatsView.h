#pragma once
// The time card's Stats view: minutes per application and day as stacked
// bars (one colour per name, with its legend), the strip of time per
// category and the applications with the most time.

#include "analytics/core/TimeRecords.h"

#include <QWidget>
#include <optional>

class TimeStatsView : public QWidget {
    Q_OBJECT
public:
    explicit TimeStatsView(QWidget *parent = nullptr);
    void setRange(const std::optional<TimeRangeResponse> &range);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {300, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<TimeRangeResponse> m_range;
};

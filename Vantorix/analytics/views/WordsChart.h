#pragma once
// The words-per-day chart of the analytics page: a bar per day on a scale of
// the best day's words, a label under every seventh day, the day under the
// pointer highlighted and named to the page.

#include "analytics/core/DailyProductivityPoint.h"

#include <QList>
#include <QWidget>

class WordsChart : public QWidget {
    Q_OBJECT
public:
    explicit WordsChart(QWidget *parent = nullptr);
    void setPoints(const QList<DailyProductivityPoint> &points);
    const QList<DailyProductivityPoint> &points() const { return m_points; }
    int hoveredDay() const { return m_hovered; }
    QSize sizeHint() const override { return {480, 150 + 20 + 22}; }

Q_SIGNALS:
    void hoveredDayChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QList<DailyProductivityPoint> m_points;
    int m_hovered = -1;
};

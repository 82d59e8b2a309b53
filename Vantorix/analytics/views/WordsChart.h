#pragma once
// The words-per-day chart of the analytics page: a bar per day on a scale of
// the best day's words, "Best" over the best day, the highlighted day in the
// full accent, a band behind the hovered and the marked day, labels under
// some days. The page decides which days those are; the chart reports the
// day under the pointer and clicks.

#include "analytics/core/DailyProductivityPoint.h"

#include <QList>
#include <QWidget>
#include <functional>

class WordsChart : public QWidget {
    Q_OBJECT
public:
    struct Marks {
        int best = -1;
        int marked = -1;
        int hovered = -1;
        int highlighted = -1;
        friend bool operator==(const Marks &, const Marks &) = default;
    };

    explicit WordsChart(QWidget *parent = nullptr);
    void setPoints(const QList<DailyProductivityPoint> &points);
    const QList<DailyProductivityPoint> &points() const { return m_points; }
    void setMarks(const Marks &marks);
    // The text under a labelled day.
    void setAxisLabel(std::function<QString(const DailyProductivityPoint &)> label) { m_axisLabel = std::move(label); }
    QSize sizeHint() const override;

Q_SIGNALS:
    // The day under the pointer (-1 when it left the chart).
    void hovered(int index);
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QList<DailyProductivityPoint> m_points;
    Marks m_marks;
    std::function<QString(const DailyProductivityPoint &)> m_axisLabel;
};

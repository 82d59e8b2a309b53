#pragma once
// The words-per-day chart of the analytics page: a bar per day on a scale of
// the best day's words, "Best" over the best day, the highlighted day in the
// full accent, a band behind the hovered and the marked day, labels under
// some days. The page decides which days those are; the chart reports the
// day under the pointer and clicks.

#include "analytics/core/DailyProductivityPoint.h"
#include "settings/components/views/DayBarsSource.h"

#include <QList>
#include <QLocale>
#include <QWidget>
#include <functional>

class WordsChart : public QWidget, public DayBarsSource {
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
    // What a screen reader names a day's bar by ("Monday, December 14").
    void setSpokenDay(std::function<QString(const DailyProductivityPoint &)> spoken)
    {
        m_spokenDay = std::move(spoken);
    }
    void setLocale(const QLocale &locale) { m_locale = locale; }
    // A day's bar as painted, in the chart's coordinates.
    QRectF barRect(int index) const;
    QSize sizeHint() const override;

    // Each day's bar for screen readers: its day, its words, "best day";
    // a press marks it as a click does.
    QAccessible::Role accessibleChartRole() const override { return QAccessible::Chart; }
    int accessibleBarCount() const override { return int(m_points.size()); }
    QRect accessibleBarRect(int index) const override { return barRect(index).toAlignedRect(); }
    QString accessibleBarName(int index) const override;
    QString accessibleBarValue(int index) const override;
    bool accessibleBarsPress() const override { return true; }
    void pressAccessibleBar(int index) override;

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
    std::function<QString(const DailyProductivityPoint &)> m_spokenDay;
    QLocale m_locale;
};

#pragma once
// The Home page's today card: today's time saved, its words and dictations,
// a bar per day of the week (a click opens Analytics on that day), the
// week's total and the "Analytics" link.

#include "settings/components/views/DayBarsSource.h"

#include <QWidget>

class TodayCardModel;
class QLabel;
class QPushButton;

class TodayCard : public QWidget, public DayBarsSource {
    Q_OBJECT
public:
    explicit TodayCard(TodayCardModel &model, QWidget *parent = nullptr);
    QLabel *summaryLabel() const { return m_summary; }
    QPushButton *analyticsLink() const { return m_link; }
    // The bars' rectangles as last painted, oldest first.
    QList<QRectF> barRects() const;

    // Each day's bar for screen readers: its weekday, its words and
    // "Opens Analytics on this day"; a press opens Analytics on it.
    int accessibleBarCount() const override;
    QRect accessibleBarRect(int index) const override;
    QString accessibleBarName(int index) const override;
    QString accessibleBarValue(int index) const override;
    QString accessibleBarHint(int index) const override;
    bool accessibleBarsPress() const override { return true; }
    void pressAccessibleBar(int index) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void refresh();
    QRectF barsArea() const;
    int columnAt(const QPointF &pos) const;

    TodayCardModel &m_model;
    QLabel *m_saved;
    QLabel *m_summary;
    QLabel *m_week;
    QPushButton *m_link;
    QWidget *m_bars;
};

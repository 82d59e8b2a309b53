#include "analytics/views/WordsChart.h"

#include "analytics/WordsChartGeometry.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr double kPlotHeight = 150;
constexpr double kTopRoom = 20;
constexpr double kAxisRoom = 22;
} // namespace

WordsChart::WordsChart(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setMinimumHeight(int(kPlotHeight + kTopRoom + kAxisRoom));
    setAccessibleName(QStringLiteral("Words a day"));
}

void WordsChart::setPoints(const QList<DailyProductivityPoint> &points)
{
    m_points = points;
    m_hovered = -1;
    update();
}

void WordsChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double baseline = kTopRoom + kPlotHeight;
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.drawLine(QPointF(0, baseline), QPointF(w, baseline));
    if (m_points.isEmpty())
        return;
    const qint64 top = wordschart::scaleTop(m_points);
    const double slot = w / m_points.size();
    const QColor accent(36, 115, 242);
    for (int i = 0; i < m_points.size(); ++i) {
        const double h = wordschart::barHeight(m_points.at(i).words, top, kPlotHeight);
        QColor c = accent;
        if (i != m_hovered && m_hovered >= 0)
            c.setAlphaF(0.55);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        const double barWidth = std::max(2.0, slot * 0.6);
        p.drawRoundedRect(QRectF(i * slot + (slot - barWidth) / 2, baseline - h, barWidth, h), 2, 2);
    }
    p.setPen(palette().color(QPalette::PlaceholderText));
    const QLocale locale;
    for (int i : wordschart::labelledDays(int(m_points.size()))) {
        const QString label = locale.toString(m_points.at(i).date.date(), QStringLiteral("MMM d"));
        p.drawText(QRectF(i * slot, baseline + 4, 80, kAxisRoom - 4), Qt::AlignLeft | Qt::AlignTop, label);
    }
}

void WordsChart::mouseMoveEvent(QMouseEvent *event)
{
    const int day = wordschart::dayAt(event->position().x(), width(), int(m_points.size()));
    if (day == m_hovered)
        return;
    m_hovered = day;
    update();
    Q_EMIT hoveredDayChanged(day);
}

void WordsChart::leaveEvent(QEvent *)
{
    if (m_hovered < 0)
        return;
    m_hovered = -1;
    update();
    Q_EMIT hoveredDayChanged(-1);
}

#include "moc_WordsChart.cpp"

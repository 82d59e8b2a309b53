#include "analytics/views/WordsChart.h"

#include "analytics/WordsChartGeometry.h"
#include "settings/components/views/DayBarsAccessible.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
constexpr double kPlotHeight = 150;
constexpr double kTopRoom = 20;
constexpr double kAxisRoom = 22;
constexpr double kLabelInset = 12;

QColor wordsChartAccent(const QPalette &palette)
{
    // The light and the dark form of the pages' accent.
    return palette.color(QPalette::Window).lightness() < 128 ? QColor::fromRgbF(0.357f, 0.608f, 1.0f)
                                                             : QColor::fromRgbF(0.14f, 0.45f, 0.95f);
}

QColor wordsChartFaded(QColor c, double opacity)
{
    c.setAlphaF(float(opacity));
    return c;
}
} // namespace

WordsChart::WordsChart(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setMinimumHeight(int(kPlotHeight + kTopRoom + kAxisRoom));
    DayBarsAccessible::installFactory();
    setAccessibleName(QStringLiteral("Words a day"));
}

QRectF WordsChart::barRect(int index) const
{
    const int n = int(m_points.size());
    if (index < 0 || index >= n)
        return {};
    const double slot = double(width()) / std::max(n, 1);
    const double barW = wordschart::barWidth(slot);
    const double h = wordschart::barHeight(m_points.at(index).words, wordschart::scaleTop(m_points), kPlotHeight);
    return QRectF((index + 0.5) * slot - barW / 2, kTopRoom + kPlotHeight - h, barW, h);
}

QString WordsChart::accessibleBarName(int index) const
{
    if (index < 0 || index >= m_points.size())
        return {};
    return m_spokenDay ? m_spokenDay(m_points.at(index)) : m_locale.toString(m_points.at(index).date.date());
}

QString WordsChart::accessibleBarValue(int index) const
{
    if (index < 0 || index >= m_points.size())
        return {};
    return wordschart::wordReadout(m_points.at(index).words, index == m_marks.best, m_locale);
}

void WordsChart::pressAccessibleBar(int index)
{
    if (index < 0 || index >= m_points.size())
        return;
    Q_EMIT hovered(index);
    Q_EMIT clicked();
}

QSize WordsChart::sizeHint() const
{
    return {480, int(kPlotHeight + kTopRoom + kAxisRoom)};
}

void WordsChart::setPoints(const QList<DailyProductivityPoint> &points)
{
    m_points = points;
    update();
    DayBarsAccessible::barsChanged(this);
}

void WordsChart::setMarks(const Marks &marks)
{
    if (marks == m_marks)
        return;
    m_marks = marks;
    update();
}

void WordsChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double baseline = kTopRoom + kPlotHeight;
    const QColor primary = palette().color(QPalette::WindowText);
    const QColor accent = wordsChartAccent(palette());
    p.setPen(Qt::NoPen);
    const int n = int(m_points.size());
    const double slot = w / std::max(n, 1);
    const double barW = wordschart::barWidth(slot);
    // The bands behind the hovered and the marked day.
    for (int i : {m_marks.hovered, m_marks.marked}) {
        if (i < 0 || i >= n)
            continue;
        const double bandW = std::min(barW + 16, slot);
        p.setBrush(wordsChartFaded(primary, 0.05));
        p.drawRoundedRect(QRectF((i + 0.5) * slot - bandW / 2, 0, bandW, kTopRoom + kPlotHeight), 4, 4);
    }
    const qint64 top = wordschart::scaleTop(m_points);
    for (int i = 0; i < n; ++i) {
        const qint64 words = m_points.at(i).words;
        const double h = wordschart::barHeight(words, top, kPlotHeight);
        QColor fill = i == m_marks.highlighted ? accent
            : words > 0                        ? wordsChartFaded(accent, 0.26)
                                               : wordsChartFaded(primary, 0.1);
        p.setBrush(fill);
        const double radius = std::min(barW / 2, 4.0);
        p.drawRoundedRect(QRectF((i + 0.5) * slot - barW / 2, baseline - h, barW, h), radius, radius);
    }
    p.setBrush(wordsChartFaded(primary, 0.08));
    p.drawRect(QRectF(0, baseline, w, 1));

    QFont small = font();
    small.setPointSizeF(8.5);
    if (m_marks.best >= 0 && m_marks.best < n && m_points.at(m_marks.best).words >= 1) {
        QFont bold = small;
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(accent);
        const double h = wordschart::barHeight(m_points.at(m_marks.best).words, top, kPlotHeight);
        // Kept half its own width inside the chart (at least the inset), so no letter is cut.
        const double half = QFontMetricsF(bold).horizontalAdvance(QStringLiteral("Best")) / 2 + 1;
        const double x = wordschart::labelCentre((m_marks.best + 0.5) * slot, std::max(kLabelInset, half), w);
        const double y = baseline - h - 9;
        p.drawText(QRectF(x - 40, y - 8, 80, 16), Qt::AlignCenter, QStringLiteral("Best"));
    }
    p.setFont(small);
    p.setPen(palette().color(QPalette::PlaceholderText));
    for (int i : wordschart::labelledDays(n)) {
        const QString label = m_axisLabel ? m_axisLabel(m_points.at(i)) : QString();
        // The first and last labels ("Nov 20") stay whole at the chart's edges.
        const double half = QFontMetricsF(small).horizontalAdvance(label) / 2 + 1;
        const double x = wordschart::labelCentre((i + 0.5) * slot, std::max(kLabelInset, half), w);
        p.drawText(QRectF(x - 50, baseline + 13 - 8, 100, 16), Qt::AlignCenter, label);
    }
}

void WordsChart::mouseMoveEvent(QMouseEvent *event)
{
    const int day = wordschart::dayAt(std::clamp(event->position().x(), 0.0, double(width())), width(),
                                      int(m_points.size()));
    if (day != m_marks.hovered)
        Q_EMIT hovered(day);
}

void WordsChart::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    mouseMoveEvent(event); // the clicked day is the one under the pointer
    Q_EMIT clicked();
}

void WordsChart::leaveEvent(QEvent *)
{
    Q_EMIT hovered(-1);
}

#include "moc_WordsChart.cpp"

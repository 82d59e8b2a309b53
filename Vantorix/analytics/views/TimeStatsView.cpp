#include "analytics/views/TimeStatsView.h"

#include "analytics/TimeCardFormat.h"
#include "analytics/TimeStats.h"

#include <QMap>
#include <QPainter>

namespace {
constexpr double kStatsChartHeight = 200;
constexpr double kStatsLegendHeight = 18;
constexpr double kStatsSpacing = 18;
constexpr double kStatsRowHeight = 20;

QColor statsSeriesColor(int i)
{
    static const QList<QColor> kSeries{QColor(36, 115, 242), QColor(52, 168, 83), QColor(242, 140, 40),
                                       QColor(171, 71, 188), QColor(0, 150, 136), QColor(234, 67, 53),
                                       QColor(120, 120, 128)};
    return kSeries.at(i % kSeries.size());
}
} // namespace

TimeStatsView::TimeStatsView(QWidget *parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("App time"));
}

void TimeStatsView::setRange(const std::optional<TimeRangeResponse> &range)
{
    m_range = range;
    updateGeometry();
    update();
}

QSize TimeStatsView::sizeHint() const
{
    const bool bars = !timestats::appBars(m_range).isEmpty();
    double h = bars ? kStatsChartHeight + kStatsLegendHeight : 20;
    if (m_range && !m_range->categories.isEmpty())
        h += kStatsSpacing + 10 + 8 + kStatsLegendHeight;
    if (m_range && !m_range->apps.isEmpty())
        h += kStatsSpacing + timestats::appRows(*m_range).size() * kStatsRowHeight;
    return {480, int(h)};
}

void TimeStatsView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    QFont small = font();
    small.setPointSizeF(8.5);
    p.setFont(small);
    double y = 0;

    const QList<timestats::AppBar> bars = timestats::appBars(m_range);
    if (bars.isEmpty()) {
        p.setPen(secondary);
        p.drawText(QRectF(0, 0, w, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("No app time in these days yet."));
        y = 20;
    } else {
        // One colour per name, in the order the names first appear.
        QMap<QString, int> colorOf;
        QStringList names;
        QList<QDate> days;
        QMap<QDate, double> dayTotal;
        for (const timestats::AppBar &bar : bars) {
            if (!colorOf.contains(bar.app)) {
                colorOf.insert(bar.app, int(names.size()));
                names << bar.app;
            }
            if (!days.contains(bar.date))
                days << bar.date;
            dayTotal[bar.date] += bar.minutes;
        }
        double most = 1;
        for (double m : dayTotal)
            most = std::max(most, m);
        const double axis = 44;
        const double plotTop = 14;
        const double plotBottom = kStatsChartHeight - 18;
        const double plotW = w - axis;
        p.setPen(secondary);
        p.drawText(QRectF(0, 0, axis, 14), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Minutes"));
        p.drawText(QRectF(0, plotTop, axis - 6, 14), Qt::AlignRight | Qt::AlignTop, QString::number(qRound(most)));
        p.drawText(QRectF(0, plotBottom - 14, axis - 6, 14), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("0"));
        const double slot = plotW / std::max<qsizetype>(1, days.size());
        const double barW = std::clamp(slot * 0.62, 2.0, 40.0);
        QMap<QDate, double> stacked;
        p.setPen(Qt::NoPen);
        for (const timestats::AppBar &bar : bars) {
            const int i = int(days.indexOf(bar.date));
            const double h = bar.minutes / most * (plotBottom - plotTop);
            const double base = plotBottom - stacked.value(bar.date);
            p.setBrush(statsSeriesColor(colorOf.value(bar.app)));
            p.drawRect(QRectF(axis + (i + 0.5) * slot - barW / 2, base - h, barW, h));
            stacked[bar.date] += h;
        }
        p.setPen(secondary);
        const int step = std::max(1, int(days.size() / 7));
        for (int i = 0; i < days.size(); i += step)
            p.drawText(QRectF(axis + (i + 0.5) * slot - 30, plotBottom + 2, 60, 16), Qt::AlignCenter,
                       QLocale().toString(days.at(i), QStringLiteral("MMM d")));
        y = kStatsChartHeight;
        double x = 0;
        for (const QString &name : names) {
            p.setPen(Qt::NoPen);
            p.setBrush(statsSeriesColor(colorOf.value(name)));
            p.drawEllipse(QRectF(x, y + 5, 7, 7));
            p.setPen(secondary);
            const double tw = p.fontMetrics().horizontalAdvance(name);
            p.drawText(QRectF(x + 11, y, tw + 2, kStatsLegendHeight), Qt::AlignLeft | Qt::AlignVCenter, name);
            x += 11 + tw + 12;
        }
        y += kStatsLegendHeight;
    }
    if (!m_range)
        return;

    if (!m_range->categories.isEmpty()) {
        y += kStatsSpacing;
        double x = 0;
        const QList<timestats::Share> strip = timestats::categoryStrip(m_range->categories);
        p.setPen(Qt::NoPen);
        for (const timestats::Share &s : strip) {
            const double segment = std::max(2.0, w * s.fraction - 2);
            p.setBrush(timecard::categoryColor(s.name).value_or(secondary));
            p.drawRoundedRect(QRectF(x, y, segment, 10), 3, 3);
            x += segment + 2;
        }
        y += 10 + 8;
        x = 0;
        for (const timestats::Share &s : strip) {
            const QString text = timecard::categoryTitle(s.name) + QLatin1Char(' ')
                + timecard::formatTimeDuration(s.seconds);
            p.setPen(Qt::NoPen);
            p.setBrush(timecard::categoryColor(s.name).value_or(secondary));
            p.drawEllipse(QRectF(x, y + 5, 7, 7));
            p.setPen(secondary);
            const double tw = p.fontMetrics().horizontalAdvance(text);
            p.drawText(QRectF(x + 11, y, tw + 2, kStatsLegendHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
            x += 11 + tw + 12;
        }
        y += kStatsLegendHeight;
    }

    if (!m_range->apps.isEmpty()) {
        y += kStatsSpacing;
        QFont row = font();
        row.setPointSizeF(9);
        for (const timestats::Share &s : timestats::appRows(*m_range)) {
            p.setFont(row);
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(QRectF(0, y, 160, kStatsRowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(s.name, Qt::ElideRight, 160));
            const double areaW = std::max(0.0, w - 160 - 10 - 10 - 70);
            QColor blue = QColor::fromRgbF(0.14f, 0.45f, 0.95f);
            blue.setAlphaF(0.55f);
            p.setPen(Qt::NoPen);
            p.setBrush(blue);
            p.drawRoundedRect(QRectF(170, y + (kStatsRowHeight - 8) / 2, std::max(2.0, areaW * s.fraction), 8), 3, 3);
            p.setPen(secondary);
            p.drawText(QRectF(w - 70, y, 70, kStatsRowHeight), Qt::AlignRight | Qt::AlignVCenter,
                       timecard::formatTimeDuration(s.seconds));
            y += kStatsRowHeight;
        }
    }
}

#include "moc_TimeStatsView.cpp"

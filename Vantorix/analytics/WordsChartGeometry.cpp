#include "analytics/WordsChartGeometry.h"

#include <algorithm>
#include <cmath>

namespace wordschart {

qint64 scaleTop(const QList<DailyProductivityPoint> &points)
{
    qint64 top = 0;
    for (const DailyProductivityPoint &p : points)
        top = std::max(top, p.words);
    return top < 2 ? 1 : top;
}

double barHeight(qint64 words, qint64 top, double plotHeight)
{
    if (words <= 0)
        return 2.0;
    if (top <= 0)
        return plotHeight;
    return std::max(3.0, plotHeight * double(words) / double(top));
}

double barWidth(double slotWidth)
{
    return std::clamp(slotWidth * 0.62, 2.0, 40.0);
}

int dayAt(double x, double width, int count)
{
    if (count <= 0 || width <= 0 || x < 0 || x > width)
        return -1;
    return std::clamp(int(x / (width / count)), 0, count - 1);
}

QList<int> labelledDays(int count)
{
    QList<int> days;
    if (count <= 0)
        return days;
    const int step = count < 8 ? 1 : (count <= 31 ? 7 : 14);
    for (int i = ((count - 1) % step) / 2; i < count; i += step)
        days << i;
    return days;
}

double labelCentre(double dayCentre, double inset, double width)
{
    if (2 * inset >= width)
        return dayCentre;
    return std::clamp(dayCentre, inset, width - inset);
}

int bestDay(const QList<DailyProductivityPoint> &points)
{
    int best = -1;
    for (int i = 0; i < points.size(); ++i)
        if (points.at(i).words >= 1 && (best < 0 || points.at(i).words > points.at(best).words))
            best = i;
    return best;
}

QString wordReadout(qint64 words, bool best, const QLocale &locale)
{
    QString text = locale.toString(words) + (words == 1 ? QStringLiteral(" word") : QStringLiteral(" words"));
    if (best)
        text += QStringLiteral(", best day");
    return text;
}

} // namespace wordschart

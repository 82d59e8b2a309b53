#include "analytics/WordsChartGeometry.h"

#include <cmath>

namespace wordschart {

qint64 scaleTop(const QList<DailyProductivityPoint> &points)
{
    qint64 top = 1;
    for (const DailyProductivityPoint &p : points)
        top = std::max(top, p.words);
    return top;
}

double barHeight(qint64 words, qint64 top, double plotHeight)
{
    constexpr double kStub = 2.0;
    if (top <= 0 || words <= 0)
        return kStub;
    return std::max(kStub, plotHeight * double(words) / double(top));
}

int dayAt(double x, double width, int count)
{
    if (count <= 0 || width <= 0 || x < 0 || x > width)
        return -1;
    return std::min(count - 1, int(std::floor(x / (width / count))));
}

QList<int> labelledDays(int count)
{
    QList<int> days;
    if (count <= 0)
        return days;
    const int step = count <= 7 ? 1 : int(std::ceil(count / 5.0));
    for (int i = 0; i < count; i += step)
        days << i;
    return days;
}

} // namespace wordschart

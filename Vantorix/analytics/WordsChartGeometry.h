#pragma once
// The geometry of the words-per-day chart: the scale, which day lies under
// the pointer, which days carry a label, how tall a bar is.

#include "analytics/core/DailyProductivityPoint.h"

#include <QList>

namespace wordschart {

// The top of the scale: the most words of a day, at least 1.
qint64 scaleTop(const QList<DailyProductivityPoint> &points);
// The bar's height in a plot of `plotHeight`: at least a 2-point stub.
double barHeight(qint64 words, qint64 top, double plotHeight);
// The day under the pointer at x of a chart `width` wide (the right edge
// is the last day's); -1 without days or outside the chart.
int dayAt(double x, double width, int count);
// The days that carry a label on the axis: every seventh of a month's range
// (1, 8, 15, 22, 29 of 31), every day of a short range.
QList<int> labelledDays(int count);

} // namespace wordschart

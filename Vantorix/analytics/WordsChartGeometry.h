#pragma once
// The geometry of the words-per-day chart: the scale, which day lies under
// the pointer, which days carry a label, how tall and wide a bar is, where a
// label near an edge is drawn.

#include "analytics/core/DailyProductivityPoint.h"

#include <QList>
#include <QLocale>
#include <QString>

namespace wordschart {

// The top of the scale: the most words of a day; 1 below 2 words or without days.
qint64 scaleTop(const QList<DailyProductivityPoint> &points);
// The bar's height in a plot of `plotHeight`: a 2-point stub without words,
// at least 3 points with any.
double barHeight(qint64 words, qint64 top, double plotHeight);
// The bar's width in a slot: 62 % of it, from 2 to 40 points.
double barWidth(double slotWidth);
// The day under the pointer at x of a chart `width` wide (the right edge
// is the last day's); -1 without days or outside the chart.
int dayAt(double x, double width, int count);
// The days that carry a label on the axis: every day of a week, every
// seventh up to 31 days, every fourteenth beyond, centred in the range
// (1, 8, 15, 22, 29 of 31).
QList<int> labelledDays(int count);
// A label's centre: the day's centre kept `inset` away from both edges
// (unclamped when the chart is narrower than two insets).
double labelCentre(double dayCentre, double inset, double width);
// The day with the most words (the first of equals); -1 when no day has any.
int bestDay(const QList<DailyProductivityPoint> &points);
// What a screen reader says of a day's bar: its words in the locale's
// integer form, "word" or "words", and ", best day" on the best one
// ("1,250 words, best day").
QString wordReadout(qint64 words, bool best, const QLocale &locale);

} // namespace wordschart

#pragma once
// The texts of the analytics page and its figures: time saved, a day's
// summary, the share of an application's words, the load error.

#include "analytics/core/DailyProductivityPoint.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <exception>
#include <optional>

namespace analyticsformat {

// "1h 2m", "2m 05s", "42s"; NaN, negative or infinite seconds read "0s", and
// seconds beyond a century are clamped.
QString formatTimeSaved(double seconds);
// "Nothing dictated", or "1 word · 2s saved".
QString pointSummary(const DailyProductivityPoint &point, const QLocale &locale);
// "34%", "<1%" under half a percent, "0%" without words.
QString shareText(qint64 words, qint64 total, const QLocale &locale);
// Words over every day, rounded halves away from zero (0 without days).
qint64 averageWordsPerDay(const QList<DailyProductivityPoint> &points);
// The average as the words card shows it: "12 a day", "1,204 a day"; "<1 a
// day" when some words were dictated but fewer than half a word a day.
QString averageText(const QList<DailyProductivityPoint> &points, const QLocale &locale);
// The text a failed load shows.
QString loadErrorMessage(const std::exception_ptr &error);
// "You type 62 wpm" / "Estimated at 40 wpm".
QString typingSpeedCaption(std::optional<qint64> savedWPM, const QLocale &locale);

} // namespace analyticsformat

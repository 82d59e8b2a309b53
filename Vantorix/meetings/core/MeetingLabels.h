#pragma once
// The day-and-time, length and elapsed-time labels the meetings views share.
// The words ("Today", "h", "min" …) are fixed English; the date and time
// parts follow the locale, its calendar and the time zone given.

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace meetinglabels {

// "Today 14:05", "Tomorrow …", "Yesterday …", else the locale's "EEE d MMM"
// (same year as now) or "d MMM yyyy" pattern, a space and the short time;
// "" without a date.
QString formatMeetingDate(const std::optional<QDateTime> &at, const QDateTime &now, const QLocale &locale = QLocale(),
                          const QTimeZone &zone = QTimeZone::systemTimeZone());
// Whole minutes ("1 min", "59 min", "1 h 00 min"); none below one second.
std::optional<QString> formatMeetingDuration(const std::optional<qint64> &seconds);
// "mm:ss" below an hour, else "h:mm:ss"; negative counts as 0, and a value
// that is not a finite number within range is clamped.
QString formatCallDuration(double seconds);

} // namespace meetinglabels

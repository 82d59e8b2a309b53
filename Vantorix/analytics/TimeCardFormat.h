#pragma once
// The texts and colours the time card's views share: a duration ("1h 05m"),
// a category's title and its colour.

#include <QColor>
#include <QString>
#include <optional>

namespace timecard {

// "0m" below a second, "<1m" under a minute, "59m", "1h 00m".
QString formatTimeDuration(qint64 seconds);
// "focus" → "Focus"; an unknown key with each word capitalised.
QString categoryTitle(const QString &key);
// The colour of a category key (exact); none for an absent or unknown key,
// which is drawn in the secondary text colour at half opacity.
std::optional<QColor> categoryColor(const std::optional<QString> &key);

} // namespace timecard

#pragma once
// The time card's Stats view, derived from the range on every drawing: the
// stacked bars of minutes per application and day (the six first
// applications of the range by name, the rest of a day as "Other"), the
// category strip and the application rows.

#include "analytics/core/TimeRecords.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace timestats {

struct AppBar {
    QDate date;
    QString app; // "Other" for the day's remainder
    double minutes = 0;
    friend bool operator==(const AppBar &, const AppBar &) = default;
};

struct Share {
    QString name;
    qint64 seconds = 0;
    double fraction = 0; // of the total the view divides by
    friend bool operator==(const Share &, const Share &) = default;
};

constexpr int kTopApps = 6;
constexpr int kAppRows = 12;

// Day by day, within a day in the order of its applications, "Other" last;
// a day whose string is no day gives no bars.
QList<AppBar> appBars(const std::optional<TimeRangeResponse> &range);
// The categories of the strip in their fixed order, those above 0 seconds,
// each a share of every category's seconds (at least 1).
QList<Share> categoryStrip(const CategorySeconds &categories);
// The first twelve applications, each a share of the range's active seconds (at least 1).
QList<Share> appRows(const TimeRangeResponse &range);

} // namespace timestats

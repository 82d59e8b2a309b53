#include "analytics/TimeStats.h"

#include <QStringList>

#include <algorithm>

namespace timestats {

QList<AppBar> appBars(const std::optional<TimeRangeResponse> &range)
{
    QList<AppBar> bars;
    if (!range)
        return bars;
    QStringList top;
    for (int i = 0; i < std::min<qsizetype>(kTopApps, range->apps.size()); ++i)
        top << range->apps.at(i).app;
    for (const TimeRangeResponse::Day &day : range->days) {
        const QDate date = QDate::fromString(day.day, QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid())
            continue;
        qint64 rest = 0;
        for (const TimeRangeResponse::AppTotal &app : day.apps) {
            if (top.contains(app.app))
                bars << AppBar{date, app.app, double(app.seconds) / 60.0};
            else
                rest += app.seconds;
        }
        if (rest > 0)
            bars << AppBar{date, QStringLiteral("Other"), double(rest) / 60.0};
    }
    return bars;
}

QList<Share> categoryStrip(const CategorySeconds &categories)
{
    qint64 total = 0;
    for (qint64 seconds : categories)
        total += seconds;
    total = std::max<qint64>(total, 1);
    static const char *const kOrder[] = {"focus", "communication", "meetings",   "learning",
                                         "admin", "break",         "distraction"};
    QList<Share> shares;
    for (const char *key : kOrder) {
        const auto it = categories.constFind(QLatin1String(key));
        if (it != categories.constEnd() && *it > 0)
            shares << Share{it.key(), *it, double(*it) / double(total)};
    }
    return shares;
}

QList<Share> appRows(const TimeRangeResponse &range)
{
    const qint64 total = std::max<qint64>(range.active_seconds, 1);
    QList<Share> rows;
    for (int i = 0; i < std::min<qsizetype>(kAppRows, range.apps.size()); ++i)
        rows << Share{range.apps.at(i).app, range.apps.at(i).seconds, double(range.apps.at(i).seconds) / double(total)};
    return rows;
}

} // namespace timestats

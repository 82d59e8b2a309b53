#include "analytics/AnalyticsFormat.h"

#include "api/APIError.h"

#include <algorithm>
#include <cmath>

namespace analyticsformat {

QString formatTimeSaved(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return QStringLiteral("0s");
    // A century bounds what an integer holds here.
    constexpr double kLargest = 100.0 * 365 * 24 * 3600;
    const qint64 s = qint64(std::round(std::min(seconds, kLargest)));
    if (s >= 3600)
        return QStringLiteral("%1h %2m").arg(s / 3600).arg((s / 60) % 60);
    if (s / 60 >= 1)
        return QStringLiteral("%1m %2s").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1s").arg(s % 60);
}

QString pointSummary(const DailyProductivityPoint &point, const QLocale &locale)
{
    if (point.words < 1)
        return QStringLiteral("Nothing dictated");
    return locale.toString(point.words) + (point.words == 1 ? QStringLiteral(" word") : QStringLiteral(" words"))
        + QStringLiteral(" \u00B7 ") + formatTimeSaved(point.timeSaved) + QStringLiteral(" saved");
}

QString shareText(qint64 words, qint64 total, const QLocale &locale)
{
    if (total <= 0)
        return locale.toString(0) + QLatin1Char('%');
    const double share = double(words) / double(total);
    if (share < 0.005)
        return QStringLiteral("<") + locale.toString(1) + QLatin1Char('%');
    return locale.toString(qint64(std::round(share * 100))) + QLatin1Char('%');
}

qint64 averageWordsPerDay(const QList<DailyProductivityPoint> &points)
{
    if (points.isEmpty())
        return 0;
    qint64 total = 0;
    for (const DailyProductivityPoint &p : points)
        total += p.words;
    return qint64(std::round(double(total) / double(points.size())));
}

QString averageText(const QList<DailyProductivityPoint> &points, const QLocale &locale)
{
    const qint64 average = averageWordsPerDay(points);
    const bool anyWords = std::any_of(points.cbegin(), points.cend(),
                                      [](const DailyProductivityPoint &p) { return p.words > 0; });
    if (average == 0 && anyWords)
        return QStringLiteral("<") + locale.toString(1) + QStringLiteral(" a day");
    return locale.toString(average) + QStringLiteral(" a day");
}

QString loadErrorMessage(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError &e) {
        if (e.kind() == APIError::Kind::httpError && e.statusCode() == 403)
            return QStringLiteral("Access denied. Please reconnect your account and try again.");
        if (e.kind() == APIError::Kind::httpError && e.statusCode() == 401)
            return QStringLiteral("Your session expired. Please reconnect your account.");
        if (e.kind() == APIError::Kind::authenticationRequired)
            return QStringLiteral("Please sign in again to load your synced analytics.");
        return e.description();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Something went wrong.");
    }
}

QString typingSpeedCaption(std::optional<qint64> savedWPM, const QLocale &locale)
{
    const qint64 v = savedWPM && *savedWPM >= 1 ? *savedWPM : 40;
    return (savedWPM ? QStringLiteral("You type ") : QStringLiteral("Estimated at ")) + locale.toString(v)
        + QStringLiteral(" wpm");
}

} // namespace analyticsformat

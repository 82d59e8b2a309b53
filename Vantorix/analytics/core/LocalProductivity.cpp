#include "analytics/core/LocalProductivity.h"

#include "analytics/core/AnalyticsSettings.h"

#include "platform/UserDefaults.h"

#include <QRegularExpression>

#include <cmath>
#include <QVariantMap>

namespace localproductivity {

namespace {
std::optional<qint64> wholeNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (!std::isfinite(d) || std::abs(d) > 9e15)
            return std::nullopt;
        return qint64(d);
    }
    default:
        return std::nullopt;
    }
}
} // namespace

std::optional<qint64> loadTestedTypingWPM(const UserDefaults &defaults)
{
    const QVariant stored = defaults.object(analyticssettings::testedTypingWPM.name);
    std::optional<qint64> value = wholeNumber(stored);
    if (!value && stored.typeId() == QMetaType::QString) {
        static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
        const QString text = stored.toString();
        bool ok = false;
        const qint64 parsed = text.toLongLong(&ok);
        if (decimal.match(text).hasMatch() && ok)
            value = parsed;
    }
    if (value && *value > 0)
        return value;
    return std::nullopt;
}

double timeSaved(qint64 words, std::optional<qint64> wpm, const UserDefaults &defaults)
{
    qint64 speed = wpm ? *wpm : loadTestedTypingWPM(defaults).value_or(kDefaultWPM);
    if (speed < 1)
        speed = kDefaultWPM;
    return double(words) / double(speed) * 60.0;
}

QMap<QString, qint64> wordsByDay(const UserDefaults &defaults)
{
    QMap<QString, qint64> words;
    const QVariantMap stored = defaults.object(analyticssettings::dailyProductivityWords.name).toMap();
    for (auto it = stored.begin(); it != stored.end(); ++it)
        if (const std::optional<qint64> n = wholeNumber(it.value()))
            words.insert(it.key(), *n);
    return words;
}

QList<DailyProductivityPoint> localPoints(int days, const UserDefaults &defaults, const QDateTime &end)
{
    QList<DailyProductivityPoint> points;
    if (days < 1)
        return points;
    QMap<QDate, qint64> byDay;
    const QMap<QString, qint64> stored = wordsByDay(defaults);
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const QDate day = QDate::fromString(it.key(), QStringLiteral("yyyy-MM-dd"));
        if (day.isValid())
            byDay.insert(day, it.value());
    }
    const std::optional<qint64> speed = loadTestedTypingWPM(defaults);
    const QDate last = end.toLocalTime().date();
    for (int i = 0; i < days; ++i) {
        const QDate day = last.addDays(i + 1 - days);
        const qint64 words = byDay.value(day, 0);
        points << DailyProductivityPoint{QDateTime(day, QTime(0, 0)), words, timeSaved(words, speed, defaults)};
    }
    return points;
}

} // namespace localproductivity

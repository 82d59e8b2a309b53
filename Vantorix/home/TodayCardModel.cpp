#include "home/TodayCardModel.h"

#include "home/HomeClient.h"

#include "analytics/AnalyticsCache.h"
#include "analytics/core/LocalProductivity.h"
#include "api/APIError.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QLocale>
#include <QPointer>
#include <QTimeZone>

namespace {

QString countOf(qint64 n, const QString &one, const QString &many)
{
    return QLocale().toString(n) + QLatin1Char(' ') + (n == 1 ? one : many);
}

} // namespace

TodayCardModel::TodayCardModel(Services services, QObject *parent) : QObject(parent), m_s(std::move(services)) {}

bool TodayCardModel::local() const
{
    return settings::read(m_s.defaults, foundationsettings::kUseLocalServer);
}

void TodayCardModel::seed()
{
    if (!m_days.isEmpty() || !m_s.cache)
        return;
    if (const auto entry = m_s.cache->entry(kDays, local())) {
        m_days = entry->points;
        m_loaded = true;
        Q_EMIT changed();
    }
}

void TodayCardModel::load()
{
    startDetached(runLoad(), QStringLiteral("[HomeTodayCard] load"));
}

QCoro::Task<void> TodayCardModel::runLoad()
{
    QPointer<TodayCardModel> self(this);
    const bool isLocal = local();
    if (isLocal) {
        m_days = localproductivity::localPoints(kDays, m_s.defaults, m_s.clock.now());
        m_dictations.reset();
        m_failed = false;
        m_loaded = true;
        if (m_s.cache)
            m_s.cache->warm(30, true, 600);
        Q_EMIT changed();
        co_return;
    }
    // Both requests go out at once; the points are awaited first.
    QCoro::Task<QList<DailyProductivityPoint>> pointsTask = m_s.client.dailyProductivity(kDays);
    QCoro::Task<std::optional<qint64>> takesTask = m_s.client.totalTakes(1);
    QList<DailyProductivityPoint> points;
    std::exception_ptr failure;
    try {
        points = co_await std::move(pointsTask);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        try {
            co_await std::move(takesTask); // abandoned: its answer is not used
        } catch (...) {}
        if (!self)
            co_return;
        m_failed = true;
        verboseLog(QStringLiteral("[HomeTodayCard] Could not load the daily numbers: ") + describeError(failure));
    } else {
        m_days = points;
        std::optional<qint64> takes;
        try {
            takes = co_await std::move(takesTask);
        } catch (...) {}
        if (!self)
            co_return;
        m_dictations = takes;
        m_failed = false;
        if (m_s.cache)
            m_s.cache->store(points, std::nullopt, kDays, false);
    }
    m_loaded = true;
    if (m_s.cache)
        m_s.cache->warm(30, isLocal, 600);
    Q_EMIT changed();
}

double TodayCardModel::todaySaved() const
{
    return m_days.isEmpty() ? 0 : m_days.last().timeSaved;
}

qint64 TodayCardModel::todayWords() const
{
    return m_days.isEmpty() ? 0 : m_days.last().words;
}

double TodayCardModel::weekSaved() const
{
    double sum = 0;
    for (const DailyProductivityPoint &p : m_days)
        sum += p.timeSaved;
    return sum;
}

qint64 TodayCardModel::scale() const
{
    qint64 most = 1;
    for (const DailyProductivityPoint &p : m_days)
        most = std::max(most, p.words);
    return most;
}

double TodayCardModel::barHeight(const DailyProductivityPoint &point) const
{
    return std::max(kMinBarHeight, double(point.words) / double(scale()) * kBarHeight);
}

QString TodayCardModel::summaryLine() const
{
    if (m_failed && m_days.isEmpty())
        return QStringLiteral("Offline, nothing to show yet");
    QString line = countOf(todayWords(), QStringLiteral("word"), QStringLiteral("words"));
    if (m_dictations)
        line += QStringLiteral(" \u00B7 ")
            + countOf(*m_dictations, QStringLiteral("dictation"), QStringLiteral("dictations"));
    return line;
}

QString TodayCardModel::barValue(const DailyProductivityPoint &point) const
{
    return countOf(point.words, QStringLiteral("word"), QStringLiteral("words"));
}

QString TodayCardModel::barTooltip(const DailyProductivityPoint &point) const
{
    return barValue(point) + QStringLiteral(". Click to see this day in Analytics.");
}

QString TodayCardModel::barSpokenDay(const DailyProductivityPoint &point) const
{
    const QDateTime when = local() ? point.date.toLocalTime() : point.date.toTimeZone(QTimeZone::utc());
    return QLocale().dayName(when.date().dayOfWeek(), QLocale::LongFormat);
}

QString TodayCardModel::weekday(const DailyProductivityPoint &point) const
{
    const QDateTime when = local() ? point.date.toLocalTime() : point.date.toTimeZone(QTimeZone::utc());
    return QLocale().dayName(when.date().dayOfWeek(), QLocale::ShortFormat);
}

void TodayCardModel::hoverEntered(const QDate &day)
{
    m_hovered = day;
    Q_EMIT changed();
}

void TodayCardModel::hoverLeft(const QDate &day)
{
    // A neighbour's enter may have come first.
    if (m_hovered == day) {
        m_hovered.reset();
        Q_EMIT changed();
    }
}

void TodayCardModel::openDay(const DailyProductivityPoint &point)
{
    const QDateTime when = local() ? point.date.toLocalTime() : point.date.toTimeZone(QTimeZone::utc());
    if (m_s.openAnalytics)
        m_s.openAnalytics(when.date());
}

void TodayCardModel::openAnalytics()
{
    if (m_s.openAnalytics)
        m_s.openAnalytics(std::nullopt);
}

#include "moc_TodayCardModel.cpp"

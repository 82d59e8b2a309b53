#include "analytics/AnalyticsPageModel.h"

#include "analytics/AnalyticsCache.h"
#include "analytics/AnalyticsFormat.h"

#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"

#include <QPointer>

#include <algorithm>

AnalyticsPageModel::AnalyticsPageModel(Services services, QObject *parent) : QObject(parent), m_s(std::move(services))
{}

void AnalyticsPageModel::setRange(int days)
{
    if ((days != 7 && days != 30 && days != 90) || days == m_days)
        return;
    m_days = days;
    // The cached copy shows at once while the fresh load runs; without one
    // the previous range's figures stay until it ends.
    if (const std::optional<CachedRange> cached = cachedRange(days)) {
        m_points = cached->points;
        m_apps = cached->apps;
    }
    Q_EMIT changed();
    loadAnalytics();
    loadTime();
}

qint64 AnalyticsPageModel::totalWords() const
{
    qint64 total = 0;
    for (const DailyProductivityPoint &p : m_points)
        total += p.words;
    return total;
}

double AnalyticsPageModel::totalTimeSaved() const
{
    double total = 0;
    for (const DailyProductivityPoint &p : m_points)
        total += p.timeSaved;
    return total;
}

qint64 AnalyticsPageModel::averageWordsPerDay() const
{
    return analyticsformat::averageWordsPerDay(m_points);
}

bool AnalyticsPageModel::hasAnyWords() const
{
    return std::any_of(m_points.begin(), m_points.end(), [](const DailyProductivityPoint &p) { return p.words > 0; });
}

qint64 AnalyticsPageModel::allTimeWords() const
{
    return std::max(m_s.allTimeWords ? m_s.allTimeWords() : 0, totalWords());
}

QString AnalyticsPageModel::rangeDescription() const
{
    return QStringLiteral("Last %1 days").arg(m_days) + (isLocal() ? QStringLiteral(", this computer") : QString());
}

QString AnalyticsPageModel::typingSpeedCaption() const
{
    return analyticsformat::typingSpeedCaption(m_s.testedTypingWPM ? m_s.testedTypingWPM() : std::nullopt, m_locale);
}

void AnalyticsPageModel::toggleShowAllApps()
{
    m_showsAllApps = !m_showsAllApps;
    Q_EMIT changed();
}

QString AnalyticsPageModel::colorKey(const std::optional<QString> &name)
{
    QString key = name.value_or(QString());
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (!key.isEmpty() && blank(key.front()))
        key.remove(0, 1);
    while (!key.isEmpty() && blank(key.back()))
        key.chop(1);
    return key.toLower();
}

QList<AnalyticsPageModel::AppRow> AnalyticsPageModel::shownAppRows() const
{
    qint64 total = 0;
    qint64 most = 0;
    for (const AnalyticsAppUsage &app : m_apps) {
        total += app.words;
        most = std::max(most, app.words);
    }
    QList<AppRow> rows;
    const qsizetype shown = m_showsAllApps ? m_apps.size() : std::min<qsizetype>(m_apps.size(), kCollapsedApps);
    for (qsizetype i = 0; i < shown; ++i) {
        const AnalyticsAppUsage &app = m_apps.at(i);
        const bool named = app.app && !app.app->isEmpty();
        rows << AppRow{named ? *app.app : QStringLiteral("Unknown app"), named,
                       m_locale.toString(app.words) + QStringLiteral(" \u00B7 ")
                           + analyticsformat::shareText(app.words, total, m_locale),
                       most > 0 ? double(app.words) / double(most) : 0.0, colorKey(app.app)};
    }
    return rows;
}

QString AnalyticsPageModel::showAllText() const
{
    if (m_apps.size() <= kCollapsedApps)
        return {};
    if (m_showsAllApps)
        return QStringLiteral("Show fewer");
    return QStringLiteral("Show all %1 apps").arg(m_locale.toString(qint64(m_apps.size())));
}

// ---- Loading -------------------------------------------------------------------

std::optional<AnalyticsPageModel::CachedRange> AnalyticsPageModel::cachedRange(int days) const
{
    if (m_s.cache) {
        const std::optional<AnalyticsCache::Entry> entry = m_s.cache->entry(days, isLocal());
        if (!entry)
            return std::nullopt;
        return CachedRange{entry->points, entry->apps.value_or(QList<AnalyticsAppUsage>())};
    }
    const auto it = m_cache.constFind(days);
    return it == m_cache.constEnd() ? std::nullopt : std::optional<CachedRange>(*it);
}

void AnalyticsPageModel::keepRange(int days, const QList<DailyProductivityPoint> &points,
                                   const std::optional<QList<AnalyticsAppUsage>> &apps)
{
    if (m_s.cache)
        m_s.cache->store(points, apps, days, isLocal());
    else
        m_cache.insert(days, CachedRange{points, apps.value_or(QList<AnalyticsAppUsage>())});
}

void AnalyticsPageModel::shown()
{
    m_onScreen = true;
    if (const std::optional<CachedRange> cached = cachedRange(m_days)) {
        m_points = cached->points;
        m_apps = cached->apps;
        Q_EMIT changed();
    }
    loadAnalytics();
    loadTime();
}

void AnalyticsPageModel::left()
{
    m_onScreen = false;
    if (m_buildingRefresh)
        m_s.scheduler.cancel(m_buildingRefresh);
    m_buildingRefresh = 0;
}

void AnalyticsPageModel::loadAnalytics()
{
    m_loading = true;
    m_loadError.reset();
    Q_EMIT changed();
    startDetached(runLoad(m_days), QStringLiteral("[AnalyticsPageModel] load"));
}

QCoro::Task<void> AnalyticsPageModel::runLoad(int days)
{
    QPointer<AnalyticsPageModel> self(this);
    if (isLocal()) {
        QList<DailyProductivityPoint> points = m_s.localPoints(days);
        keepRange(days, points, std::nullopt);
        if (m_days == days) {
            m_points = points;
            m_apps.clear();
            m_loading = false;
        }
        Q_EMIT changed();
        co_return;
    }
    try {
        QList<DailyProductivityPoint> points = co_await m_s.client.dailyProductivity(days);
        if (!self)
            co_return;
        QList<AnalyticsAppUsage> apps;
        try {
            apps = co_await m_s.client.appUsage(days);
        } catch (...) {
            verboseLog(QStringLiteral("[AnalyticsPageModel] Could not load the words per app: ")
                       + analyticsformat::loadErrorMessage(std::current_exception()));
        }
        if (!self)
            co_return;
        // Kept for its range whatever is selected now.
        keepRange(days, points, apps);
        if (m_days != days)
            co_return;
        m_points = points;
        m_apps = apps;
        m_loading = false;
    } catch (...) {
        if (!self || m_days != days)
            co_return;
        if (!cachedRange(days)) {
            m_points.clear();
            m_apps.clear();
        }
        m_loadError = analyticsformat::loadErrorMessage(std::current_exception());
        m_loading = false;
    }
    Q_EMIT changed();
}

void AnalyticsPageModel::loadTime()
{
    loadTimeRange(true);
}

void AnalyticsPageModel::loadTimeRange(bool withSettings)
{
    if (isLocal())
        return; // no time card for this computer's counters
    if (m_buildingRefresh)
        m_s.scheduler.cancel(m_buildingRefresh);
    m_buildingRefresh = 0;
    startDetached(runTimeLoad(++m_timeToken, m_days, withSettings), QStringLiteral("[AnalyticsPageModel] time"));
}

QCoro::Task<void> AnalyticsPageModel::runTimeLoad(quint64 token, int days, bool withSettings)
{
    QPointer<AnalyticsPageModel> self(this);
    try {
        if (withSettings) {
            TimeSettingsResponse settings = co_await m_s.client.timeSettings();
            if (!self || token != m_timeToken)
                co_return;
            m_settings = settings;
            // The tracker follows the account's switches as the card loads them.
            if (m_s.applyTracking)
                m_s.applyTracking(settings.enabled, settings.titles);
            Q_EMIT changed();
        }
        const QDate today = m_s.clock.now().toLocalTime().date();
        TimeRangeResponse range = co_await m_s.client.timeRange(today.addDays(-(days - 1)).toString(Qt::ISODate),
                                                                today.toString(Qt::ISODate));
        if (!self || token != m_timeToken)
            co_return;
        m_timeRange = range;
        m_timeError.reset();
        // The service is still building the figures: asked once more a little later.
        if (range.building && m_onScreen && !m_buildingRefresh)
            m_buildingRefresh = m_s.scheduler.schedule(kBuildingRefreshMs, this, [this] {
                m_buildingRefresh = 0;
                startDetached(runTimeLoad(++m_timeToken, m_days, false), QStringLiteral("[AnalyticsPageModel] time"));
            });
    } catch (...) {
        if (!self || token != m_timeToken)
            co_return;
        m_timeError = analyticsformat::loadErrorMessage(std::current_exception());
    }
    Q_EMIT changed();
}

QString AnalyticsPageModel::timeSummary() const
{
    if (!m_timeRange)
        return m_settings && !m_settings->enabled ? QStringLiteral("Time tracking is off.")
                                                  : QStringLiteral("Loading…");
    if (m_timeRange->active_seconds <= 0)
        return QStringLiteral("No app time in these days yet.");
    return QStringLiteral("Active %1 in the last %2 days")
        .arg(analyticsformat::formatTimeSaved(double(m_timeRange->active_seconds)))
        .arg(m_days);
}

QStringList AnalyticsPageModel::requestTitles() const
{
    QStringList titles;
    if (!m_settings)
        return titles;
    for (const TimeSettingsResponse::Workspace &w : m_settings->requests)
        titles << w.name.value_or(QStringLiteral("Your workspace")) + QStringLiteral(" asks to see your time per app");
    return titles;
}

// ---- Saving --------------------------------------------------------------------

void AnalyticsPageModel::setRecording(bool on)
{
    save(QJsonObject{{QStringLiteral("enabled"), on}});
}

void AnalyticsPageModel::setTitles(bool on)
{
    save(QJsonObject{{QStringLiteral("titles"), on}});
}

void AnalyticsPageModel::acceptRequest(const QString &companyId)
{
    save(QJsonObject{{QStringLiteral("accept"), companyId}});
}

void AnalyticsPageModel::declineRequest(const QString &companyId)
{
    save(QJsonObject{{QStringLiteral("decline"), companyId}});
}

void AnalyticsPageModel::stopSharing(const QString &companyId)
{
    save(QJsonObject{{QStringLiteral("stop_sharing"), companyId}});
}

void AnalyticsPageModel::save(QJsonObject change)
{
    ++m_savesRunning;
    Q_EMIT changed();
    startDetached(runSave(std::move(change), ++m_saveToken), QStringLiteral("[AnalyticsPageModel] save"));
}

QCoro::Task<void> AnalyticsPageModel::runSave(QJsonObject change, quint64 token)
{
    QPointer<AnalyticsPageModel> self(this);
    std::optional<TimeSettingsResponse> answer;
    QString failure;
    try {
        answer = co_await m_s.client.updateTimeSettings(change);
    } catch (...) {
        failure = analyticsformat::loadErrorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    --m_savesRunning;
    // Only the newest save's answer stands: an earlier one that ends later
    // holds flags the user has changed since.
    if (token == m_saveToken) {
        if (answer) {
            m_settings = answer;
            m_timeError.reset();
            if (m_s.applyTracking)
                m_s.applyTracking(answer->enabled, answer->titles);
        } else {
            m_timeError = QStringLiteral("Could not save the time settings: ") + failure;
        }
    }
    Q_EMIT changed();
    if (answer && token == m_saveToken)
        loadTimeRange(false);
}

QString AnalyticsPageModel::deleteButtonText() const
{
    return m_confirmDelete ? QStringLiteral("Click again to delete everything") : QStringLiteral("Delete my time data");
}

void AnalyticsPageModel::deleteTapped()
{
    if (!m_confirmDelete) {
        m_confirmDelete = true;
        Q_EMIT changed();
        return;
    }
    m_confirmDelete = false;
    m_timeRange.reset();
    Q_EMIT changed();
    startDetached(runDelete(), QStringLiteral("[AnalyticsPageModel] delete"));
}

QCoro::Task<void> AnalyticsPageModel::runDelete()
{
    QPointer<AnalyticsPageModel> self(this);
    try {
        co_await m_s.client.deleteTimeData();
        if (!self)
            co_return;
        // The sessions not sent yet are part of the data: they must not come back.
        if (m_s.discardTrackedTime)
            m_s.discardTrackedTime();
    } catch (...) {
        if (!self)
            co_return;
        m_timeError = QStringLiteral("Could not delete the time data: ")
            + analyticsformat::loadErrorMessage(std::current_exception());
        Q_EMIT changed();
    }
    loadTimeRange(false);
}

#include "moc_AnalyticsPageModel.cpp"

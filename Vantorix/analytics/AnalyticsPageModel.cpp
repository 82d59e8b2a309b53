#include "analytics/AnalyticsPageModel.h"

#include "analytics/AnalyticsCache.h"
#include "analytics/AnalyticsFormat.h"
#include "analytics/TimeCardFormat.h"
#include "analytics/WordsChartGeometry.h"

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
    // The card asks for the new range only, not its settings or day.
    loadTimeRange();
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

std::optional<AnalyticsPageModel::StateCard> AnalyticsPageModel::stateCard() const
{
    using Kind = StateCard::Kind;
    if (m_loading && m_points.isEmpty())
        return StateCard{Kind::Loading, QStringLiteral("Loading analytics"),
                         QStringLiteral("Fetching your daily words and time saved."), false};
    if (hasAnyWords())
        return std::nullopt;
    if (m_loadError)
        return StateCard{Kind::Error, QStringLiteral("Couldn\u2019t load analytics"), *m_loadError, true};
    return StateCard{Kind::Empty, QStringLiteral("No activity yet"),
                     QStringLiteral("Start dictating and your daily words and time saved will appear here."), false};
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

QString AnalyticsPageModel::timeSavedExplanation() const
{
    const std::optional<qint64> saved = m_s.testedTypingWPM ? m_s.testedTypingWPM() : std::nullopt;
    const QString v = m_locale.toString(saved && *saved >= 1 ? *saved : qint64(40));
    if (saved)
        return QStringLiteral("How long these words would have taken to type at your tested speed of ") + v
            + QStringLiteral(" words a minute.");
    return QStringLiteral("How long these words would have taken to type at ") + v
        + QStringLiteral(" words a minute. Take the typing test to use your own speed.");
}

// ---- The chart's days ------------------------------------------------------------

QDate AnalyticsPageModel::dayOf(const DailyProductivityPoint &point) const
{
    return isLocal() ? point.date.toLocalTime().date() : point.date.toUTC().date();
}

int AnalyticsPageModel::bestIndex() const
{
    return wordschart::bestDay(m_points);
}

int AnalyticsPageModel::markedIndex() const
{
    if (!m_markedDay)
        return -1;
    for (int i = 0; i < m_points.size(); ++i)
        if (dayOf(m_points.at(i)) == *m_markedDay)
            return i;
    return -1;
}

int AnalyticsPageModel::displayedIndex() const
{
    if (m_hovered >= 0 && m_hovered < m_points.size())
        return m_hovered;
    const int marked = markedIndex();
    return marked >= 0 ? marked : bestIndex();
}

void AnalyticsPageModel::setHoveredIndex(int index)
{
    if (index < -1 || index >= m_points.size())
        index = -1;
    if (index == m_hovered)
        return;
    m_hovered = index;
    Q_EMIT changed();
}

void AnalyticsPageModel::clickHoveredDay()
{
    if (m_hovered >= 0 && m_hovered < m_points.size())
        toggleMarkedDay(m_hovered);
}

void AnalyticsPageModel::toggleMarkedDay(int index)
{
    if (index < 0 || index >= m_points.size())
        return;
    const int marked = markedIndex();
    if (marked >= 0 && m_points.at(marked).date == m_points.at(index).date)
        m_markedDay.reset();
    else
        m_markedDay = dayOf(m_points.at(index));
    Q_EMIT changed();
}

QString AnalyticsPageModel::displayedDayText() const
{
    const int i = displayedIndex();
    if (i < 0)
        return {};
    return m_locale.toString(dayOf(m_points.at(i)), QStringLiteral("ddd, MMM d"));
}

QString AnalyticsPageModel::displayedSummary() const
{
    const int i = displayedIndex();
    return i < 0 ? QString() : analyticsformat::pointSummary(m_points.at(i), m_locale);
}

// ---- Typing test -----------------------------------------------------------------

void AnalyticsPageModel::toggleTypingTest()
{
    m_showTypingTest = !m_showTypingTest;
    Q_EMIT changed();
}

QString AnalyticsPageModel::typingTestButtonText() const
{
    if (m_showTypingTest)
        return QStringLiteral("Close test");
    const std::optional<qint64> saved = m_s.testedTypingWPM ? m_s.testedTypingWPM() : std::nullopt;
    return saved ? QStringLiteral("Test again") : QStringLiteral("Test your speed");
}

void AnalyticsPageModel::typingSpeedChanged()
{
    Q_EMIT changed();
    loadAnalytics();
}

void AnalyticsPageModel::productivityChanged()
{
    if (isLocal())
        loadAnalytics();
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
        const QString name = named ? *app.app : QStringLiteral("Unknown app");
        const QString share = analyticsformat::shareText(app.words, total, m_locale);
        QString spokenShare = share;
        if (spokenShare.startsWith(QLatin1Char('<')))
            spokenShare = QStringLiteral("less than ") + spokenShare.mid(1);
        const QString words = m_locale.toString(app.words)
            + (app.words == 1 ? QStringLiteral(" word") : QStringLiteral(" words"));
        rows << AppRow{name,
                       named,
                       m_locale.toString(app.words) + QStringLiteral(" \u00B7 ") + share,
                       most > 0 ? double(app.words) / double(most) : 0.0,
                       colorKey(app.app),
                       name + QStringLiteral(", ") + words + QStringLiteral(", ") + spokenShare
                           + QStringLiteral(" of your words")};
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
    // Each visit starts the card's day at the present and shows the test closed.
    m_selectedDay = m_s.clock.now();
    m_showTypingTest = false;
    m_hovered = -1;
    // The day the home page asked to mark, taken once.
    if (m_s.cache && m_s.cache->pendingMarkedDay) {
        m_markedDay = m_s.cache->pendingMarkedDay;
        m_s.cache->pendingMarkedDay.reset();
    }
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
    if (isLocal())
        return; // no time card for this computer's counters
    m_timeLoading = true;
    m_timeError.reset();
    Q_EMIT changed();
    startDetached(runSettingsLoad(++m_settingsToken), QStringLiteral("[AnalyticsPageModel] time settings"));
}

QCoro::Task<void> AnalyticsPageModel::runSettingsLoad(quint64 token)
{
    QPointer<AnalyticsPageModel> self(this);
    std::optional<TimeSettingsResponse> settings;
    QString failure;
    try {
        settings = co_await m_s.client.timeSettings();
    } catch (...) {
        failure = analyticsformat::loadErrorMessage(std::current_exception());
    }
    if (!self || token != m_settingsToken)
        co_return;
    m_timeLoading = false;
    if (!settings) {
        // The previous settings, range and day stay.
        m_timeError = failure;
        Q_EMIT changed();
        co_return;
    }
    m_settings = settings;
    // The tracker follows the account's switches as the card loads them.
    if (m_s.applyTracking)
        m_s.applyTracking(settings->enabled, settings->titles);
    Q_EMIT changed();
    loadTimeRange();
    loadTimeDay();
}

void AnalyticsPageModel::loadTimeRange()
{
    if (isLocal())
        return;
    startDetached(runRangeLoad(++m_timeToken, m_days), QStringLiteral("[AnalyticsPageModel] time range"));
}

QCoro::Task<void> AnalyticsPageModel::runRangeLoad(quint64 token, int days)
{
    QPointer<AnalyticsPageModel> self(this);
    const QDateTime now = m_s.clock.now();
    const QString from = dayString(now.toLocalTime().addDays(1 - days));
    const QString to = dayString(now);
    try {
        TimeRangeResponse range = co_await m_s.client.timeRange(from, to);
        // Of overlapping loads the newest request's answer stands.
        if (!self || token != m_timeToken)
            co_return;
        m_timeRange = range;
        if (range.building)
            schedulePoll();
        Q_EMIT changed();
    } catch (...) {
        // The previous range stays; the next trigger asks again.
    }
}

void AnalyticsPageModel::loadTimeDay()
{
    if (isLocal())
        return;
    startDetached(runDayLoad(dayString(m_selectedDay)), QStringLiteral("[AnalyticsPageModel] time day"));
}

QCoro::Task<void> AnalyticsPageModel::runDayLoad(QString day)
{
    QPointer<AnalyticsPageModel> self(this);
    try {
        TimeDayResponse answer = co_await m_s.client.timeDay(day);
        // The user moved to another day meanwhile: this answer is not that day's.
        if (!self || dayString(m_selectedDay) != day)
            co_return;
        m_day = answer;
        if (answer.building)
            schedulePoll();
        Q_EMIT changed();
    } catch (...) {
        // The previous day stays.
    }
}

void AnalyticsPageModel::schedulePoll()
{
    if (m_buildingRefresh)
        m_s.scheduler.cancel(m_buildingRefresh);
    m_buildingRefresh = 0;
    // Nothing is asked for a page that is not on screen.
    if (!m_onScreen)
        return;
    m_buildingRefresh = m_s.scheduler.schedule(kBuildingRefreshMs, this, [this] {
        m_buildingRefresh = 0;
        loadTimeRange();
        loadTimeDay();
    });
}

void AnalyticsPageModel::timeUploaded()
{
    loadTimeRange();
    loadTimeDay();
}

QString AnalyticsPageModel::dayString(const QDateTime &instant) const
{
    return instant.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString AnalyticsPageModel::timeSummary() const
{
    if (!m_settings)
        return QStringLiteral("Which apps you use and for how long.");
    if (!m_settings->enabled)
        return QStringLiteral("Off. Which apps you use and for how long, with an AI look at your day.");
    if (m_timeRange && m_timeRange->active_seconds > 0)
        return timecard::formatTimeDuration(m_timeRange->active_seconds) + QStringLiteral(" in apps over the last ")
            + QString::number(m_days) + QStringLiteral(" days.");
    return QStringLiteral("Recording. Your first analysis appears after about 15 minutes of work.");
}

void AnalyticsPageModel::setTimeMode(TimeMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    Q_EMIT changed();
}

bool AnalyticsPageModel::showsOffState() const
{
    return m_settings && !m_settings->enabled && (!m_timeRange || m_timeRange->days.isEmpty());
}

bool AnalyticsPageModel::timeIsBusy() const
{
    return m_timeLoading || (m_timeRange && m_timeRange->building) || (m_day && m_day->building);
}

std::optional<QString> AnalyticsPageModel::analysisText() const
{
    if (m_timeRange && m_timeRange->summary)
        return m_timeRange->summary;
    if (m_day && m_day->analysis)
        return m_day->analysis->summary;
    if (m_timeRange)
        for (auto it = m_timeRange->days.crbegin(); it != m_timeRange->days.crend(); ++it)
            if (it->summary)
                return it->summary;
    return std::nullopt;
}

QString AnalyticsPageModel::analysisPlaceholder() const
{
    if (m_timeRange && m_timeRange->building)
        return QStringLiteral("Writing your analysis…");
    return QStringLiteral("Your analysis appears after about 15 minutes of work in a day.");
}

std::optional<QString> AnalyticsPageModel::tip() const
{
    if (m_day && m_day->analysis)
        return m_day->analysis->tip;
    return std::nullopt;
}

QList<AnalyticsPageModel::TimeRow> AnalyticsPageModel::mostTime() const
{
    QList<TimeRow> rows;
    if (!m_timeRange)
        return rows;
    for (int i = 0; i < std::min<qsizetype>(6, m_timeRange->tasks.size()); ++i) {
        const TimeTask &t = m_timeRange->tasks.at(i);
        rows << TimeRow{t.name, QString(), t.seconds, t.category};
    }
    return rows;
}

QList<AnalyticsPageModel::TimeRow> AnalyticsPageModel::timeLost() const
{
    QList<TimeRow> rows;
    if (!m_timeRange)
        return rows;
    for (int i = 0; i < std::min<qsizetype>(5, m_timeRange->wasted.size()); ++i) {
        const TimeWaste &w = m_timeRange->wasted.at(i);
        rows << TimeRow{w.what, w.why, w.seconds, QStringLiteral("distraction")};
    }
    return rows;
}

QString AnalyticsPageModel::selectedDayText() const
{
    return m_locale.toString(m_selectedDay.toLocalTime().date(), QStringLiteral("dddd, MMM d"));
}

bool AnalyticsPageModel::selectedDayIsToday() const
{
    return m_selectedDay.toLocalTime().date() == m_s.clock.now().toLocalTime().date();
}

QString AnalyticsPageModel::dayActiveText() const
{
    if (!m_day || m_day->active_seconds < 1)
        return {};
    return timecard::formatTimeDuration(m_day->active_seconds);
}

QString AnalyticsPageModel::dayPlaceholder() const
{
    return m_day ? QStringLiteral("Nothing recorded on this day.") : QStringLiteral("Loading…");
}

void AnalyticsPageModel::shiftDay(int days)
{
    const QDateTime moved = m_selectedDay.toLocalTime().addDays(days);
    // Never past the present: a later instant changes nothing.
    if (!moved.isValid() || moved > m_s.clock.now())
        return;
    m_selectedDay = moved;
    Q_EMIT changed();
    loadTimeDay();
}

void AnalyticsPageModel::showToday()
{
    m_selectedDay = m_s.clock.now();
    Q_EMIT changed();
    loadTimeDay();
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
        loadTimeRange();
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
    loadTimeRange();
    loadTimeDay();
}

#include "moc_AnalyticsPageModel.cpp"

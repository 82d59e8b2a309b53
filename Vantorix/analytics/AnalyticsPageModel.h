#pragma once
// The analytics page: words per day over the last 7, 30 or 90 days, the time
// they saved, the applications dictated into, and the time card (the time per
// application the tracker uploads, its switches, workspace sharing and the
// deletion of the time data). The page's widget paints this state and calls
// these operations; every service call goes through AnalyticsClient.
//
// A load of one range that ends after the user chose another is kept for
// that range and not shown; of several saves of the time settings only the
// newest answer is applied, and a failed save is shown.

#include "analytics/AnalyticsClient.h"

#include "platform/Clock.h"

#include <QCoroTask>
#include <QDate>
#include <QLocale>
#include <QMap>
#include <QObject>
#include <functional>
#include <optional>

class AnalyticsCache;

class AnalyticsPageModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kCollapsedApps = 8;
    static constexpr qint64 kBuildingRefreshMs = 8000;

    struct Services {
        AnalyticsClient &client;
        Clock &clock;
        Scheduler &scheduler;
        // The tracker follows the account's switches as the card loads or saves them.
        std::function<void(bool enabled, bool titles)> applyTracking;
        // The tracker forgets its unsent sessions (the time data was deleted).
        std::function<void()> discardTrackedTime;
        // The all-time word count stored on this computer (0: none).
        std::function<qint64()> allTimeWords;
        // The tested typing speed (none: not tested).
        std::function<std::optional<qint64>()> testedTypingWPM;
        // Set: the page shows this computer's own counters for that many days
        // ending today, no applications and no time card; the service is not asked.
        std::function<QList<DailyProductivityPoint>(int days)> localPoints = {};
        // The program's analytics cache (none: the page keeps its own ranges).
        AnalyticsCache *cache = nullptr;
    };

    // The time card's views.
    enum class TimeMode { Summary, Stats, Day };

    // A row of the time card's Summary columns.
    struct TimeRow {
        QString name;
        QString detail;
        qint64 seconds = 0;
        std::optional<QString> category; // its colour
    };

    // One row of the application list.
    struct AppRow {
        QString name; // "Unknown app" for an application without a name
        bool clickable; // only a named application opens its history
        QString valueText; // "1,234 · 34%"
        double barFraction;
        QString colorKey; // names differing in case or surrounding spaces share it
        // What a screen reader says of the row: "Editor, 1,234 words, 34% of your words".
        QString spokenText;
    };

    // The card in place of the figures while there are none: loading, the
    // failure with "Try again", or nothing dictated yet.
    struct StateCard {
        enum class Kind { Loading, Error, Empty } kind;
        QString title;
        QString message;
        bool tryAgain = false;
    };

    explicit AnalyticsPageModel(Services services, QObject *parent = nullptr);

    void setLocale(const QLocale &locale) { m_locale = locale; }
    const QLocale &locale() const { return m_locale; }

    bool isLocal() const { return bool(m_s.localPoints); }

    // ---- Words -------------------------------------------------------------
    int rangeDays() const { return m_days; }
    // 7, 30 or 90; another number is ignored.
    void setRange(int days);
    const QList<DailyProductivityPoint> &points() const { return m_points; }
    const QList<AnalyticsAppUsage> &apps() const { return m_apps; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &loadError() const { return m_loadError; }
    qint64 totalWords() const;
    double totalTimeSaved() const;
    qint64 averageWordsPerDay() const;
    bool hasAnyWords() const;
    // None while the range has words.
    std::optional<StateCard> stateCard() const;
    qint64 allTimeWords() const;
    // "Last 30 days".
    QString rangeDescription() const;
    QString typingSpeedCaption() const;
    // The Time saved tile's explanation.
    QString timeSavedExplanation() const;

    // ---- The chart's days ----------------------------------------------------
    // Indexes into points(), -1 for none.
    int bestIndex() const;
    int markedIndex() const;
    // The day the chart's header sums up: hovered, else marked, else best.
    int displayedIndex() const;
    // The day drawn in the full accent (the same rule).
    int highlightedIndex() const { return displayedIndex(); }
    int hoveredIndex() const { return m_hovered; }
    const std::optional<QDate> &markedDay() const { return m_markedDay; }
    void setHoveredIndex(int index);
    // A click on the chart marks the hovered day, or unmarks it when it is the marked one.
    void clickHoveredDay();
    void toggleMarkedDay(int index);
    // "Mon, Dec 14" and "1 word · 2s saved" of the displayed day; empty without one.
    QString displayedDayText() const;
    QString displayedSummary() const;
    // The calendar day of a point in the page's day zone (UTC for the
    // service's days, local for this computer's).
    QDate dayOf(const DailyProductivityPoint &point) const;

    // ---- Typing test -------------------------------------------------------
    bool showsTypingTest() const { return m_showTypingTest; }
    void toggleTypingTest();
    // "Close test", "Test your speed" or "Test again".
    QString typingTestButtonText() const;
    // The tested speed changed: the texts and figures follow it.
    void typingSpeedChanged();
    // A dictation added words on this computer (only this computer's counters reload).
    void productivityChanged();

    // ---- Applications ------------------------------------------------------
    bool showsAllApps() const { return m_showsAllApps; }
    void toggleShowAllApps();
    QList<AppRow> shownAppRows() const;
    // "Show all 20 apps" / "Show fewer"; empty when every application shows.
    QString showAllText() const;
    static QString colorKey(const std::optional<QString> &name);

    // ---- Time card ---------------------------------------------------------
    const std::optional<TimeSettingsResponse> &timeSettings() const { return m_settings; }
    const std::optional<TimeRangeResponse> &timeRange() const { return m_timeRange; }
    const std::optional<QString> &timeError() const { return m_timeError; }
    bool isSaving() const { return m_savesRunning > 0; }
    bool confirmDelete() const { return m_confirmDelete; }
    QString deleteButtonText() const;
    // The card's subtitle: "3h 05m in apps over the last 7 days." and its other states.
    QString timeSummary() const;
    TimeMode timeMode() const { return m_mode; }
    void setTimeMode(TimeMode mode);
    // The picker shows while recording is on.
    bool showsModePicker() const { return m_settings && m_settings->enabled; }
    // Recording off and no recorded days: the card offers "Turn on".
    bool showsOffState() const;
    // A full load is under way, or the service still builds the range or the day.
    bool timeIsBusy() const;

    // Summary view.
    std::optional<QString> analysisText() const;
    // "Writing your analysis…" or "Your analysis appears after …" without one.
    QString analysisPlaceholder() const;
    std::optional<QString> tip() const;
    QList<TimeRow> mostTime() const;
    QList<TimeRow> timeLost() const;

    // Day view.
    const std::optional<TimeDayResponse> &timeDay() const { return m_day; }
    const QDateTime &selectedDay() const { return m_selectedDay; }
    // "Tuesday, Jan 6".
    QString selectedDayText() const;
    bool selectedDayIsToday() const;
    // The right chevron: enabled unless the selected day is today.
    bool canStepForward() const { return !selectedDayIsToday(); }
    // The day's active time, empty under a second or without a day.
    QString dayActiveText() const;
    // "Nothing recorded on this day." / "Loading…" when there are no blocks.
    QString dayPlaceholder() const;
    void shiftDay(int days);
    void showToday();
    // The tracker uploaded: the range and the day again.
    void timeUploaded();
    // "Your workspace asks to see your time per app" for each request.
    QStringList requestTitles() const;

    void setRecording(bool on);
    void setTitles(bool on);
    void acceptRequest(const QString &companyId);
    void declineRequest(const QString &companyId);
    void stopSharing(const QString &companyId);
    void deleteTapped();

    // The page came on screen / left it.
    void shown();
    void left();
    void loadAnalytics();
    // Settings, then the range and the selected day.
    void loadTime();
    void loadTimeRange();
    void loadTimeDay();

Q_SIGNALS:
    void changed();

private:
    struct CachedRange {
        QList<DailyProductivityPoint> points;
        QList<AnalyticsAppUsage> apps;
    };
    std::optional<CachedRange> cachedRange(int days) const;
    void keepRange(int days, const QList<DailyProductivityPoint> &points,
                   const std::optional<QList<AnalyticsAppUsage>> &apps);
    QCoro::Task<void> runLoad(int days);
    QCoro::Task<void> runSettingsLoad(quint64 token);
    QCoro::Task<void> runRangeLoad(quint64 token, int days);
    QCoro::Task<void> runDayLoad(QString day);
    void schedulePoll();
    QString dayString(const QDateTime &instant) const;
    QCoro::Task<void> runSave(QJsonObject change, quint64 token);
    QCoro::Task<void> runDelete();
    void save(QJsonObject change);

    Services m_s;
    QLocale m_locale = QLocale::system();
    int m_days = 30;
    QList<DailyProductivityPoint> m_points;
    QList<AnalyticsAppUsage> m_apps;
    QMap<int, CachedRange> m_cache;
    bool m_loading = false;
    std::optional<QString> m_loadError;
    bool m_showsAllApps = false;

    std::optional<TimeSettingsResponse> m_settings;
    std::optional<TimeRangeResponse> m_timeRange;
    std::optional<TimeDayResponse> m_day;
    QDateTime m_selectedDay;
    TimeMode m_mode = TimeMode::Summary;
    bool m_timeLoading = false;
    quint64 m_settingsToken = 0;
    int m_hovered = -1;
    std::optional<QDate> m_markedDay;
    bool m_showTypingTest = false;
    std::optional<QString> m_timeError;
    int m_savesRunning = 0;
    quint64 m_saveToken = 0;
    quint64 m_timeToken = 0;
    bool m_confirmDelete = false;
    bool m_onScreen = false;
    Scheduler::TimerId m_buildingRefresh = 0;
};

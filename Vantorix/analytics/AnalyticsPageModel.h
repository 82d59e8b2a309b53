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

    // One row of the application list.
    struct AppRow {
        QString name; // "Unknown app" for an application without a name
        bool clickable; // only a named application opens its history
        QString valueText; // "1,234 · 34%"
        double barFraction;
        QString colorKey; // names differing in case or surrounding spaces share it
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
    qint64 allTimeWords() const;
    // "Last 30 days".
    QString rangeDescription() const;
    QString typingSpeedCaption() const;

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
    // "Active 1h 2m in the last 30 days" style line of the time card.
    QString timeSummary() const;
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
    void loadTime();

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
    void loadTimeRange(bool withSettings);
    QCoro::Task<void> runTimeLoad(quint64 token, int days, bool withSettings);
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
    std::optional<QString> m_timeError;
    int m_savesRunning = 0;
    quint64 m_saveToken = 0;
    quint64 m_timeToken = 0;
    bool m_confirmDelete = false;
    bool m_onScreen = false;
    Scheduler::TimerId m_buildingRefresh = 0;
};

#pragma once
// The Home page's today card: today's time saved, words and dictations, a bar
// per day of the last seven, the week's total. It shows the cached week at
// once, then loads (from the service, or the locally kept counts under the
// local-server switch) and stores what it loaded in the analytics cache.

#include "analytics/core/DailyProductivityPoint.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <functional>
#include <optional>

class AnalyticsCache;
class Clock;
class HomeClient;
class UserDefaults;

class TodayCardModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kDays = 7;
    static constexpr double kBarHeight = 56;
    static constexpr double kMinBarHeight = 4;

    struct Services {
        HomeClient &client;
        UserDefaults &defaults;
        Clock &clock;
        // The analytics page's cache (none: nothing seeded or kept).
        AnalyticsCache *cache = nullptr;
        // Opens the Analytics page, marking the day when one is given.
        std::function<void(std::optional<QDate> day)> openAnalytics;
    };

    explicit TodayCardModel(Services services, QObject *parent = nullptr);

    // The cached week, when nothing is shown yet.
    void seed();
    void load();

    const QList<DailyProductivityPoint> &days() const { return m_days; }
    std::optional<qint64> dictationsToday() const { return m_dictations; }
    bool hasLoaded() const { return m_loaded; }
    bool loadFailed() const { return m_failed; }

    double todaySaved() const;
    qint64 todayWords() const;
    double weekSaved() const;
    qint64 scale() const;
    double barHeight(const DailyProductivityPoint &point) const;
    // "1,234 words · 3 dictations", or "Offline, nothing to show yet".
    QString summaryLine() const;
    // A bar for screen readers: the weekday's whole name, its words
    // ("1 word", "1,250 words") and what a press does.
    QString barSpokenDay(const DailyProductivityPoint &point) const;
    QString barValue(const DailyProductivityPoint &point) const;
    static QString barHint() { return QStringLiteral("Opens Analytics on this day"); }
    QString barTooltip(const DailyProductivityPoint &point) const;
    // The short weekday, in UTC for the service's days, local otherwise.
    QString weekday(const DailyProductivityPoint &point) const;

    std::optional<QDate> hoveredDay() const { return m_hovered; }
    void hoverEntered(const QDate &day);
    void hoverLeft(const QDate &day);

    void openDay(const DailyProductivityPoint &point);
    void openAnalytics();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> runLoad();
    bool local() const;

    Services m_s;
    QList<DailyProductivityPoint> m_days;
    std::optional<qint64> m_dictations;
    bool m_loaded = false;
    bool m_failed = false;
    std::optional<QDate> m_hovered;
};

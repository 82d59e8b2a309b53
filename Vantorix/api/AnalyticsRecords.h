#pragma once
// Dashboard totals, daily analytics and the coach.

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

struct DashboardStatsResponse {
    bool success = false;
    qint64 total_words = 0;
    qint64 monthly_words = 0;
    double total_time_saved = 0.0;
    double monthly_time_saved = 0.0;
    qint64 dictionary_count = 0;
    std::optional<qint64> tested_typing_wpm;

    static DashboardStatsResponse fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const DashboardStatsResponse &) const = default;
};

// One day of "/vantorix/analytics/daily".
struct DailyProductivityPointResponse {
    QString date;
    qint64 words = 0;
    double time_saved = 0.0;

    static DailyProductivityPointResponse fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const DailyProductivityPointResponse &) const = default;
};

// One application of "/vantorix/analytics/daily".
struct DailyProductivityAppResponse {
    std::optional<QString> app;
    qint64 words = 0;
    qint64 takes = 0;

    static DailyProductivityAppResponse fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const DailyProductivityAppResponse &) const = default;
};

struct DailyProductivityResponse {
    using Point = DailyProductivityPointResponse;
    using App = DailyProductivityAppResponse;

    bool success = false;
    QList<DailyProductivityPointResponse> points;
    std::optional<QList<DailyProductivityAppResponse>> apps;

    // At most pointLimit points are read (none: all), a point a day asked for.
    static DailyProductivityResponse fromJson(const QJsonObject &o, qsizetype pointLimit = -1);
    QJsonObject toJson() const;
    bool operator==(const DailyProductivityResponse &) const = default;
};

struct CoachTip {
    QString kind;
    QString title;
    QString detail;
    std::optional<QString> app;
    std::optional<QString> before;
    std::optional<QString> after;
    std::optional<QString> trigger;
    std::optional<QString> expansion;

    static CoachTip fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const CoachTip &) const = default;
};
size_t qHash(const CoachTip &v, size_t seed = 0);

struct CoachAppStat {
    QString app;
    qint64 takes = 0;
    qint64 words = 0;

    static CoachAppStat fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const CoachAppStat &) const = default;
};
size_t qHash(const CoachAppStat &v, size_t seed = 0);

struct CoachStats {
    qint64 days = 0;
    qint64 takes = 0;
    qint64 words = 0;
    qint64 ai_prompts = 0;
    QList<CoachAppStat> apps;

    static CoachStats fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const CoachStats &) const = default;
};
size_t qHash(const CoachStats &v, size_t seed = 0);

struct CoachResponse {
    using Tip = CoachTip;
    using Stats = CoachStats;
    using AppStat = CoachAppStat;

    bool enabled = false;
    QList<CoachTip> tips;
    std::optional<CoachStats> stats;
    qint64 source_count = 0;
    std::optional<QString> built_at;
    bool building = false;

    static CoachResponse fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const CoachResponse &) const = default;
};

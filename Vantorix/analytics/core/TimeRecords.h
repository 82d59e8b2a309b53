#pragma once
// The time-tracking answers of the service. Fields are named after their JSON
// keys; required keys must be present and typed, optional ones may be absent
// or null (json::DecodingError otherwise).

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

using CategorySeconds = QMap<QString, qint64>;

struct TimeTask {
    QString name;
    QString category;
    qint64 seconds = 0;
    std::optional<qint64> days;

    static TimeTask fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    friend bool operator==(const TimeTask &, const TimeTask &) = default;
};

struct TimeWaste {
    QString what;
    QString why;
    qint64 seconds = 0;
    std::optional<qint64> days;

    static TimeWaste fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    friend bool operator==(const TimeWaste &, const TimeWaste &) = default;
};

struct TimeSettingsResponse {
    struct Workspace {
        QString company_id;
        std::optional<QString> name;

        static Workspace fromJson(const QJsonObject &o);
        QJsonObject toJson() const;
        friend bool operator==(const Workspace &, const Workspace &) = default;
    };
    struct AdminWorkspace {
        QString company_id;
        std::optional<QString> name;
        bool enabled = false;

        static AdminWorkspace fromJson(const QJsonObject &o);
        QJsonObject toJson() const;
        friend bool operator==(const AdminWorkspace &, const AdminWorkspace &) = default;
    };

    bool enabled = false;
    bool titles = false;
    QList<Workspace> shared_with;
    QList<Workspace> requests;
    QList<AdminWorkspace> admin_of;

    static TimeSettingsResponse fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    friend bool operator==(const TimeSettingsResponse &, const TimeSettingsResponse &) = default;
};

struct TimeUploadResponse {
    qint64 stored = 0;
    bool recording = false;
    bool titles = false;

    static TimeUploadResponse fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    friend bool operator==(const TimeUploadResponse &, const TimeUploadResponse &) = default;
};

struct TimeRangeResponse {
    struct AppTotal {
        QString app;
        qint64 seconds = 0;

        static AppTotal fromJson(const QJsonObject &o);
        QJsonObject toJson() const;
        friend bool operator==(const AppTotal &, const AppTotal &) = default;
    };
    struct Day {
        QString day;
        qint64 active_seconds = 0;
        QList<AppTotal> apps;
        std::optional<CategorySeconds> categories;
        std::optional<QString> summary;

        static Day fromJson(const QJsonObject &o);
        QJsonObject toJson() const;
        friend bool operator==(const Day &, const Day &) = default;
    };

    QString from;
    QString to;
    qint64 active_seconds = 0;
    QList<Day> days;
    QList<AppTotal> apps;
    QList<TimeTask> tasks;
    QList<TimeWaste> wasted;
    CategorySeconds categories;
    std::optional<QString> summary;
    bool building = false;

    static TimeRangeResponse fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    friend bool operator==(const TimeRangeResponse &, const TimeRangeResponse &) = default;
};

struct TimeDayResponse {
    struct Block {
        qint64 s = 0;
        qint64 e = 0;
        QString app;
        std::optional<QString> site;
        std::optional<QString> title;
        std::optional<QString> platform;
        std::optional<QString> category;
        std::optional<QString> task;

        static Block fromJson(const QJsonObject &o);
        QJsonObject toJson() const;
        friend bool operator==(const Block &, const Block &) = default;
    };
    struct AppTime {
        QString app;
        qint64 seconds = 0;
        std::optional<QString> site;
        std::optional<QString> category;

        static AppTime fromJson(const QJsonObject &o);
        QJsonObject toJson() const;
        friend bool operator==(const AppTime &, const AppTime &) = default;
    };
    struct Analysis {
        QString summary;
        QList<TimeTask> tasks;
        QList<TimeWaste> wasted;
        std::optional<QString> tip;

        static Analysis fromJson(const QJsonObject &o);
        QJsonObject toJson() const;
        friend bool operator==(const Analysis &, const Analysis &) = default;
    };

    QString day;
    qint64 active_seconds = 0;
    QList<Block> blocks;
    QList<AppTime> apps;
    bool building = false;
    std::optional<QString> tz;
    std::optional<Analysis> analysis;

    static TimeDayResponse fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    friend bool operator==(const TimeDayResponse &, const TimeDayResponse &) = default;
};

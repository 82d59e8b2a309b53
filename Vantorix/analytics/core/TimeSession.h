#pragma once
// One stretch of time in one application: what the time tracker records and
// keeps in its pending file ("app", "site", "title", "start", "end"; the
// dates as seconds since 1970 with fraction; "account", the account signed in
// when it was opened).

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

struct TimeSession {
    QString app;
    std::optional<QString> site;
    std::optional<QString> title;
    QDateTime start;
    QDateTime end;
    std::optional<QString> account;

    double seconds() const { return start.msecsTo(end) / 1000.0; }

    QJsonObject toJson() const;
    // Needs "app", "start" and "end"; "site" and "title" may be missing
    // (json::DecodingError otherwise).
    static TimeSession fromJson(const QJsonObject &o);
    friend bool operator==(const TimeSession &, const TimeSession &) = default;
};

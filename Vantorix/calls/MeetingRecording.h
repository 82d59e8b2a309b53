#pragma once
// One call recording's record, kept as a JSON sidecar beside its audio file
// ("<id>.aac" and "<id>.json" in the recordings folder). Keys are the field
// names; an absent value has no key; nextTryAt is seconds since 2001-01-01.

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

struct MeetingRecording {
    QString id;
    std::optional<QString> title;
    QString platform;
    std::optional<QString> meetingURL;
    std::optional<QString> calendarProvider;
    std::optional<QString> calendarEventID;
    QString startedAt;
    std::optional<QString> endedAt;
    std::optional<double> durationSeconds;
    std::optional<QString> model;
    std::optional<QString> languages;
    QString state = QStringLiteral("recording"); // "recording" or "ready"
    bool hasMeeting = false;
    int tries = 0;
    std::optional<QString> problem;
    std::optional<QString> upgradeURL;
    std::optional<QDateTime> nextTryAt;
    std::optional<QString> owner;

    friend bool operator==(const MeetingRecording &, const MeetingRecording &) = default;

    QJsonObject toJson() const;
    // None when a required key is missing, a type is wrong or the state unknown.
    static std::optional<MeetingRecording> fromJson(const QJsonObject &json);
    // A lower-case UUID with hyphens: the only ids whose files are read or removed.
    static bool isSafeId(const QString &id);
    // ISO 8601 in UTC with milliseconds ("2026-01-31T09:00:00.000Z").
    static QString timestamp(const QDateTime &at);
};

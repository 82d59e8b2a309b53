#pragma once
// The meetings API's records: a meeting (the notetaker's or a call recorded
// here), an upcoming calendar event with a video link, and the notetaker
// settings. Decoded strictly, never encoded: a required key that is missing,
// null or of another type fails the whole answer; optional keys may be absent
// or null. Time stamps stay text until a view parses them.

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

struct VantorixMeetingAttendee {
    QString email;
    std::optional<QString> name;

    static VantorixMeetingAttendee fromJson(const QJsonObject &o);
    bool operator==(const VantorixMeetingAttendee &) const = default;
};

struct VantorixMeetingNextStep {
    QString task;
    std::optional<QString> owner;
    std::optional<QString> due;

    static VantorixMeetingNextStep fromJson(const QJsonObject &o);
    bool operator==(const VantorixMeetingNextStep &) const = default;
};

struct VantorixMeetingSegment {
    std::optional<QString> speaker;
    double start = 0;
    double end = 0;
    QString text;

    static VantorixMeetingSegment fromJson(const QJsonObject &o);
    bool operator==(const VantorixMeetingSegment &) const = default;
};

// What became of the notes e-mail; {} is a state with nothing set.
struct VantorixMeetingAutomationState {
    std::optional<QString> recap_sent_at;
    std::optional<QStringList> recap_to;
    std::optional<QString> recap_error;

    static VantorixMeetingAutomationState fromJson(const QJsonObject &o);
    bool operator==(const VantorixMeetingAutomationState &) const = default;
};

struct VantorixMeeting {
    QString id;
    std::optional<QString> title;
    QString meeting_url;
    QString platform;
    QString platform_name;
    std::optional<QString> calendar_event_id;
    std::optional<QString> starts_at;
    std::optional<QString> ends_at;
    QList<VantorixMeetingAttendee> attendees;
    QString source; // "device": recorded on this computer
    QString status;
    std::optional<QString> status_detail;
    std::optional<QString> model;
    std::optional<QString> model_reason;
    std::optional<qint64> duration_seconds;
    std::optional<QString> summary;
    QStringList key_points;
    QList<VantorixMeetingNextStep> next_steps;
    std::optional<VantorixMeetingAutomationState> automations;
    QString created_at;
    std::optional<QString> completed_at;
    std::optional<QString> transcript;
    std::optional<QList<VantorixMeetingSegment>> segments; // [] and absent differ
    std::optional<qint64> word_count;

    static VantorixMeeting fromJson(const QJsonObject &o);
    bool operator==(const VantorixMeeting &) const = default;

    // The title when it has a character (spaces count), else the platform's
    // name followed by " meeting".
    QString displayTitle() const;
    // "starts_at" when it parses, else "created_at" when it parses, else none.
    std::optional<QDateTime> date() const;
};

struct VantorixCalendarConnections {
    bool google = false;
    bool outlook = false;

    static VantorixCalendarConnections fromJson(const QJsonObject &o);
    bool operator==(const VantorixCalendarConnections &) const = default;
};

struct VantorixUpcomingMeeting {
    QString calendar_provider;
    QString event_id;
    QString title;
    QString starts_at;
    std::optional<QString> ends_at;
    QString meeting_url;
    QString platform;
    QString platform_name;
    QList<VantorixMeetingAttendee> attendees;
    std::optional<VantorixMeeting> meeting;

    static VantorixUpcomingMeeting fromJson(const QJsonObject &o);
    bool operator==(const VantorixUpcomingMeeting &) const = default;

    // The provider, ":" and the event's identifier, neither escaped.
    QString id() const { return calendar_provider + QLatin1Char(':') + event_id; }
};

struct VantorixUpcomingMeetings {
    QList<VantorixUpcomingMeeting> meetings;
    VantorixCalendarConnections connected;
    bool auto_join = false;

    static VantorixUpcomingMeetings fromJson(const QJsonObject &o);
    bool operator==(const VantorixUpcomingMeetings &) const = default;
};

struct VantorixMeetingModelChoice {
    QString model;
    QString reason;

    static VantorixMeetingModelChoice fromJson(const QJsonObject &o);
    bool operator==(const VantorixMeetingModelChoice &) const = default;
};

struct VantorixMeetingAutomations {
    bool summary = false;
    bool next_steps = false;
    QString auto_send;

    static VantorixMeetingAutomations fromJson(const QJsonObject &o);
    bool operator==(const VantorixMeetingAutomations &) const = default;
};

struct VantorixMeetingChatTrigger {
    QString hear;
    QString send;

    static VantorixMeetingChatTrigger fromJson(const QJsonObject &o);
    bool operator==(const VantorixMeetingChatTrigger &) const = default;
};

struct VantorixMeetingChat {
    bool assistant = false;
    QList<VantorixMeetingChatTrigger> triggers;

    static VantorixMeetingChat fromJson(const QJsonObject &o);
    bool operator==(const VantorixMeetingChat &) const = default;
};

struct VantorixMeetingEffectiveSettings {
    QString quality;
    std::optional<QString> quality_source;
    VantorixMeetingModelChoice model;
    bool auto_join = false;
    QString bot_name;
    VantorixMeetingAutomations automations;
    std::optional<VantorixMeetingChat> chat;

    static VantorixMeetingEffectiveSettings fromJson(const QJsonObject &o);
    bool operator==(const VantorixMeetingEffectiveSettings &) const = default;

    // The first space-separated word of the notetaker's name, or "Vantorix".
    QString wakeWord() const;
};

struct VantorixMeetingSettings {
    VantorixMeetingEffectiveSettings effective;
    bool can_edit_workspace = false;

    static VantorixMeetingSettings fromJson(const QJsonObject &o);
    bool operator==(const VantorixMeetingSettings &) const = default;
};

// Where and how the audio of a recording made here is uploaded.
struct RecordingUploadTarget {
    QString url;
    QString method;
    QMap<QString, QString> headers;

    static RecordingUploadTarget fromJson(const QJsonObject &o);
    bool operator==(const RecordingUploadTarget &) const = default;
};

// What registering a recording made here sends (the recording's own record
// belongs to the upload queue).
struct MeetingRecordingRegistration {
    QString id;
    std::optional<QString> title;
    QString platform;
    std::optional<QString> meetingURL;
    std::optional<QString> calendarProvider;
    std::optional<QString> calendarEventID;
    QString startedAt;
    std::optional<QString> model;
    std::optional<QString> languages; // one text, sent unchanged

    QJsonObject body() const;
};

// An RFC 3339 date-time: full date, "T", hh:mm:ss, an optional fraction and a
// zone ("Z" or ±hh:mm). Anything else (a date alone, no zone, a space for
// "T") is no point in time.
std::optional<QDateTime> parseMeetingTimestamp(const QString &text);

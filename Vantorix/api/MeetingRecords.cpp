#include "api/MeetingRecords.h"
#include "api/APILogging.h"

#include "foundation/StrictJson.h"

#include <QRegularExpression>

VantorixMeetingAttendee VantorixMeetingAttendee::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    return {r.string("email"), r.optString("name")};
}

VantorixMeetingNextStep VantorixMeetingNextStep::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    return {r.string("task"), r.optString("owner"), r.optString("due")};
}

VantorixMeetingSegment VantorixMeetingSegment::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    VantorixMeetingSegment s;
    s.speaker = r.optString("speaker");
    s.start = r.number("start");
    s.end = r.number("end");
    s.text = r.string("text");
    return s;
}

VantorixMeetingAutomationState VantorixMeetingAutomationState::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    return {r.optString("recap_sent_at"), r.optStringList("recap_to"), r.optString("recap_error")};
}

VantorixMeeting VantorixMeeting::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    VantorixMeeting m;
    m.id = r.string("id");
    m.title = r.optString("title");
    m.meeting_url = r.string("meeting_url");
    m.platform = r.string("platform");
    m.platform_name = r.string("platform_name");
    m.calendar_event_id = r.optString("calendar_event_id");
    m.starts_at = r.optString("starts_at");
    m.ends_at = r.optString("ends_at");
    m.attendees = r.records<VantorixMeetingAttendee>("attendees");
    m.source = r.string("source");
    m.status = r.string("status");
    m.status_detail = r.optString("status_detail");
    m.model = r.optString("model");
    m.model_reason = r.optString("model_reason");
    m.duration_seconds = r.optInteger("duration_seconds");
    m.summary = r.optString("summary");
    m.key_points = r.stringList("key_points");
    m.next_steps = r.records<VantorixMeetingNextStep>("next_steps");
    m.automations = r.optRecord<VantorixMeetingAutomationState>("automations");
    m.created_at = r.string("created_at");
    m.completed_at = r.optString("completed_at");
    m.transcript = r.optString("transcript");
    m.segments = r.optRecords<VantorixMeetingSegment>("segments");
    m.word_count = r.optInteger("word_count");
    return m;
}

QString VantorixMeeting::displayTitle() const
{
    if (title && !title->isEmpty())
        return *title;
    return platform_name + QStringLiteral(" meeting");
}

std::optional<QDateTime> VantorixMeeting::date() const
{
    if (starts_at && !starts_at->isEmpty())
        if (auto start = parseMeetingTimestamp(*starts_at))
            return start;
    if (!created_at.isEmpty())
        return parseMeetingTimestamp(created_at);
    return std::nullopt;
}

VantorixCalendarConnections VantorixCalendarConnections::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    return {r.boolean("google"), r.boolean("outlook")};
}

VantorixUpcomingMeeting VantorixUpcomingMeeting::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    VantorixUpcomingMeeting e;
    e.calendar_provider = r.string("calendar_provider");
    e.event_id = r.string("event_id");
    e.title = r.string("title");
    e.starts_at = r.string("starts_at");
    e.ends_at = r.optString("ends_at");
    e.meeting_url = r.string("meeting_url");
    e.platform = r.string("platform");
    e.platform_name = r.string("platform_name");
    e.attendees = r.records<VantorixMeetingAttendee>("attendees");
    e.meeting = r.optRecord<VantorixMeeting>("meeting");
    return e;
}

VantorixUpcomingMeetings VantorixUpcomingMeetings::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    VantorixUpcomingMeetings u;
    u.meetings = skippingRecords<VantorixUpcomingMeeting>(r, "meetings");
    u.connected = r.record<VantorixCalendarConnections>("connected");
    u.auto_join = r.boolean("auto_join");
    return u;
}

VantorixMeetingModelChoice VantorixMeetingModelChoice::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    return {r.string("model"), r.string("reason")};
}

VantorixMeetingAutomations VantorixMeetingAutomations::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    return {r.boolean("summary"), r.boolean("next_steps"), r.string("auto_send")};
}

VantorixMeetingChatTrigger VantorixMeetingChatTrigger::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    return {r.string("hear"), r.string("send")};
}

VantorixMeetingChat VantorixMeetingChat::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    return {r.boolean("assistant"), r.records<VantorixMeetingChatTrigger>("triggers")};
}

VantorixMeetingEffectiveSettings VantorixMeetingEffectiveSettings::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    VantorixMeetingEffectiveSettings s;
    s.quality = r.string("quality");
    s.quality_source = r.optString("quality_source");
    s.model = r.record<VantorixMeetingModelChoice>("model");
    s.auto_join = r.boolean("auto_join");
    s.bot_name = r.string("bot_name");
    s.automations = r.record<VantorixMeetingAutomations>("automations");
    s.chat = r.optRecord<VantorixMeetingChat>("chat");
    return s;
}

QString VantorixMeetingEffectiveSettings::wakeWord() const
{
    // Only U+0020 separates words: a tab stays inside one.
    const QStringList words = bot_name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.isEmpty() ? QStringLiteral("Vantorix") : words.first();
}

VantorixMeetingSettings VantorixMeetingSettings::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    return {r.record<VantorixMeetingEffectiveSettings>("effective"), r.boolean("can_edit_workspace")};
}

RecordingUploadTarget RecordingUploadTarget::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    RecordingUploadTarget t;
    t.url = r.string("url");
    t.method = r.string("method");
    const QJsonObject headers = r.objectValue("headers");
    for (auto it = headers.begin(); it != headers.end(); ++it)
        t.headers.insert(it.key(), json::toString(it.value(), r.childPath("headers") + "." + it.key()));
    return t;
}

QJsonObject MeetingRecordingRegistration::body() const
{
    QJsonObject o{{"id", id}, {"platform", platform}, {"started_at", startedAt}};
    const auto putFilled = [&o](const char *key, const std::optional<QString> &value) {
        if (value && !value->isEmpty())
            o.insert(QLatin1String(key), *value);
    };
    putFilled("title", title);
    putFilled("meeting_url", meetingURL);
    // Both calendar keys together, or neither (an empty text still goes).
    if (calendarProvider && calendarEventID) {
        o.insert("calendar_provider", *calendarProvider);
        o.insert("calendar_event_id", *calendarEventID);
    }
    putFilled("model", model);
    putFilled("languages", languages);
    return o;
}

std::optional<QDateTime> parseMeetingTimestamp(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[Tt](\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?(?:([Zz])|([+-])(\d{2}):(\d{2}))$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const auto number = [&m](int group) { return m.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const QString fraction = m.captured(7);
    const int ms = fraction.isEmpty() ? 0 : (fraction + QStringLiteral("00")).left(3).toInt();
    const QTime time(number(4), number(5), number(6), ms);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    if (m.captured(8).isEmpty()) {
        const int hours = number(10);
        const int minutes = number(11);
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 3600 + minutes * 60) * (m.captured(9) == QLatin1String("-") ? -1 : 1);
    }
    const QDateTime at(date, time, Qt::OffsetFromUTC, offsetSeconds);
    if (!at.isValid())
        return std::nullopt;
    return at.toUTC();
}

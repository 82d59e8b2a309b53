// The meetings family: meetings, upcoming calendar events, the notetaker
// settings and the three steps of a recording made on the device, per
// account; "/__control/meetings" seeds them, moves a meeting's status and
// makes every meetings route refuse.

#include "devservice/BodyFields.h"
#include "devservice/DevService.h"
#include "devservice/RouteHelpers.h"
#include "devservice/Routes.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QUrl>

namespace devservice::routes {

namespace {

const QString kStatus = QStringLiteral("status");
const QString kMeeting = QStringLiteral("meeting");
const QString kEffective = QStringLiteral("effective");

QJsonObject defaultMeetingSettings()
{
    return QJsonObject{
        {QStringLiteral("quality"), QStringLiteral("selected")},
        {QStringLiteral("model"),
         QJsonObject{{QStringLiteral("model"), QStringLiteral("microsoft/mai-transcribe-2")},
                     {QStringLiteral("reason"), QStringLiteral("Your chosen model")}}},
        {QStringLiteral("auto_join"), false},
        {QStringLiteral("bot_name"), QStringLiteral("Vantorix Notetaker")},
        {QStringLiteral("automations"),
         QJsonObject{{QStringLiteral("summary"), true},
                     {QStringLiteral("next_steps"), true},
                     {QStringLiteral("auto_send"), QStringLiteral("off")}}},
        {QStringLiteral("chat"),
         QJsonObject{{QStringLiteral("assistant"), false}, {QStringLiteral("triggers"), QJsonArray()}}},
    };
}

QJsonObject &effectiveSettings(MeetingsData &m)
{
    if (m.settings.isEmpty())
        m.settings = defaultMeetingSettings();
    return m.settings;
}

// Objects merge key by key; anything else replaces.
QJsonObject deepMerge(QJsonObject into, const QJsonObject &change)
{
    for (auto it = change.begin(); it != change.end(); ++it) {
        if (it.value().isObject() && into.value(it.key()).isObject())
            into.insert(it.key(), deepMerge(into.value(it.key()).toObject(), it.value().toObject()));
        else
            into.insert(it.key(), it.value());
    }
    return into;
}

QJsonObject settingsAnswer(MeetingsData &m)
{
    return QJsonObject{{QStringLiteral("success"), true},
                       {QStringLiteral("settings"),
                        QJsonObject{{kEffective, effectiveSettings(m)}, {QStringLiteral("can_edit_workspace"), true}}}};
}

QPair<QString, QString> platformOf(const QString &link)
{
    const QString host = QUrl(link).host().toLower();
    if (host.endsWith(QLatin1String("zoom.us")))
        return {QStringLiteral("zoom"), QStringLiteral("Zoom")};
    if (host == QLatin1String("meet.google.com"))
        return {QStringLiteral("google_meet"), QStringLiteral("Google Meet")};
    if (host.contains(QLatin1String("teams.")))
        return {QStringLiteral("teams"), QStringLiteral("Teams")};
    if (host.endsWith(QLatin1String("webex.com")))
        return {QStringLiteral("webex"), QStringLiteral("Webex")};
    return {QStringLiteral("other"), QStringLiteral("Video")};
}

QJsonObject newMeeting(DevServiceState &state, const QString &link)
{
    const auto platform = platformOf(link);
    return QJsonObject{{kId, state.newId()},
                       {QStringLiteral("meeting_url"), link},
                       {QStringLiteral("platform"), platform.first},
                       {QStringLiteral("platform_name"), platform.second},
                       {QStringLiteral("attendees"), QJsonArray()},
                       {QStringLiteral("source"), QStringLiteral("notetaker")},
                       {kStatus, QStringLiteral("scheduled")},
                       {QStringLiteral("key_points"), QJsonArray()},
                       {QStringLiteral("next_steps"), QJsonArray()},
                       {QStringLiteral("created_at"), DevServiceState::timestamp()}};
}

// A meeting that reaches "done" without notes of its own gets a short set.
void finish(QJsonObject &meeting)
{
    const auto fill = [&meeting](const QString &key, const QJsonValue &value) {
        if (!meeting.contains(key))
            meeting.insert(key, value);
    };
    fill(QStringLiteral("summary"), QStringLiteral("The team agreed on the plan."));
    if (meeting.value(QStringLiteral("key_points")).toArray().isEmpty())
        meeting.insert(QStringLiteral("key_points"), QJsonArray{QStringLiteral("The plan is agreed.")});
    fill(QStringLiteral("transcript"), QStringLiteral("Let us agree on the plan."));
    fill(QStringLiteral("segments"),
         QJsonArray{QJsonObject{{QStringLiteral("speaker"), QStringLiteral("Ann")},
                                {QStringLiteral("start"), 0},
                                {QStringLiteral("end"), 4.5},
                                {QStringLiteral("text"), QStringLiteral("Let us agree on the plan.")}}});
    fill(QStringLiteral("duration_seconds"), 1800);
    fill(QStringLiteral("model"), QStringLiteral("microsoft/mai-transcribe-2"));
    fill(QStringLiteral("completed_at"), DevServiceState::timestamp());
}

void setStatus(QJsonObject &meeting, const QString &status)
{
    meeting.insert(kStatus, status);
    if (status == QLatin1String("done"))
        finish(meeting);
}

// The list leaves out what only the meeting's own answer carries.
QJsonObject listed(QJsonObject meeting)
{
    meeting.remove(QStringLiteral("transcript"));
    meeting.remove(QStringLiteral("segments"));
    return meeting;
}

std::optional<Reply> refusal(const MeetingsData &m)
{
    if (m.refusal == QLatin1String("not_offered"))
        return Reply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("Not found")}}, 404);
    if (m.refusal == QLatin1String("payment"))
        return Reply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("Payment required")},
                                       {QStringLiteral("detail"), m.refusalDetail}},
                           402);
    return std::nullopt;
}

Reply meetingReply(const QJsonObject &meeting, int status = 200)
{
    return Reply::json(QJsonObject{{QStringLiteral("success"), true}, {kMeeting, meeting}}, status);
}

QJsonObject upcomingAnswer(MeetingsData &m)
{
    QJsonArray events;
    for (QJsonObject event : m.events) {
        const QString eventId = event.value(QStringLiteral("event_id")).toString();
        for (const QJsonObject &meeting : m.meetings)
            if (meeting.value(QStringLiteral("calendar_event_id")).toString() == eventId) {
                event.insert(kMeeting, listed(meeting));
                break;
            }
        events << event;
    }
    return QJsonObject{{QStringLiteral("meetings"), events},
                       {QStringLiteral("connected"), m.calendars},
                       {QStringLiteral("auto_join"), effectiveSettings(m).value(QStringLiteral("auto_join"))}};
}

} // namespace

void installMeetings(DevService &service)
{
    DevServiceState &state = service.state();
    using Auth = DevService::Auth;
    const auto meetingsOf = [&state](Call &call) -> MeetingsData & {
        return state.data(call.session->userId).meetings;
    };
    // Every meetings route answers the account's refusal first.
    const auto route = [&service, meetingsOf](const char *method, const QString &path,
                                              std::function<Reply(Call &, MeetingsData &)> handler) {
        service.addRoute(QString::fromLatin1(method), path, Auth::Bearer, [meetingsOf, handler](Call &call) {
            MeetingsData &m = meetingsOf(call);
            if (auto refused = refusal(m))
                return *refused;
            return handler(call, m);
        });
    };

    route("GET", QStringLiteral("/vantorix/meetings"), [](Call &call, MeetingsData &m) {
        const qint64 limit = call.query.queryItemValue(QStringLiteral("limit")).toLongLong();
        QJsonArray array;
        for (const QJsonObject &meeting : m.meetings) {
            if (limit > 0 && array.size() >= limit)
                break;
            array << listed(meeting);
        }
        return Reply::json(QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("meetings"), array}});
    });

    route("POST", QStringLiteral("/vantorix/meetings"), [&state](Call &call, MeetingsData &m) {
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        BodyFields f(body);
        const auto link = f.string(QStringLiteral("meeting_url"), true);
        const auto languages = f.string(QStringLiteral("languages"), true);
        const auto model = f.string(QStringLiteral("model"), false);
        const auto provider = f.string(QStringLiteral("calendar_provider"), false);
        const auto eventId = f.string(QStringLiteral("calendar_event_id"), false);
        if (!f.ok())
            return Reply::error(400, f.error());
        if (link->trimmed().isEmpty())
            return Reply::error(400, QStringLiteral("\"meeting_url\" is empty"));
        QJsonObject meeting = newMeeting(state, *link);
        if (model)
            meeting.insert(QStringLiteral("model"), *model);
        if (eventId) {
            meeting.insert(QStringLiteral("calendar_event_id"), *eventId);
            for (const QJsonObject &event : m.events)
                if (event.value(QStringLiteral("event_id")).toString() == *eventId) {
                    meeting.insert(QStringLiteral("title"), event.value(QStringLiteral("title")));
                    meeting.insert(QStringLiteral("starts_at"), event.value(QStringLiteral("starts_at")));
                }
        }
        Q_UNUSED(provider);
        m.meetings.prepend(meeting);
        return meetingReply(meeting, 201);
    });

    route("GET", QStringLiteral("/vantorix/meetings/upcoming"),
          [](Call &, MeetingsData &m) { return Reply::json(upcomingAnswer(m)); });

    route("GET", QStringLiteral("/vantorix/meetings/settings"),
          [](Call &, MeetingsData &m) { return Reply::json(settingsAnswer(m)); });

    route("PUT", QStringLiteral("/vantorix/meetings/settings"), [](Call &call, MeetingsData &m) {
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        m.settings = deepMerge(effectiveSettings(m), body);
        return Reply::json(settingsAnswer(m));
    });

    route("POST", QStringLiteral("/vantorix/meetings/recordings"), [&state](Call &call, MeetingsData &m) {
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        BodyFields f(body);
        const auto id = f.string(kId, true);
        const auto platform = f.string(QStringLiteral("platform"), true);
        const auto startedAt = f.string(QStringLiteral("started_at"), true);
        if (!f.ok())
            return Reply::error(400, f.error());
        if (findById(m.meetings, *id))
            return Reply::error(409, QStringLiteral("This recording is registered already"));
        QJsonObject meeting = newMeeting(state, body.value(QStringLiteral("meeting_url")).toString());
        meeting.insert(kId, *id);
        meeting.insert(QStringLiteral("platform"), *platform);
        meeting.insert(QStringLiteral("source"), QStringLiteral("device"));
        meeting.insert(kStatus, QStringLiteral("recording"));
        meeting.insert(QStringLiteral("starts_at"), *startedAt);
        for (const char *key : {"title", "calendar_event_id", "model"})
            if (body.value(QLatin1String(key)).isString())
                meeting.insert(QLatin1String(key), body.value(QLatin1String(key)));
        m.meetings.prepend(meeting);
        return meetingReply(meeting, 201);
    });

    route("GET", QStringLiteral("/vantorix/meetings/{}"), [](Call &call, MeetingsData &m) {
        const QJsonObject *meeting = findById(m.meetings, call.args[0]);
        return meeting ? meetingReply(*meeting) : Reply::error(404, QStringLiteral("Meeting not found"));
    });

    route("DELETE", QStringLiteral("/vantorix/meetings/{}"), [](Call &call, MeetingsData &m) {
        const QString id = call.args[0];
        if (m.meetings.removeIf([&](const QJsonObject &x) { return x.value(kId).toString() == id; }) == 0)
            return Reply::error(404, QStringLiteral("Meeting not found"));
        return Reply::raw(204, QByteArray());
    });

    route("POST", QStringLiteral("/vantorix/meetings/{}/stop"), [](Call &call, MeetingsData &m) {
        QJsonObject *meeting = findById(m.meetings, call.args[0]);
        if (!meeting)
            return Reply::error(404, QStringLiteral("Meeting not found"));
        const QString status = meeting->value(kStatus).toString();
        if (status == QLatin1String("scheduled"))
            setStatus(*meeting, QStringLiteral("cancelled"));
        else if (status == QLatin1String("joining") || status == QLatin1String("recording"))
            setStatus(*meeting, QStringLiteral("processing"));
        return meetingReply(*meeting);
    });

    route("POST", QStringLiteral("/vantorix/meetings/{}/retry"), [](Call &call, MeetingsData &m) {
        QJsonObject *meeting = findById(m.meetings, call.args[0]);
        if (!meeting)
            return Reply::error(404, QStringLiteral("Meeting not found"));
        setStatus(*meeting, QStringLiteral("processing"));
        return meetingReply(*meeting);
    });

    route("POST", QStringLiteral("/vantorix/meetings/{}/upload"), [&service](Call &call, MeetingsData &m) {
        if (!findById(m.meetings, call.args[0]))
            return Reply::error(404, QStringLiteral("Meeting not found"));
        QJsonObject body;
        if (!call.jsonObject(&body) || !body.value(QStringLiteral("audio")).isObject())
            return badBody(QStringLiteral("\"audio\" is required"));
        const QString contentType =
            body.value(QStringLiteral("audio")).toObject().value(QStringLiteral("content_type")).toString();
        // A signed address of its own for each target, good for a while.
        const QString signature = QString::number(QRandomGenerator::system()->generate64(), 16);
        const qint64 expires = QDateTime::currentMSecsSinceEpoch() + m.uploadTargetSeconds * 1000;
        m.uploadSignatures.insert(call.args[0], {signature, expires});
        QUrl url = service.apiBaseUrl();
        url.setPath(QStringLiteral("/__uploads/meetings/") + call.args[0]);
        url.setQuery(QStringLiteral("expires=%1&signature=%2").arg(expires / 1000).arg(signature));
        const QString address = m.uploadTargetOverride.isEmpty() ? url.toString(QUrl::FullyEncoded)
                                                                 : m.uploadTargetOverride;
        const QJsonObject target{
            {QStringLiteral("url"), address},
            {QStringLiteral("method"), QStringLiteral("PUT")},
            {QStringLiteral("headers"), QJsonObject{{QStringLiteral("Content-Type"), contentType}}}};
        return Reply::json(QJsonObject{{QStringLiteral("success"), true},
                                       {QStringLiteral("upload"), QJsonObject{{QStringLiteral("audio"), target}}}});
    });

    route("POST", QStringLiteral("/vantorix/meetings/{}/uploaded"), [](Call &call, MeetingsData &m) {
        QJsonObject *meeting = findById(m.meetings, call.args[0]);
        if (!meeting)
            return Reply::error(404, QStringLiteral("Meeting not found"));
        QJsonObject body;
        if (!call.jsonObject(&body) || !body.value(QStringLiteral("audio")).isObject())
            return badBody(QStringLiteral("\"audio\" is required"));
        if (body.value(QStringLiteral("duration_seconds")).isDouble())
            meeting->insert(QStringLiteral("duration_seconds"),
                            qint64(body.value(QStringLiteral("duration_seconds")).toDouble()));
        setStatus(*meeting, QStringLiteral("processing"));
        return meetingReply(*meeting);
    });

    // The upload store behind the signed targets: the audio's bytes, by
    // meeting, when the address's signature is the one handed out and has not
    // expired (403 otherwise, as a storage service answers).
    service.addRoute("PUT", "/__uploads/meetings/{}", Auth::None, [&state](Call &call) {
        for (UserData *d : state.allData()) {
            MeetingsData &m = d->meetings;
            if (!findById(m.meetings, call.args[0]))
                continue;
            const auto signature = m.uploadSignatures.constFind(call.args[0]);
            if (signature == m.uploadSignatures.cend()
                || call.query.queryItemValue(QStringLiteral("signature")) != signature->first)
                return Reply::error(403, QStringLiteral("The request signature does not match"));
            if (QDateTime::currentMSecsSinceEpoch() >= signature->second)
                return Reply::error(403, QStringLiteral("Request has expired"));
            m.uploadedBytes.insert(call.args[0], call.body.size());
            m.uploads.insert(call.args[0], call.body);
            return Reply::raw(200, QByteArray());
        }
        return Reply::error(404, QStringLiteral("Meeting not found"));
    });

    if (!service.options().testControl)
        return;
    // {"email": …, then any of: "meetings": [..] (put in front, newest first),
    //  "events": [..] (replace), "calendars": {"google","outlook"},
    //  "settings": {..} (merged), "status": {"id", "status", other keys merged},
    //  "refusal": "" | "not_offered" | "payment", "detail": {..} (the 402's),
    //  "upload_target_seconds": how long a signed target lives (negative: expired),
    //  "upload_target_url": an address handed out in place of the signed one ("": none)}
    service.addRoute("POST", "/__control/meetings", Auth::None, [&state](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body) || !body.value(QStringLiteral("email")).isString())
            return badBody(QStringLiteral("\"email\" is required"));
        MeetingsData &m = state.data(state.userForEmail(body.value(QStringLiteral("email")).toString()).id).meetings;
        const QJsonArray seeded = body.value(QStringLiteral("meetings")).toArray();
        for (qsizetype i = seeded.size() - 1; i >= 0; --i)
            m.meetings.prepend(seeded.at(i).toObject());
        if (body.value(QStringLiteral("events")).isArray()) {
            m.events.clear();
            for (const QJsonValue &event : body.value(QStringLiteral("events")).toArray())
                m.events << event.toObject();
        }
        if (body.value(QStringLiteral("calendars")).isObject())
            m.calendars = body.value(QStringLiteral("calendars")).toObject();
        if (body.value(QStringLiteral("settings")).isObject())
            m.settings = deepMerge(effectiveSettings(m), body.value(QStringLiteral("settings")).toObject());
        if (body.value(kStatus).isObject()) {
            const QJsonObject change = body.value(kStatus).toObject();
            QJsonObject *meeting = findById(m.meetings, change.value(kId).toString());
            if (!meeting)
                return Reply::error(404, QStringLiteral("Meeting not found"));
            for (auto it = change.begin(); it != change.end(); ++it)
                if (it.key() != kStatus)
                    meeting->insert(it.key(), it.value());
            setStatus(*meeting, change.value(kStatus).toString());
        }
        if (body.value(QStringLiteral("upload_target_seconds")).isDouble())
            m.uploadTargetSeconds = qint64(body.value(QStringLiteral("upload_target_seconds")).toDouble());
        if (body.value(QStringLiteral("upload_target_url")).isString())
            m.uploadTargetOverride = body.value(QStringLiteral("upload_target_url")).toString();
        if (body.value(QStringLiteral("refusal")).isString()) {
            m.refusal = body.value(QStringLiteral("refusal")).toString();
            m.refusalDetail = body.value(QStringLiteral("detail")).toObject();
        }
        return Reply::json(QJsonObject{{QStringLiteral("success"), true}});
    });
}

} // namespace devservice::routes

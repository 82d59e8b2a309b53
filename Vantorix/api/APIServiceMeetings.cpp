// The meetings family: one request helper with its own refusal texts and its
// one repeat after a 401, and the typed calls over it.
#include "api/APIService.h"

#include "api/APIError.h"
#include "api/APILogging.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/StrictJson.h"

#include <QMap>
#include <QNetworkRequest>

namespace {

const QString kMeetingsBase = QStringLiteral("/vantorix/meetings");
const QString kNotOffered = QStringLiteral("Meetings aren\u2019t available yet. Try again later.");

QString bearerOf(const QNetworkRequest &request)
{
    const QByteArray auth = request.rawHeader("Authorization");
    return auth.startsWith("Bearer ") ? QString::fromUtf8(auth.mid(7)) : QString();
}

QString meetingPath(const QString &id, const QString &rest = {})
{
    return QLatin1Char('/') + APIService::pathSegment(id) + rest;
}

VantorixMeeting meetingEnvelope(const QByteArray &body)
{
    return json::Reader(json::parseObject(body)).record<VantorixMeeting>(QStringLiteral("meeting"));
}

VantorixMeetingSettings settingsEnvelope(const QByteArray &body)
{
    return json::Reader(json::parseObject(body)).record<VantorixMeetingSettings>(QStringLiteral("settings"));
}

// Only a web page is opened for an upgrade.
std::optional<QUrl> upgradePage(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return std::nullopt;
    return url;
}

} // namespace

MeetingsAPIError APIService::meetingsRefusal(int status, const QByteArray &body, const QString &path)
{
    const std::optional<QJsonObject> top = json::tryParseObject(body);
    std::optional<QJsonObject> detail;
    if (top && top->value(QStringLiteral("detail")).isObject())
        detail = top->value(QStringLiteral("detail")).toObject();
    const std::optional<QString> error = json::stringMember(top, QStringLiteral("error"));

    if (status == 404 && error == QStringLiteral("Not found")
        && path.split(QLatin1Char('/'), Qt::SkipEmptyParts).size() < 2)
        return MeetingsAPIError(404, kNotOffered);
    if (status == 502)
        return MeetingsAPIError(502, kNotOffered);

    QString message = QStringLiteral("Something went wrong (%1).").arg(status);
    if (const auto detailMessage = json::stringMember(detail, QStringLiteral("message")))
        message = *detailMessage;
    else if (error)
        message = *error;
    std::optional<QUrl> upgrade;
    if (const auto link = json::stringMember(detail, QStringLiteral("upgrade_url")))
        upgrade = upgradePage(*link);
    return MeetingsAPIError(status, message, upgrade);
}

QString APIService::meetingsQueryString(const QList<QPair<QString, std::optional<QString>>> &pairs)
{
    QMap<QString, QString> kept;
    for (const auto &pair : pairs)
        if (pair.second && !pair.second->isEmpty())
            kept.insert(pair.first, *pair.second);
    if (kept.isEmpty())
        return {};
    // Each name and value is encoded whole, "+" and "&" included (a query
    // reader takes a raw "+" for a space).
    QStringList items;
    for (auto it = kept.begin(); it != kept.end(); ++it)
        items << queryValue(it.key()) + QLatin1Char('=') + queryValue(it.value());
    return QLatin1Char('?') + items.join(QLatin1Char('&'));
}

QCoro::Task<QByteArray> APIService::meetingsRequest(QString path, QString method, std::optional<QJsonObject> body,
                                                    bool retried)
{
    QNetworkRequest request = authorizedRequest(kMeetingsBase + path, method);
    request.setTransferTimeout(kMeetingsTimeoutMs);
    std::optional<QByteArray> bytes;
    if (body)
        bytes = json::compact(*body);
    const HttpReply reply = co_await send(request, method.toLatin1(), bytes);
    if (reply.status < 0)
        throw APIError::invalidResponse();
    if (reply.status >= 200 && reply.status <= 299)
        co_return reply.body;
    if (reply.status == 401 && !retried) {
        // A renewal that ended after this request left has its token already;
        // otherwise this one asks for a new token (joining any under way).
        bool renewed = (co_await tokenRenewedSince(bearerOf(request))).has_value();
        if (!renewed)
            renewed = (co_await reconnectDevice()).has_value();
        if (renewed)
            co_return co_await meetingsRequest(path, method, body, true);
    }
    throw meetingsRefusal(reply.status, reply.body, path);
}

QCoro::Task<VantorixUpcomingMeetings> APIService::upcomingMeetings(std::optional<QString> model, QStringList languages)
{
    const QString query = meetingsQueryString(
        {{QStringLiteral("model"), model}, {QStringLiteral("languages"), languages.join(QLatin1Char(','))}});
    const QByteArray body = co_await meetingsRequest(QStringLiteral("/upcoming") + query, QStringLiteral("GET"));
    co_return VantorixUpcomingMeetings::fromJson(json::parseObject(body));
}

QCoro::Task<QList<VantorixMeeting>> APIService::listMeetings(int limit)
{
    MeetingList list = co_await listMeetingsCountingUnreadable(limit);
    co_return std::move(list.meetings);
}

QCoro::Task<APIService::MeetingList> APIService::listMeetingsCountingUnreadable(int limit)
{
    const QByteArray body = co_await meetingsRequest(QStringLiteral("?limit=") + QString::number(limit),
                                                     QStringLiteral("GET"));
    // At most what was asked for; a meeting that does not decode is left out
    // and named in the log, so it hides none of the others.
    QStringList skipped;
    MeetingList list;
    list.meetings = json::Reader(json::parseObject(body))
                        .recordsSkipping<VantorixMeeting>(QStringLiteral("meetings"), skipped, limit);
    list.unreadable = int(skipped.size());
    logSkippedRecords(QStringLiteral("meetings"), skipped);
    co_return list;
}

QCoro::Task<VantorixMeeting> APIService::meeting(QString id)
{
    const QString path = meetingPath(id);
    co_return meetingEnvelope(co_await meetingsRequest(path, QStringLiteral("GET")));
}

QCoro::Task<VantorixMeeting> APIService::createMeeting(QString link, std::optional<VantorixUpcomingMeeting> event,
                                                       std::optional<QString> model, QStringList languages)
{
    QJsonObject body{{"meeting_url", link}, {"languages", languages.join(QLatin1Char(','))}};
    if (model && !model->isEmpty())
        body.insert("model", *model);
    if (event) {
        body.insert("calendar_provider", event->calendar_provider);
        body.insert("calendar_event_id", event->event_id);
    }
    co_return meetingEnvelope(co_await meetingsRequest(QString(), QStringLiteral("POST"), body));
}

QCoro::Task<VantorixMeeting> APIService::stopMeeting(QString id)
{
    const QString path = meetingPath(id, QStringLiteral("/stop"));
    co_return meetingEnvelope(co_await meetingsRequest(path, QStringLiteral("POST"), QJsonObject()));
}

QCoro::Task<VantorixMeeting> APIService::retryMeeting(QString id)
{
    const QString path = meetingPath(id, QStringLiteral("/retry"));
    co_return meetingEnvelope(co_await meetingsRequest(path, QStringLiteral("POST"), QJsonObject()));
}

QCoro::Task<void> APIService::deleteMeeting(QString id)
{
    const QString path = meetingPath(id);
    co_await meetingsRequest(path, QStringLiteral("DELETE"));
}

QCoro::Task<VantorixMeetingSettings> APIService::meetingSettings(std::optional<QString> model)
{
    const QString query = meetingsQueryString({{QStringLiteral("model"), model}});
    co_return settingsEnvelope(co_await meetingsRequest(QStringLiteral("/settings") + query, QStringLiteral("GET")));
}

QCoro::Task<VantorixMeetingSettings> APIService::updateMeetingSettings(QJsonObject changes)
{
    co_return settingsEnvelope(co_await meetingsRequest(QStringLiteral("/settings"), QStringLiteral("PUT"), changes));
}

QCoro::Task<VantorixMeeting> APIService::createMeetingRecording(MeetingRecordingRegistration recording)
{
    const QJsonObject body = recording.body();
    co_return meetingEnvelope(co_await meetingsRequest(QStringLiteral("/recordings"), QStringLiteral("POST"), body));
}

QCoro::Task<RecordingUploadTarget> APIService::requestMeetingUpload(QString meetingID, QString contentType,
                                                                    qint64 bytes)
{
    const QString path = meetingPath(meetingID, QStringLiteral("/upload"));
    const QJsonObject body{{"audio", QJsonObject{{"content_type", contentType}, {"bytes", bytes}}}};
    const QByteArray answer = co_await meetingsRequest(path, QStringLiteral("POST"), body);
    const json::Reader top(json::parseObject(answer));
    const json::Reader upload(top.objectValue(QStringLiteral("upload")), QStringLiteral("upload"));
    co_return upload.record<RecordingUploadTarget>(QStringLiteral("audio"));
}

QCoro::Task<VantorixMeeting> APIService::markMeetingUploaded(QString meetingID, QString contentType,
                                                             std::optional<double> durationSeconds,
                                                             std::optional<QString> endedAt)
{
    const QString path = meetingPath(meetingID, QStringLiteral("/uploaded"));
    QJsonObject body{{"audio", QJsonObject{{"content_type", contentType}}}, {"channels", "me_others"}};
    if (durationSeconds && *durationSeconds > 0)
        body.insert("duration_seconds", *durationSeconds);
    if (endedAt)
        body.insert("ended_at", *endedAt);
    co_return meetingEnvelope(co_await meetingsRequest(path, QStringLiteral("POST"), body));
}

#include "calls/MeetingRecordingService.h"

#include "api/APIService.h"
#include "api/MeetingsAPIError.h"
#include "api/NetworkAccess.h"
#include "api/RequestDeadline.h"
#include "foundation/FileLog.h"
#include "platform/RegularFile.h"

#include <QCoroNetworkReply>

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>

namespace {

constexpr qint64 kCallTimeoutMs = 30000;
constexpr qint64 kUploadTimeoutMs = 6 * 3600 * 1000;

QString segment(const QString &id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

const QString kMeetingsBase = QStringLiteral("/vantorix/meetings");

// The service's refusal, read as the meetings family reads every other
// answer of its own: the detail's message and upgrade link, its fixed texts.
MeetingsRefusal refusalOf(int status, const QByteArray &body, const QString &path)
{
    const QString inFamily = path.startsWith(kMeetingsBase) ? path.mid(kMeetingsBase.size()) : path;
    const MeetingsAPIError error = APIService::meetingsRefusal(status, body, inFamily);
    MeetingsRefusal r;
    r.status = int(error.status());
    r.message = error.message();
    if (const std::optional<QUrl> upgrade = error.upgradeURL())
        r.upgradeURL = upgrade->toString();
    return r;
}

} // namespace

NetworkMeetingRecordingService::NetworkMeetingRecordingService(QNetworkAccessManager &network, Scheduler &scheduler,
                                                               AuthorizedRequest request, RenewAfterRefusal renew)
    : m_network(network), m_scheduler(scheduler), m_request(std::move(request)), m_renew(std::move(renew))
{}

bool NetworkMeetingRecordingService::isAllowedTarget(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QHostAddress host(url.host());
    return url.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback());
}

QCoro::Task<MeetingsAnswer> NetworkMeetingRecordingService::call(QString path, QString method,
                                                                 std::optional<QJsonObject> body, QString key)
{
    MeetingsAnswer answer;
    const QByteArray bytes = body ? QJsonDocument(*body).toJson(QJsonDocument::Compact) : QByteArray();
    QVariant status;
    QByteArray data;
    QString error;
    for (bool retried = false;; retried = true) {
        QNetworkRequest request;
        try {
            request = m_request(path, method);
        } catch (const std::exception &e) {
            answer.error = QString::fromUtf8(e.what());
            co_return answer;
        }
        refuseRedirects(request);
        QNetworkReply *reply = m_network.sendCustomRequest(request, method.toLatin1(), bytes);
        RequestDeadline::arm(reply, kCallTimeoutMs, m_scheduler);
        co_await qCoro(reply).waitForFinished();
        status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        data = reply->readAll();
        error = reply->errorString();
        reply->deleteLater();
        const int refused = status.isValid() ? status.toInt() : 0;
        if ((refused != 401 && refused != 403) || retried || !m_renew)
            break;
        const QByteArray authorization = request.rawHeader("Authorization");
        const QString usedToken = authorization.startsWith("Bearer ")
            ? QString::fromLatin1(authorization.mid(int(qstrlen("Bearer "))))
            : QString();
        if (usedToken.isEmpty())
            break;
        QCoro::Task<bool> renewing = m_renew(usedToken);
        if (!co_await std::move(renewing))
            break;
        verboseLog(
            QStringLiteral("[MeetingRecordingService] %1 %2 refused with its token during a renewal: sent once more")
                .arg(method, path));
    }
    if (!status.isValid()) {
        answer.error = error;
        co_return answer;
    }
    const int code = status.toInt();
    if (code < 200 || code > 299) {
        answer.refusal = refusalOf(code, data, path);
        co_return answer;
    }
    const QJsonObject o = QJsonDocument::fromJson(data).object();
    if (!key.isEmpty()) {
        QJsonObject inner = o.value(key).toObject();
        if (key == QLatin1String("upload"))
            inner = inner.value(QStringLiteral("audio")).toObject();
        if (inner.isEmpty() && method != QLatin1String("DELETE")) {
            answer.error = QStringLiteral("The server's answer could not be read.");
            co_return answer;
        }
        answer.object = inner;
    }
    answer.ok = true;
    co_return answer;
}

QCoro::Task<MeetingsAnswer> NetworkMeetingRecordingService::createMeetingRecording(MeetingRecording record)
{
    QJsonObject body{{QStringLiteral("id"), record.id},
                     {QStringLiteral("platform"), record.platform},
                     {QStringLiteral("started_at"), record.startedAt}};
    auto put = [&body](const char *key, const std::optional<QString> &v) {
        if (v && !v->isEmpty())
            body.insert(QLatin1String(key), *v);
    };
    put("title", record.title);
    put("meeting_url", record.meetingURL);
    put("model", record.model);
    put("languages", record.languages);
    if (record.calendarProvider && record.calendarEventID) {
        body.insert(QStringLiteral("calendar_provider"), *record.calendarProvider);
        body.insert(QStringLiteral("calendar_event_id"), *record.calendarEventID);
    }
    auto task = call(QStringLiteral("/vantorix/meetings/recordings"), QStringLiteral("POST"), body,
                     QStringLiteral("meeting"));
    co_return co_await std::move(task);
}

QCoro::Task<MeetingsAnswer> NetworkMeetingRecordingService::requestMeetingUpload(QString id, qint64 bytes)
{
    const QJsonObject body{
        {QStringLiteral("audio"),
         QJsonObject{{QStringLiteral("content_type"), QStringLiteral("audio/aac")}, {QStringLiteral("bytes"), bytes}}}};
    auto task = call(QStringLiteral("/vantorix/meetings/%1/upload").arg(segment(id)), QStringLiteral("POST"), body,
                     QStringLiteral("upload"));
    co_return co_await std::move(task);
}

QCoro::Task<MeetingsAnswer> NetworkMeetingRecordingService::markMeetingUploaded(QString id,
                                                                                std::optional<double> seconds,
                                                                                std::optional<QString> endedAt)
{
    QJsonObject body{{QStringLiteral("audio"),
                      QJsonObject{{QStringLiteral("content_type"), QStringLiteral("audio/aac")},
                                  {QStringLiteral("channels"), QStringLiteral("me_others")}}}};
    if (seconds && *seconds > 0)
        body.insert(QStringLiteral("duration_seconds"), *seconds);
    if (endedAt)
        body.insert(QStringLiteral("ended_at"), *endedAt);
    auto task = call(QStringLiteral("/vantorix/meetings/%1/uploaded").arg(segment(id)), QStringLiteral("POST"), body,
                     QStringLiteral("meeting"));
    co_return co_await std::move(task);
}

QCoro::Task<MeetingsAnswer> NetworkMeetingRecordingService::deleteMeeting(QString id)
{
    auto task = call(QStringLiteral("/vantorix/meetings/%1").arg(segment(id)), QStringLiteral("DELETE"), std::nullopt,
                     QString());
    co_return co_await std::move(task);
}

QCoro::Task<MeetingsAnswer> NetworkMeetingRecordingService::putFile(QString path, QJsonObject target)
{
    MeetingsAnswer answer;
    const QUrl url(target.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    if (!isAllowedTarget(url)) {
        answer.error = QStringLiteral("The upload address is not a secure web address.");
        co_return answer;
    }
    auto *file = new QFile;
    if (!regularfile::open(*file, path, regularfile::kAnySize)) {
        delete file;
        answer.error = QStringLiteral("The recording could not be read.");
        co_return answer;
    }
    QNetworkRequest request(url);
    refuseRedirects(request);
    request.setTransferTimeout(60000);
    const QJsonObject headers = target.value(QStringLiteral("headers")).toObject();
    for (auto it = headers.begin(); it != headers.end(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toString().toUtf8());
    const QString method = target.value(QStringLiteral("method")).toString(QStringLiteral("PUT"));
    QNetworkReply *reply = m_network.sendCustomRequest(request, method.toLatin1(), file);
    file->setParent(reply);
    RequestDeadline::arm(reply, kUploadTimeoutMs, m_scheduler);
    co_await qCoro(reply).waitForFinished();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QString error = reply->errorString();
    reply->deleteLater();
    if (!status.isValid()) {
        answer.error = error;
        co_return answer;
    }
    const int code = status.toInt();
    if (code < 200 || code > 299) {
        answer.refusal = MeetingsRefusal{
            code, QStringLiteral("The recording could not be uploaded (%1).").arg(code), {}};
        co_return answer;
    }
    answer.ok = true;
    co_return answer;
}

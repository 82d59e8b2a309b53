#include "transcription/OpenRouterTranscription.h"
#include "transcription/OpenRouterCustomModels.h"
#include "platform/SchedulerSleep.h"
#include "transcription/ServiceEndpoints.h"
#include "transcription/TranscriptionSettings.h"

#include "api/NetworkAccess.h"
#include "api/RequestDeadline.h"

#include "platform/Clock.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include <cmath>

#include <QCoroNetworkReply>

namespace OpenRouterTranscription {

namespace {
const QString kService = QString::fromLatin1(keychainService);
const QString kAccount = QString::fromLatin1(keychainAccount);

bool hasLineBreak(const QString &s)
{
    return s.contains('\n') || s.contains('\r');
}
} // namespace

QString defaultOrigin()
{
    return QStringLiteral("https://openrouter.ai");
}

QString origin(const UserDefaults &settings)
{
    QString value = settings::read(settings, transcriptionsettings::kOpenRouterOrigin);
    while (value.endsWith('/'))
        value.chop(1);
    const QUrl url(value);
    if (value.isEmpty() || !url.isValid() || url.host().isEmpty() || !isSecureOrLoopback(url)
        || url.scheme().startsWith(QLatin1String("ws")))
        return defaultOrigin();
    return value;
}

QUrl endpoint(const UserDefaults &settings, const QString &path, const QString &query)
{
    QUrl url(origin(settings) + path);
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

const QStringList &knownModelIDs()
{
    static const QStringList ids = {"microsoft/mai-transcribe-2", "openai/gpt-transcribe",
                                    "openai/gpt-4o-mini-transcribe", "openai/gpt-4o-transcribe"};
    return ids;
}

std::optional<QString> modelID(const QString &code, const UserDefaults &settings)
{
    static const QList<QPair<QString, QString>> table = {
        {"microsoft/mai-transcribe-2", "microsoft/mai-transcribe-2"},
        {"gpt4o-mini-transcribe", "openai/gpt-4o-mini-transcribe"},
        {"gpt-4o-mini-transcribe", "openai/gpt-4o-mini-transcribe"},
        {"gpt-transcribe", "openai/gpt-transcribe"},
        {"gpt-4o-transcribe", "openai/gpt-4o-transcribe"},
    };
    for (const auto &row : table)
        if (row.first == code)
            return row.second;
    if (OpenRouterCustomModels::contains(code, settings))
        return code;
    return std::nullopt;
}

std::optional<QString> loadKey(SecretStore &secrets)
{
    const auto r = secrets.read(kService, kAccount);
    if (r.status != SecretStore::Status::Ok || r.value.isEmpty())
        return std::nullopt;
    const QString text = QString::fromUtf8(r.value);
    if (text.toUtf8() != r.value) // not valid UTF-8
        return std::nullopt;
    return text;
}

void saveKey(SecretStore &secrets, const QString &key)
{
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty() || hasLineBreak(trimmed))
        throw Failure(QStringLiteral("Enter a valid OpenRouter key."));
    SecretStore &store = secrets;
    SecretStore::Status status = store.update(kService, kAccount, trimmed.toUtf8());
    if (status == SecretStore::Status::NotFound)
        status = store.add(kService, kAccount, trimmed.toUtf8());
    if (status != SecretStore::Status::Ok)
        throw Failure(QStringLiteral("Could not save the key in Keychain (%1).").arg(SecretStore::statusCode(status)));
}

void deleteKey(SecretStore &secrets, UserDefaults &settings)
{
    const SecretStore::Status status = secrets.remove(kService, kAccount);
    if (status != SecretStore::Status::Ok && status != SecretStore::Status::NotFound)
        throw Failure(
            QStringLiteral("Could not remove the key from Keychain (%1).").arg(SecretStore::statusCode(status)));
    settings.setBool(transcriptionsettings::kOpenRouterDirectEnabled.name, false);
}

QCoro::Task<void> testKey(QNetworkAccessManager &nam, const UserDefaults &settings, Scheduler &scheduler, QString key)
{
    if (key.isEmpty() || hasLineBreak(key))
        throw Failure(QStringLiteral("Enter an OpenRouter key first."));
    QNetworkRequest request(endpoint(settings, QStringLiteral("/api/v1/key")));
    request.setRawHeader("Authorization", "Bearer " + key.toUtf8());
    request.setTransferTimeout(15000);
    refuseRedirects(request);
    QNetworkReply *sent = nam.get(request);
    RequestDeadline::arm(sent, 15000, scheduler);
    OwnedReply reply(co_await sent);
    if (RequestDeadline::expired(reply.get()))
        throw Failure(RequestDeadline::description());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw Failure(reply->errorString());
    if (status.toInt() != 200)
        throw Failure(QStringLiteral("OpenRouter could not validate this key. Check the key and try again."));
}

Request makeRequest(const UserDefaults &settings, const QByteArray &audio, const QString &model,
                    const QString &language, const QString &apiKey)
{
    if (audio.isEmpty())
        throw Failure(QStringLiteral("No audio was recorded."));
    if (apiKey.isEmpty() || hasLineBreak(apiKey))
        throw Failure(QStringLiteral("Save your OpenRouter key in Settings first."));
    if (!knownModelIDs().contains(model) && !OpenRouterCustomModels::contains(model, settings))
        throw Failure(QStringLiteral("Add this transcription model in OpenRouter settings first."));

    const QString boundary = QStringLiteral("Vantorix-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QByteArray b = boundary.toUtf8();
    QByteArray body;
    auto field = [&](const char *name, const QString &value) {
        body += "--" + b + "\r\n";
        body += QByteArray("Content-Disposition: form-data; name=\"") + name + "\"\r\n\r\n";
        body += value.toUtf8() + "\r\n";
    };
    field("model", model);
    field("response_format", QStringLiteral("json"));
    if (!language.isEmpty() && language != QLatin1String("auto"))
        field("language", language);
    body += "--" + b + "\r\n";
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"recording.wav\"\r\n";
    body += "Content-Type: audio/wav\r\n\r\n";
    body += audio;
    body += "\r\n--" + b + "--\r\n";

    QNetworkRequest request(endpoint(settings, QStringLiteral("/api/v1/audio/transcriptions")));
    request.setTransferTimeout(65000);
    refuseRedirects(request);
    request.setRawHeader("Authorization", "Bearer " + apiKey.toUtf8());
    request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + b);
    request.setRawHeader("X-OpenRouter-Title", "Vantorix for Linux");
    return Request{request, body, boundary};
}

QString transcript(const QByteArray &body, std::optional<int> status)
{
    if (!status)
        throw Failure(QStringLiteral("OpenRouter did not return a response."));
    const int s = *status;
    if (s >= 200 && s <= 299) {
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        const QJsonValue text = doc.object().value(QStringLiteral("text"));
        if (!doc.isObject() || !text.isString())
            throw Failure(QStringLiteral("OpenRouter returned an invalid transcript."));
        return text.toString().trimmed();
    }
    switch (s) {
    case 401:
    case 403:
        throw Failure(QStringLiteral("OpenRouter rejected this key. Check the key and its permissions in Settings."));
    case 402:
        throw Failure(QStringLiteral("Your OpenRouter account needs credits."));
    case 429:
    case 502:
    case 503:
    case 504:
        throw Failure(QStringLiteral("OpenRouter is still busy. Please try Groq or another model."));
    default:
        throw Failure(QStringLiteral("OpenRouter transcription failed (HTTP %1).").arg(s));
    }
}

static std::optional<QDateTime> parseHttpDate(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral("^([A-Za-z]{3}, \\d{2} [A-Za-z]{3} \\d{4} \\d{2}:\\d{2}:\\d{2}) (GMT|UTC)$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QDateTime t = QLocale::c().toDateTime(m.captured(1), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"));
    if (!t.isValid())
        return std::nullopt;
    t.setTimeZone(QTimeZone::utc());
    return t;
}

std::optional<double> retryDelay(int status, const std::optional<QByteArray> &retryAfter, int attempt,
                                 const QDateTime &now)
{
    if (attempt > 1)
        return std::nullopt;
    if (status != 429 && status != 500 && status != 502 && status != 503 && status != 504)
        return std::nullopt;
    const double fallback = 0.75 * std::pow(2.0, attempt);
    if (!retryAfter)
        return fallback;
    const QString value = QString::fromLatin1(*retryAfter);
    double delay = fallback;
    bool ok = false;
    const double number = (value.isEmpty() || value.front().isSpace()) ? 0 : value.toDouble(&ok);
    if (ok) {
        delay = number;
    } else if (const auto date = parseHttpDate(value)) {
        delay = double(now.msecsTo(*date)) / 1000.0;
    } else {
        return fallback;
    }
    if (!std::isfinite(delay) || delay > 8.0)
        return std::nullopt;
    return delay < 0 ? 0.0 : delay;
}

void Cancellation::cancel()
{
    m_cancelled = true;
    if (m_reply)
        m_reply->abort();
}

void Cancellation::track(QNetworkReply *reply)
{
    m_reply = reply;
    if (m_cancelled)
        reply->abort();
}

QCoro::Task<QString> transcribe(QNetworkAccessManager &nam, Scheduler &scheduler, Clock &clock, Request request,
                                std::function<void(int attempt)> onRetry, std::shared_ptr<Cancellation> cancellation)
{
    const auto cancelled = [&cancellation] { return cancellation && cancellation->isCancelled(); };
    const QString cancelledText = QStringLiteral("The transcription was canceled.");
    for (int attempt = 0;; ++attempt) {
        if (cancelled())
            throw Failure(cancelledText);
        QNetworkRequest http = request.request;
        refuseRedirects(http);
        QNetworkReply *sent = nam.post(http, request.body);
        if (cancellation)
            cancellation->track(sent);
        RequestDeadline::arm(sent, http.transferTimeout(), scheduler);
        // A cancel aborts the reply, which finishes inside abort() and resumes
        // this coroutine there: the reply is deleted later, not under its own call.
        OwnedReply reply(co_await sent);
        if (cancelled())
            throw Failure(cancelledText);
        if (RequestDeadline::expired(reply.get()))
            throw Failure(RequestDeadline::description());
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            throw Failure(reply->errorString());
        std::optional<QByteArray> retryAfter;
        if (reply->hasRawHeader("Retry-After"))
            retryAfter = reply->rawHeader("Retry-After");
        if (const auto delay = retryDelay(status.toInt(), retryAfter, attempt, clock.now())) {
            if (onRetry)
                onRetry(attempt + 1);
            co_await SchedulerSleep{scheduler, qint64(std::llround(*delay * 1000.0))};
            continue;
        }
        co_return transcript(reply->readAll(), status.toInt());
    }
}

} // namespace OpenRouterTranscription

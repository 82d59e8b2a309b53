#include "pipeline/HTTPTranscriptionAnswer.h"

#include "foundation/SessionCredentialStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>

namespace httpanswer {

static QString webOrigin()
{
    // The web site shares the API's origin.
    QUrl url(hostedAPIOrigin());
    url.setPath(QString());
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
}

QString pricingPageURL()
{
    return webOrigin() + QStringLiteral("/pricing");
}

QString webPageURL(const QString &path)
{
    return webOrigin() + path;
}

QString connectPageURL()
{
    return webOrigin() + QStringLiteral("/vantorix/connect");
}

std::optional<QString> safeUpgradeURL(const QString &candidate)
{
    const QUrl url(candidate.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return std::nullopt;
    return url.toString();
}

} // namespace httpanswer

using namespace httpanswer;

static std::optional<qint64> integerMember(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (d != double(qint64(d)))
        return std::nullopt;
    return qint64(d);
}

static std::optional<QString> stringMember(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

static std::optional<QJsonObject> jsonObject(const std::optional<QByteArray> &data)
{
    if (!data || data->isEmpty())
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(*data);
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

HTTPAnswerOutcome classifyHTTPTranscriptionAnswer(const HTTPAnswerInput &in)
{
    HTTPAnswerOutcome out;
    if (in.errorText) {
        out.report = HTTPAnswerReport::FailureHandler;
        out.logLine = QStringLiteral("[HTTPTranscriptionAnswer] ❌ Transcription error: %1").arg(*in.errorText);
        out.message = *in.errorText;
        out.failureCode = in.errorKind;
        out.transcriptionText = QStringLiteral("Network error: ") + *in.errorText;
        out.statusLine = QStringLiteral("Network error");
        return out;
    }
    if (!in.isHTTP) {
        out.report = HTTPAnswerReport::FailureHandler;
        out.logLine = QStringLiteral("[HTTPTranscriptionAnswer] ❌ Invalid response type");
        out.message = QStringLiteral("Invalid response");
        out.failureCode = QStringLiteral("bad_response");
        out.transcriptionText = QStringLiteral("Invalid response");
        out.statusLine = QStringLiteral("Network error");
        return out;
    }
    const bool hasData = in.data && !in.data->isEmpty();
    if (in.status == 429) {
        out.report = HTTPAnswerReport::Event;
        out.logLine = QStringLiteral("[HTTPTranscriptionAnswer] ❌ Quota exceeded (429)");
        const auto body = jsonObject(in.data);
        const QJsonValue detail = body ? body->value(QStringLiteral("detail")) : QJsonValue();
        const auto message = detail.isObject() ? stringMember(detail.toObject(), QStringLiteral("message"))
                                               : std::nullopt;
        if (message) {
            const QJsonObject d = detail.toObject();
            out.message = *message;
            out.transcriptionText = QStringLiteral("Quota exceeded");
            out.statusLine = QStringLiteral("Daily limit reached");
            const auto given = stringMember(d, QStringLiteral("upgrade_url"));
            const auto safe = given ? safeUpgradeURL(*given) : std::nullopt;
            out.upgrade = UpgradeWindowRequest{*message, safe.value_or(pricingPageURL()),
                                               integerMember(d, QStringLiteral("current_usage")),
                                               integerMember(d, QStringLiteral("limit"))};
        } else {
            out.message = QStringLiteral("Daily limit reached");
            out.transcriptionText = QStringLiteral("Daily limit reached");
            out.statusLine = QStringLiteral("Quota exceeded");
            out.upgrade = UpgradeWindowRequest{
                QStringLiteral("Daily limit reached. Upgrade to premium for unlimited transcriptions!"),
                pricingPageURL(), std::nullopt, std::nullopt};
        }
        return out;
    }
    if (in.status == 401) {
        out.report = HTTPAnswerReport::Event;
        out.logLine = QStringLiteral("[HTTPTranscriptionAnswer] ❌ Authentication required (401)");
        out.transcriptionText = QStringLiteral("Authentication required");
        out.statusLine = kSignInStatus;
        const auto body = jsonObject(in.data);
        const QJsonValue detail = body ? body->value(QStringLiteral("detail")) : QJsonValue();
        const auto message = detail.isObject() ? stringMember(detail.toObject(), QStringLiteral("message"))
                                               : std::nullopt;
        const auto given = detail.isObject() ? stringMember(detail.toObject(), QStringLiteral("upgrade_url"))
                                             : std::nullopt;
        if (message && given) {
            out.message = *message;
            // An address the service sent is only passed on when it is http(s).
            out.upgrade = UpgradeWindowRequest{*message, safeUpgradeURL(*given).value_or(connectPageURL()),
                                               std::nullopt, std::nullopt};
        } else {
            out.message = QStringLiteral("Authentication required");
            out.upgrade = UpgradeWindowRequest{
                QStringLiteral("Please connect the Vantorix app on this computer to your web account at ")
                    + connectPageURL(),
                connectPageURL(), std::nullopt, std::nullopt};
        }
        return out;
    }
    if (in.status == 200 && !hasData) {
        out.report = HTTPAnswerReport::FailureHandler;
        out.logLine = QStringLiteral("[HTTPTranscriptionAnswer] ❌ No data received");
        out.message = QStringLiteral("No response received");
        out.failureCode = QStringLiteral("bad_response");
        out.transcriptionText = QStringLiteral("No response received");
        out.statusLine = kNoAnswerStatus;
        return out;
    }
    if (in.status == 200) {
        out.deleteTakeFile = true;
        out.report = HTTPAnswerReport::Event;
        // An answer that cannot be read as the service's (a captive portal's
        // page, a cut or garbled body, another shape) says nothing about the
        // take: it is kept for another try, like an answer that never came.
        const auto unreadable = [&out] {
            out.report = HTTPAnswerReport::FailureHandler;
            out.failureCode = QStringLiteral("bad_response");
            out.deleteTakeFile = false;
        };
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(*in.data, &error);
        if (error.error != QJsonParseError::NoError) {
            unreadable();
            const QString description = error.errorString();
            out.logLine = QStringLiteral("[HTTPTranscriptionAnswer] ❌ JSON parsing error: %1").arg(description);
            out.message = description;
            out.transcriptionText = QStringLiteral("Error parsing response: ") + description;
            out.statusLine = kFailedStatus;
            return out;
        }
        if (!doc.isObject()) {
            unreadable();
            out.logLine = QStringLiteral("[HTTPTranscriptionAnswer] ❌ Invalid JSON response");
            out.message = QStringLiteral("Invalid JSON response");
            out.transcriptionText = out.message;
            out.statusLine = kFailedStatus;
            return out;
        }
        const QJsonObject body = doc.object();
        if (const auto text = stringMember(body, QStringLiteral("text"))) {
            out.report = HTTPAnswerReport::Success;
            out.logLine = QStringLiteral("[HTTPTranscriptionAnswer] ✅ Transcription successful");
            out.transcript = *text;
            out.transcriptionText = *text;
            out.statusLine = QStringLiteral("Transcription complete");
            out.usageRemaining = integerMember(body, QStringLiteral("usage_remaining"));
            const QJsonValue premium = body.value(QStringLiteral("is_premium"));
            if (premium.isBool())
                out.isPremium = premium.toBool();
            return out;
        }
        if (const auto detail = stringMember(body, QStringLiteral("detail"))) {
            out.logLine = QStringLiteral("[HTTPTranscriptionAnswer] ❌ Backend Error: %1").arg(*detail);
            out.message = *detail;
            out.transcriptionText = QStringLiteral("Error: ") + *detail;
            out.statusLine = kFailedStatus;
            return out;
        }
        const QJsonValue errorValue = body.value(QStringLiteral("error"));
        if (errorValue.isObject()) {
            const QString message = stringMember(errorValue.toObject(), QStringLiteral("message"))
                                        .value_or(QStringLiteral("Unknown error"));
            out.logLine = QStringLiteral("[HTTPTranscriptionAnswer] ❌ API Error: %1").arg(message);
            out.message = message;
            out.transcriptionText = kServiceErrorPrefix + message;
            out.statusLine = kFailedStatus;
            return out;
        }
        unreadable();
        out.logLine = QStringLiteral("[HTTPTranscriptionAnswer] ❌ Unexpected response format");
        out.message = QStringLiteral("Failed to parse response");
        out.transcriptionText = out.message;
        out.statusLine = kFailedStatus;
        return out;
    }
    out.report = HTTPAnswerReport::FailureHandler;
    out.logLine = QStringLiteral("[HTTPTranscriptionAnswer] ❌ HTTP Error: %1").arg(in.status);
    out.message = QStringLiteral("Server error (%1)").arg(in.status);
    if (in.status > 499 || in.status == 408)
        out.failureCode = QStringLiteral("server_%1").arg(in.status);
    else if (in.status >= 300 && in.status <= 399)
        out.failureCode = QStringLiteral("bad_response"); // a redirect is never the service's answer
    out.transcriptionText = out.message;
    out.statusLine = kServerErrorStatus;
    return out;
}

bool responseHasTranscript(const HTTPAnswerInput &in)
{
    if (in.errorText || !in.isHTTP || in.status != 200)
        return false;
    const auto body = jsonObject(in.data);
    return body && !body->isEmpty() && body->value(QStringLiteral("text")).isString();
}

std::optional<QString> networkFailureKind(TakeUpload::Failure failure)
{
    switch (failure) {
    case TakeUpload::Failure::None:
    case TakeUpload::Failure::Cancelled:
        return std::nullopt;
    case TakeUpload::Failure::Timeout:
        return QStringLiteral("timeout");
    case TakeUpload::Failure::HostNotFound:
        return QStringLiteral("dns");
    case TakeUpload::Failure::Refused:
    case TakeUpload::Failure::ConnectionLost:
        return QStringLiteral("offline");
    case TakeUpload::Failure::Secure:
    case TakeUpload::Failure::BadAnswer:
    case TakeUpload::Failure::BadRequest:
    case TakeUpload::Failure::Network:
        return QStringLiteral("network");
    }
    return QStringLiteral("network");
}

HTTPAnswerInput answerInputFromUpload(const TakeUpload::Answer &upload)
{
    HTTPAnswerInput answer;
    if (upload.failure == TakeUpload::Failure::BadAnswer) {
        // Something answered, but not as an HTTP service does.
        answer.isHTTP = false;
    } else if (upload.failure != TakeUpload::Failure::None) {
        answer.errorText = upload.errorText;
        answer.errorKind = networkFailureKind(upload.failure);
    } else {
        answer.status = upload.status;
        if (!upload.body.isEmpty())
            answer.data = upload.body;
    }
    return answer;
}

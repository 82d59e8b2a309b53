#include "audio/UnsentResender.h"

#include "api/APIError.h"
#include "api/APIService.h"
#include "api/TakeUpload.h"
#include "foundation/FileLog.h"
#include "foundation/VantorixSessionManager.h"
#include "platform/RegularFile.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <QUuid>
#include <algorithm>
#include <cmath>

namespace {

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// The first 200 bytes as UTF-8; empty when they are not valid UTF-8.
QString bodyDetail(const QByteArray &body)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(body.left(200));
    return decoder.hasError() ? QString() : text;
}

// Length in user-perceived characters.
qint64 characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qint64 count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace

UnsentResender::UnsentResender(APIService &api, VantorixSessionManager &session, Clock &clock, Scheduler &scheduler,
                               Hooks hooks, QObject *parent)
    : QObject(parent), m_api(api), m_session(session), m_clock(clock), m_scheduler(scheduler), m_hooks(std::move(hooks))
{
    if (!m_hooks.setClipboard)
        m_hooks.setClipboard = [](const QString &text) {
            auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
            if (!app) {
                verboseLog(QStringLiteral("[UnsentResender] no clipboard in this run; the recovered text (%1 chars) is "
                                          "only reported")
                               .arg(text.size()));
                return;
            }
            app->clipboard()->clear();
            app->clipboard()->setText(text);
        };
}

void UnsentResender::install(UnsentRecordings &store)
{
    m_store = &store;
    QPointer<UnsentResender> self(this);
    store.sender = [self](const QString &path, const UnsentRecordings::Info &info,
                          UnsentRecordings::Completion completion) {
        if (!self) {
            completion(UnsentRecordings::Outcome::retryLater());
            return;
        }
        self->resend(path, info, std::move(completion));
    };
    QObject::connect(&store, &UnsentRecordings::takeDelivered, this, &UnsentResender::reportRecoveredDictation,
                     Qt::UniqueConnection);
    QObject::connect(&store, &UnsentRecordings::takesSetAside, this, &UnsentResender::reportSetAside,
                     Qt::UniqueConnection);
    store.pruneExpired();
}

void UnsentResender::reportSetAside(int count)
{
    if (m_hooks.showNotice)
        m_hooks.showNotice(setAsideNotice(count), 8.0);
}

QString UnsentResender::setAsideNotice(int count)
{
    if (count == 1)
        return QStringLiteral("1 recording made under another account was kept aside. It will be sent when that "
                              "account signs in again.");
    return QStringLiteral("%1 recordings made under another account were kept aside. They will be sent when that "
                          "account signs in again.")
        .arg(count);
}

int UnsentResender::timeoutSeconds(double recordedSeconds)
{
    return int(std::max(120.0, 60.0 + std::max(0.0, recordedSeconds - 60.0) / 10.0));
}

UnsentRecordings::Outcome UnsentResender::outcomeFor(int status, bool transportError, const QByteArray &body)
{
    if (transportError)
        return UnsentRecordings::Outcome::retryLater();
    if (status == 200 && !body.isEmpty()) {
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        if (doc.isObject() && doc.object().value(QStringLiteral("text")).isString())
            return UnsentRecordings::Outcome::delivered(doc.object().value(QStringLiteral("text")).toString());
        return UnsentRecordings::Outcome::retryLater();
    }
    if (status == 0 || status == 200 || status == 408 || status >= 500)
        return UnsentRecordings::Outcome::retryLater();
    return UnsentRecordings::Outcome::refused();
}

QList<QPair<QString, QString>> UnsentResender::formFields(const UnsentRecordings::Info &info, const Settings &s,
                                                          const QString &deviceID, const QString &requestID)
{
    QList<QPair<QString, QString>> f;
    f.append({QStringLiteral("device_id"), deviceID});
    f.append({QStringLiteral("request_id"), requestID});
    f.append({QStringLiteral("model"), s.selectedModel});
    f.append({QStringLiteral("language"), s.selectedLanguage});
    f.append(
        {QStringLiteral("keep_filler_words"), s.keepFillerWords ? QStringLiteral("true") : QStringLiteral("false")});
    f.append({QStringLiteral("is_retry"), QStringLiteral("true")});
    f.append({QStringLiteral("retry_trigger"), QStringLiteral("unsent_") + info.reason});
    f.append({QStringLiteral("attempt_number"), QString::number(info.attempts + 2)});
    if (!s.dictationLanguages.isEmpty())
        f.append({QStringLiteral("languages"), s.dictationLanguages.join(QLatin1Char(','))});
    if (!s.prompt.isEmpty())
        f.append({QStringLiteral("prompt"), s.prompt});
    if (!s.dictionary.isEmpty())
        f.append({QStringLiteral("dictionary"), s.dictionary});
    // The take's translation request goes with it, as with the live upload.
    if (info.translation) {
        const QJsonObject t{{QStringLiteral("from"), info.translation->from},
                            {QStringLiteral("to"), info.translation->to}};
        f.append({QStringLiteral("translate"), QString::fromUtf8(QJsonDocument(t).toJson(QJsonDocument::Compact))});
    }
    return f;
}

void UnsentResender::resend(const QString &takePath, const UnsentRecordings::Info &info,
                            UnsentRecordings::Completion completion)
{
    const QString name = QFileInfo(takePath).fileName();
    if (!m_hooks.isSignedIn || !m_hooks.isSignedIn()) {
        verboseLog(QStringLiteral("[UnsentResender] %1: not signed in yet").arg(name));
        completion(UnsentRecordings::Outcome::retryLater());
        return;
    }
    QNetworkRequest request;
    try {
        request = m_api.authorizedRequest(QStringLiteral("/vantorix/transcribe"), QStringLiteral("POST"));
    } catch (const APIError &e) {
        verboseLog(QStringLiteral("[UnsentResender] %1: request setup failed: %2").arg(name, e.description()));
        completion(UnsentRecordings::Outcome::retryLater());
        return;
    }
    const regularfile::Read file = regularfile::read(takePath, UnsentRecordings::kTakeFileBytes);
    if (!file) {
        verboseLog(QStringLiteral("[UnsentResender] %1: audio unreadable (%2)").arg(name, file.reason));
        completion(UnsentRecordings::Outcome::refused());
        return;
    }
    const QByteArray &audio = *file.bytes;

    // The deadline bounds the whole answer; a redirect is never followed.
    request.setTransferTimeout(timeoutSeconds(info.recordedSeconds) * 1000);
    const QString boundary = newUuid();
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("multipart/form-data; boundary=") + boundary);

    const Settings settings = m_hooks.settings ? m_hooks.settings() : Settings{};
    const QByteArray crlf("\r\n");
    const QByteArray dashBoundary = "--" + boundary.toUtf8();
    QByteArray body;
    body.reserve(audio.size() + 4096);
    for (const auto &[field, value] : formFields(info, settings, m_session.deviceID(), newUuid())) {
        body += dashBoundary + crlf;
        body += "Content-Disposition: form-data; name=\"" + field.toUtf8() + "\"" + crlf;
        body += crlf;
        body += value.toUtf8() + crlf;
    }
    body += dashBoundary + crlf;
    body += "Content-Disposition: form-data; name=\"audio_file\"; filename=\"audio.wav\"" + crlf;
    body += "Content-Type: audio/wav" + crlf;
    body += crlf;
    body += audio + crlf;
    body += dashBoundary + "--" + crlf;

    APIService *api = &m_api;
    // A refusal that raced a renewal of the token goes once more with the new one.
    auto renewedToken = [api](QString usedToken) { return api->tokenRenewedSince(usedToken); };
    TakeUpload *upload = TakeUpload::post(request, body, m_scheduler, renewedToken);
    QObject::connect(upload, &TakeUpload::finished, upload,
                     [name, completion = std::move(completion)](const TakeUpload::Answer &answer) {
                         // An HTTP status means the service answered; anything else is the transport's.
                         const bool transportError = answer.failure != TakeUpload::Failure::None;
                         const int status = transportError ? 0 : answer.status;
                         const UnsentRecordings::Outcome outcome = outcomeFor(status, transportError, answer.body);
                         if (outcome.kind != UnsentRecordings::Outcome::Kind::delivered)
                             verboseLog(QStringLiteral("[UnsentResender] %1: HTTP %2 %3")
                                            .arg(name)
                                            .arg(status)
                                            .arg(transportError ? answer.errorText : bodyDetail(answer.body)));
                         completion(outcome);
                     });
}

void UnsentResender::reportRecoveredDictation(const QString &text, const UnsentRecordings::Info &info)
{
    const QDateTime keptAt = info.keptAtDate();
    const qint64 latencyMs = keptAt.msecsTo(m_clock.now());
    if (m_hooks.sendClientEvent)
        m_hooks.sendClientEvent(QStringLiteral("vantorix.client.unsent.delivered"), QStringLiteral("retry"),
                                QStringLiteral("ok"), QStringLiteral("http"), latencyMs,
                                QVariantMap{{QStringLiteral("error_type"), info.reason},
                                            {QStringLiteral("trigger"), QStringLiteral("unsent")},
                                            {QStringLiteral("sequence"), info.attempts},
                                            {QStringLiteral("text_length"), characterCount(text)}});
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    m_hooks.setClipboard(trimmed);
    const QString time = QLocale().toString(keptAt.toLocalTime().time(), QLocale::ShortFormat);
    const QString notice = QStringLiteral("Recovered your ") + time + QStringLiteral(" dictation (") + info.reasonText()
        + QStringLiteral("). It's on the clipboard.");
    if (m_hooks.showSuccessToast)
        m_hooks.showSuccessToast(notice, 7.0);
    Q_EMIT dictationRecovered(trimmed, info.reasonText());
}

#include "moc_UnsentResender.cpp"

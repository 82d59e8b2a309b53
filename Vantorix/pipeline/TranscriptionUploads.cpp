#include "pipeline/TranscriptionUploads.h"

#include "pipeline/HTTPTranscriptionAnswer.h"
#include "pipeline/HTTPTranscriptionRequest.h"
#include "pipeline/TakeFiles.h"

#include "foundation/FileLog.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace {

// Some hours of speech; anything larger is no take.
constexpr qint64 kMostUploadedTakeBytes = 512LL * 1024 * 1024;

const QString kTranscribePath = QStringLiteral("/vantorix/transcribe");

std::pair<std::optional<QByteArray>, QString> readTakeFile(const QString &path)
{
    regularfile::Read file = regularfile::read(path, kMostUploadedTakeBytes);
    if (!file)
        return {std::nullopt, file.reason};
    return {std::move(file.bytes), QString()};
}

} // namespace

TranscriptionUploads::TranscriptionUploads(UserDefaults &defaults, NotificationCenter &notifications, Clock &clock,
                                           const DictationRoles &roles, const TakeOutcomes &outcomes, Sources sources,
                                           Parts parts, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_notifications(notifications), m_clock(clock), m_roles(roles),
      m_outcomes(outcomes), m_sources(std::move(sources)), m_p(parts)
{}

void TranscriptionUploads::queueOnMain(std::function<void()> fn)
{
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

std::optional<QUuid> TranscriptionUploads::pendingId() const
{
    const auto &pending = m_p.take.pendingNetworkRequest;
    return pending ? std::optional<QUuid>(pending->id) : std::nullopt;
}

// ---------------------------------------------------------------------------
// the service over HTTP

bool TranscriptionUploads::handleAttemptFailure(const PendingNetworkRequest &request, const QString &responderName,
                                                const QString &reason)
{
    if (!m_p.take.responseGate.dropAttempt(request.id, responderName))
        return false;
    m_p.pending.untrackUpload(request.id, responderName == responder::HttpHedge);
    verboseLog(QStringLiteral("[TranscriptionUploads] %1 attempt failed (%2); waiting on the other attempt")
                   .arg(responderName, reason));
    const QString transport = responderName == responder::HttpHedge ? responder::Http : responderName;
    // The take's record as it stands now (a retry may have changed its
    // transport or count since this attempt began), when it is still this take.
    const auto &pending = m_p.take.pendingNetworkRequest;
    const PendingNetworkRequest &described = pending && pending->id == request.id ? *pending : request;
    m_p.telemetry.sendClientEvent(QStringLiteral("vantorix.client.hedge.attempt_failed"), QStringLiteral("retry"),
                                  QStringLiteral("error"), described, transport,
                                  m_p.telemetry.msSince(request.startedAt), reason.left(160));
    return true;
}

// An attempt that never went out: unless the other attempt is still open,
// the take ends here (with its one completion call).
void TranscriptionUploads::failAttemptEarly(const PendingNetworkRequest &request, const QString &responderName,
                                            const QString &reason, const QString &eventMessage,
                                            const std::function<void(bool kept)> &effects,
                                            const std::optional<QString> &keepReason)
{
    QPointer<TranscriptionUploads> self(this);
    queueOnMain([self, request, responderName, reason, eventMessage, effects, keepReason] {
        if (!self || !self->m_p.take.responseGate.isAttemptActive(request.id, responderName))
            return;
        if (self->handleAttemptFailure(request, responderName, reason))
            return;
        Parts &p = self->m_p;
        bool kept = false;
        if (keepReason) {
            kept = p.pending.handleRequestFailure(eventMessage, true, keepReason, request);
        } else {
            p.telemetry.sendClientEvent(QStringLiteral("vantorix.client.response.failed"), QStringLiteral("response"),
                                        QStringLiteral("error"), request, std::nullopt,
                                        p.telemetry.msSince(request.startedAt), eventMessage);
            p.pending.finishPendingRequest(true, request);
        }
        p.take.lastPasteTelemetryContext.reset();
        p.status.setIsTranscribing(p.take.pendingNetworkRequest && p.take.pendingNetworkRequest->id != request.id);
        p.pending.syncTranscribingWatchdog();
        effects(kept);
        self->m_outcomes.complete(QString());
    });
}

void TranscriptionUploads::askToSignIn(bool takeKept)
{
    m_p.feedback.setStatusLine(QStringLiteral("Please sign in to use transcription"));
    QString message = QStringLiteral(
        "Please connect the Vantorix app on this computer to your web account to use transcription features.");
    if (takeKept)
        message += QStringLiteral(" Your dictation is saved and will be sent after you sign in.");
    QPointer<TranscriptionUploads> self(this);
    queueOnMain([self, message] {
        if (self)
            self->m_p.feedback.requestUpgradeWindow(message, httpanswer::connectPageURL());
    });
}

void TranscriptionUploads::openUploadConnection()
{
    if (!m_sources.openUploadConnection || !m_p.session.isSignedIn())
        return;
    try {
        m_sources.openUploadConnection(m_sources.authorizedRequest(kTranscribePath, QStringLiteral("POST")));
    } catch (const std::exception &error) {
        // The upload itself reports why it cannot go.
        verboseLog(QStringLiteral("[TranscriptionUploads] No upload connection opened ahead: %1")
                       .arg(QString::fromUtf8(error.what())));
    }
}

void TranscriptionUploads::transcribeOverHTTP(const QString &fileURL,
                                              const std::optional<PendingNetworkRequest> &request,
                                              const QString &responderName)
{
    if (!request)
        return;
    const bool isHedge = responderName == responder::HttpHedge;
    QPointer<TranscriptionUploads> self(this);
    if (!m_p.session.isSignedIn()) {
        verboseLog(QStringLiteral("[TranscriptionUploads] ❌ User not authenticated, cannot perform transcription"));
        // The take waits among the unsent ones for the next sign-in; the file
        // goes only with the take (another attempt may still be reading it).
        const PendingNetworkRequest req = *request;
        failAttemptEarly(
            req, responderName, QStringLiteral("not_authenticated"), QStringLiteral("Authentication required"),
            [self](bool kept) { self->askToSignIn(kept); }, QStringLiteral("signed_out"));
        return;
    }
    QNetworkRequest http;
    try {
        http = m_sources.authorizedRequest(kTranscribePath, QStringLiteral("POST"));
    } catch (const std::exception &error) {
        const QString description = QString::fromUtf8(error.what());
        verboseLog(QStringLiteral("[TranscriptionUploads] ❌ Failed to prepare authenticated transcription request: %1")
                       .arg(description));
        failAttemptEarly(*request, responderName, QStringLiteral("request_setup_failed"), description, [self](bool) {
            self->m_p.feedback.setStatusLine(QStringLiteral("Please sign in"));
            self->m_p.feedback.showToastMessage(QStringLiteral("❌ Please sign in to use transcription"),
                                                ToastType::Error, 3);
        });
        QFile::remove(fileURL);
        return;
    }
    runTranscriptionAttempt(http, fileURL, *request, responderName, isHedge);
}

QCoro::Task<> TranscriptionUploads::runTranscriptionAttempt(QNetworkRequest http, QString fileURL,
                                                            PendingNetworkRequest request, QString responderName,
                                                            bool isHedge)
{
    DictationPreferences &prefs = m_p.preferences;
    http.setTransferTimeout(m_sources.httpTransferTimeoutMs(request.recordedDurationSeconds));
    const QString requestId = request.idText();
    if (!requestId.isEmpty())
        http.setRawHeader("X-Vantorix-Request-Id", requestId.toUtf8());
    MultipartFormBuilder form(newMultipartBoundary());
    http.setHeader(QNetworkRequest::ContentTypeHeader, form.contentType());

    HTTPTranscriptionFields fields;
    fields.deviceId = m_sources.deviceID();
    fields.requestId = requestId;
    fields.model = prefs.selectedModel();
    fields.selectedLanguage = prefs.selectedLanguage();
    fields.translationEnabled = prefs.translationEnabled();
    fields.selectedTranslationLanguage = prefs.selectedTranslationLanguage();
    fields.translation = request.translation;
    fields.dictationLanguages = prefs.dictationLanguages();
    fields.keepFillerWords = prefs.keepFillerWords();
    fields.activeApp = m_sources.frontmostApplicationName();
    fields.prompt = prefs.transcriptionPrompt();
    fields.dictionaryJSON = prefs.dictionaryJSONString();
    fields.retryCount = request.retryCount;
    fields.retryTrigger = request.retryTrigger;
    fields.takeField = m_p.take.takeField;
    fields.isHedge = isHedge;
    const auto parts = transcriptionFormParts(fields);
    for (const auto &part : parts)
        form.addText(part.first, part.second);

    verboseLog(QStringLiteral("[TranscriptionUploads] Starting transcription with backend"));
    verboseLog(QStringLiteral("[TranscriptionUploads] Model: %1").arg(fields.model));
    verboseLog(
        QStringLiteral("[TranscriptionUploads] Translation enabled: %1").arg(fields.translationEnabled ? "YES" : "NO"));
    verboseLog(QStringLiteral("[TranscriptionUploads] Language used: %1").arg(transcriptionLanguagePart(fields)));
    if (request.retryCount > 0)
        verboseLog(QStringLiteral("[TranscriptionUploads] HTTP retry attempt %1 (trigger: %2)")
                       .arg(request.retryCount + 1)
                       .arg(request.retryTrigger.value_or(QStringLiteral("unknown"))));

    QPointer<TranscriptionUploads> self(this);
    // The take file is read off the main thread.
    const auto read = co_await QtConcurrent::run(readTakeFile, fileURL);
    if (!self)
        co_return;
    if (!read.first) {
        const QString description = read.second;
        verboseLog(QStringLiteral("[TranscriptionUploads] Error reading audio file: %1").arg(description));
        // Every take ends with one completion call, also when its file is gone.
        failUnreadableTake(request, responderName, description);
        co_return;
    }
    form.addFile(QStringLiteral("audio_file"), QStringLiteral("audio.wav"), QStringLiteral("audio/wav"), *read.first);
    const QByteArray body = form.finish();

    startTranscriptionUpload(http, body, request, responderName, isHedge);
}

void TranscriptionUploads::failUnreadableTake(const PendingNetworkRequest &request, const QString &responderName,
                                              const QString &description)
{
    QPointer<TranscriptionUploads> self(this);
    failAttemptEarly(request, responderName, QStringLiteral("audio_read_failed"), description, [self](bool) {
        self->m_p.status.setTranscriptionText(QStringLiteral("Error reading audio file"));
        self->m_p.feedback.setStatusLine(httpanswer::kFailedStatus);
    });
}

// Kept out of the coroutine: g++ 12 mishandles lambda captures made inside one.
void TranscriptionUploads::startTranscriptionUpload(const QNetworkRequest &http, const QByteArray &body,
                                                    const PendingNetworkRequest &request, const QString &responderName,
                                                    bool isHedge)
{
    if (!m_p.take.responseGate.isAttemptActive(request.id, responderName))
        return; // answered or cancelled meanwhile: never started
    QPointer<TranscriptionUploads> self(this);
    auto call = m_sources.post(http, body, [self, request, responderName](const HTTPAnswerInput &answer) {
        if (self)
            self->handleHTTPTranscriptionResponse(request, responderName, answer);
    });
    m_p.pending.trackUpload(request.id, isHedge, std::move(call));
}

void TranscriptionUploads::handleHTTPTranscriptionResponse(const PendingNetworkRequest &request,
                                                           const QString &responderName, const HTTPAnswerInput &answer)
{
    Parts &p = m_p;
    if (!p.take.responseGate.isAttemptActive(request.id, responderName))
        return;
    const bool isHedge = responderName == responder::HttpHedge;
    if (!responseHasTranscript(answer)) {
        const QString reason = answer.errorText ? *answer.errorText
                                                : QStringLiteral("http_%1").arg(answer.isHTTP ? answer.status : 0);
        if (handleAttemptFailure(request, responderName, reason)) {
            p.pending.untrackUpload(request.id, isHedge);
            return;
        }
    }
    p.status.setIsTranscribing(p.take.pendingNetworkRequest && p.take.pendingNetworkRequest->id != request.id);
    p.pending.syncTranscribingWatchdog();

    const HTTPAnswerOutcome out = classifyHTTPTranscriptionAnswer(answer);
    if (answer.isHTTP && !answer.errorText)
        verboseLog(QStringLiteral("[TranscriptionUploads] HTTP Status Code: %1").arg(answer.status));
    verboseLog(out.logLine);

    QPointer<TranscriptionUploads> self(this);
    auto queueUpgrade = [this, self, &out] {
        if (!out.upgrade)
            return;
        const UpgradeWindowRequest upgrade = *out.upgrade;
        queueOnMain([self, upgrade] {
            if (self)
                self->m_p.feedback.requestUpgradeWindow(upgrade.message, upgrade.upgradeURL, upgrade.usage,
                                                        upgrade.limit);
        });
    };
    switch (out.report) {
    case HTTPAnswerReport::Success:
        p.telemetry.recordResponseReceived(int(out.transcript.size()), request, responderName);
        p.pending.finishPendingRequest(true, request);
        p.status.setTranscriptionText(out.transcript);
        if (out.usageRemaining)
            verboseLog(QStringLiteral("[TranscriptionUploads] Usage remaining: %1").arg(*out.usageRemaining));
        if (out.isPremium) {
            verboseLog(QStringLiteral("[TranscriptionUploads] Premium user: %1").arg(*out.isPremium ? "Yes" : "No"));
            p.preferences.setIsPremiumUser(*out.isPremium);
        }
        p.feedback.setStatusLine(out.statusLine);
        takes::updateProductivityStats(out.transcript, m_defaults, m_notifications, m_clock.now());
        m_outcomes.complete(out.transcript);
        break;
    case HTTPAnswerReport::Event:
        p.telemetry.sendClientEvent(QStringLiteral("vantorix.client.response.failed"), QStringLiteral("response"),
                                    QStringLiteral("error"), request, std::nullopt,
                                    p.telemetry.msSince(request.startedAt), out.message);
        p.pending.finishPendingRequest(true, request);
        p.take.lastPasteTelemetryContext.reset();
        p.status.setTranscriptionText(out.transcriptionText);
        p.feedback.setStatusLine(out.statusLine);
        queueUpgrade();
        m_outcomes.complete(QString());
        break;
    case HTTPAnswerReport::FailureHandler:
        p.pending.handleRequestFailure(out.message, true, out.failureCode, request);
        p.status.setTranscriptionText(out.transcriptionText);
        p.feedback.setStatusLine(out.statusLine);
        m_outcomes.complete(QString());
        break;
    }
    if (out.deleteTakeFile)
        QFile::remove(request.fileURL);
    p.pending.untrackUpload(request.id, isHedge);
}

// ---------------------------------------------------------------------------
// the on-device engine

QCoro::Task<> TranscriptionUploads::runLocalTranscription(QString file, std::optional<PendingNetworkRequest> request)
{
    QPointer<TranscriptionUploads> self(this);
    const std::optional<QString> text = co_await m_roles.onDeviceRecognition->transcribe(file);
    if (!self)
        co_return;
    if (!text) {
        verboseLog(QStringLiteral("[TranscriptionUploads] Local ASR failed — falling back to server transcription"));
        // The service's attempt gets its own time, not what the engine left.
        m_p.pending.extendResponseTimeout();
        transcribeOverHTTP(file, request, responder::Http);
        co_return;
    }
    acceptLocalTranscript(*text, request);
}

void TranscriptionUploads::acceptLocalTranscript(const QString &text,
                                                 const std::optional<PendingNetworkRequest> &request)
{
    Parts &p = m_p;
    // A hedged or retried HTTP answer may have finished the take already.
    if (!request || !p.take.responseGate.isAttemptActive(request->id, request->transport))
        return;
    p.status.setTranscriptionText(text);
    takes::updateProductivityStats(text, m_defaults, m_notifications, m_clock.now());
    p.telemetry.recordResponseReceived(int(text.size()), request, request->transport);
    p.pending.finishPendingRequest(true, request);
    p.status.setIsTranscribing(p.take.pendingNetworkRequest.has_value());
    p.pending.syncTranscribingWatchdog();
    p.feedback.setStatusLine(QStringLiteral("Transcription complete"));
    m_outcomes.complete(text);
}

// ---------------------------------------------------------------------------
// OpenRouter direct

void TranscriptionUploads::transcribeWithOpenRouter(const QString &fileURL, const QString &model)
{
    const std::optional<QUuid> requestID = pendingId();
    const quint64 generation = m_p.pending.beginDirectTranscription();
    runDirectTranscription(fileURL, model, m_p.preferences.selectedLanguage(), requestID, generation);
}

QCoro::Task<> TranscriptionUploads::runDirectTranscription(QString fileURL, QString model, QString language,
                                                           std::optional<QUuid> requestID, quint64 generation)
{
    QPointer<TranscriptionUploads> self(this);
    if (!requestID)
        co_return; // nothing pending: nothing is sent
    const auto read = co_await QtConcurrent::run(readTakeFile, fileURL);
    if (!self)
        co_return;
    if (!read.first) {
        failDirectTranscription(read.second, requestID, generation);
        co_return;
    }
    QString text;
    QString failure;
    bool failed = false;
    try {
        const std::shared_ptr<OpenRouterTranscription::Cancellation> cancellation = m_p.pending.directCancellation();
        text = co_await m_sources.openRouterTranscribe(*read.first, model, language, directRetryNotice(requestID),
                                                       cancellation);
    } catch (const OpenRouterTranscription::Failure &error) {
        failed = true;
        failure = error.message();
    } catch (const std::exception &error) {
        failed = true;
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (failed)
        failDirectTranscription(failure, requestID, generation);
    else
        finishDirectTranscription(text, requestID, generation);
}

std::function<void(int)> TranscriptionUploads::directRetryNotice(std::optional<QUuid> requestID)
{
    QPointer<TranscriptionUploads> self(this);
    return [self, requestID](int nextAttempt) {
        if (self)
            self->showOpenRouterRetryStatus(nextAttempt, requestID);
    };
}

void TranscriptionUploads::showOpenRouterRetryStatus(int nextAttempt, std::optional<QUuid> requestID)
{
    if (pendingId() != requestID)
        return;
    m_p.feedback.setStatusLine(QStringLiteral("OpenRouter is busy. Retrying (%1/3)\u2026").arg(nextAttempt + 1));
}

void TranscriptionUploads::finishDirectTranscription(const QString &text, std::optional<QUuid> requestID,
                                                     quint64 generation)
{
    Parts &p = m_p;
    if (!p.pending.isCurrentDirectTranscription(generation) || pendingId() != requestID)
        return;
    p.status.setTranscriptionText(text);
    takes::updateProductivityStats(text, m_defaults, m_notifications, m_clock.now());
    p.telemetry.recordResponseReceived(int(text.size()));
    p.pending.finishPendingRequest(true);
    p.status.setIsTranscribing(false);
    p.feedback.setStatusLine(text.isEmpty() ? QStringLiteral("No speech detected")
                                            : QStringLiteral("Transcription complete"));
    m_outcomes.complete(text);
}

void TranscriptionUploads::failDirectTranscription(const QString &message, std::optional<QUuid> requestID,
                                                   quint64 generation)
{
    Parts &p = m_p;
    if (!p.pending.isCurrentDirectTranscription(generation) || pendingId() != requestID)
        return;
    if (p.take.pendingNetworkRequest) {
        const PendingNetworkRequest request = *p.take.pendingNetworkRequest;
        p.telemetry.sendClientEvent(QStringLiteral("vantorix.client.response.failed"), QStringLiteral("response"),
                                    QStringLiteral("error"), request, std::nullopt,
                                    p.telemetry.msSince(request.startedAt), message);
        p.pending.finishPendingRequest(true, request);
        p.take.lastPasteTelemetryContext.reset();
    }
    p.status.setIsTranscribing(false);
    p.feedback.setStatusLine(message);
    p.feedback.showToastMessage(message, ToastType::Error, 6);
    m_outcomes.complete(QString());
}

#include "moc_TranscriptionUploads.cpp"

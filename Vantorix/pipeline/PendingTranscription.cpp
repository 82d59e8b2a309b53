#include "pipeline/PendingTranscription.h"

#include "pipeline/ClientEvent.h"
#include "pipeline/ResponseTiming.h"

#include "foundation/FileLog.h"

#include <QFile>
#include <QPointer>

#include <algorithm>

PendingTranscription::PendingTranscription(Scheduler &scheduler, Clock &clock, TakeSession &take, TakeStatus &status,
                                           DictationFeedback &feedback, ClientTelemetry &telemetry,
                                           DictationSocket &socket, const DictationRoles &roles,
                                           const TakeOutcomes &outcomes, Sources sources, QObject *parent)
    : QObject(parent), m_scheduler(scheduler), m_clock(clock), m_take(take), m_status(status), m_feedback(feedback),
      m_telemetry(telemetry), m_socket(socket), m_roles(roles), m_outcomes(outcomes), m_sources(std::move(sources))
{
    // The watchdog runs exactly while the bar shows a take waiting for its text.
    connect(&m_status, &TakeStatus::isTranscribingChanged, this, &PendingTranscription::syncTranscribingWatchdog);
}

void PendingTranscription::queueOnMain(std::function<void()> fn)
{
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

double PendingTranscription::responseTimeout(double durationSeconds) const
{
    return timing::responseTimeout(durationSeconds, m_take.recentSuccessfulResponseLatenciesMs);
}

void PendingTranscription::armResponseTimeout(const QUuid &id, double ms)
{
    m_timeoutTimer.start(qint64(ms), this, [this, id] { handleResponseTimeout(id); });
}

void PendingTranscription::startPendingRequest(const QString &fileURL, PendingRequestMode mode,
                                               const QString &transport, std::optional<double> responseTimeoutMs,
                                               double durationSeconds,
                                               const std::optional<TakeTranslation> &translation)
{
    PendingNetworkRequest request;
    request.id = QUuid::createUuid();
    request.fileURL = fileURL;
    request.mode = mode;
    request.transport = transport;
    request.startedAt = m_clock.now();
    request.recordedDurationSeconds = durationSeconds;
    request.responseTimeoutMs = responseTimeoutMs.value_or(responseTimeout(durationSeconds));
    request.expectedMs = timing::expectedLatencyMs(m_take.recentBaselineLatenciesMs, transport, durationSeconds);
    request.hedgeAfterMs = timing::hedgeAfterMs(request.expectedMs);
    request.translation = translation;
    m_take.pendingNetworkRequest = request;
    m_take.responseGate.registerRequest(request.id, transport);

    armResponseTimeout(request.id, request.responseTimeoutMs);

    m_hedgeTimer.cancel();
    if (mode == PendingRequestMode::Transcription && (transport == responder::WebSocket || transport == responder::Http)
        && m_sources.agentASREngine() == QLatin1String("server")) {
        const QUuid id = request.id;
        m_hedgeTimer.start(qint64(request.hedgeAfterMs), this, [this, id] { sendHedgeAttempt(id); });
    }
    verboseLog(QStringLiteral("[PendingTranscription] Started pending %1 request with %2ms timeout, %3ms expected, "
                              "second attempt at %4ms for %5s recording")
                   .arg(pendingRequestModeName(mode))
                   .arg(request.responseTimeoutMs, 0, 'f', 0)
                   .arg(request.expectedMs, 0, 'f', 0)
                   .arg(request.hedgeAfterMs, 0, 'f', 0)
                   .arg(durationSeconds, 0, 'f', 2));
}

void PendingTranscription::finishPendingRequest(bool removeFile, const std::optional<PendingNetworkRequest> &given)
{
    std::optional<PendingNetworkRequest> &pending = m_take.pendingNetworkRequest;
    const std::optional<PendingNetworkRequest> request = given ? given : pending;
    if (!request)
        return;
    m_take.responseGate.remove(request->id);
    if (auto hedge = m_hedgeTasks.take(request->id)) {
        hedge->cancel();
        if (auto http = m_httpTasks.take(request->id))
            http->cancel();
    }
    if (removeFile && !request->fileURL.isEmpty())
        QFile::remove(request->fileURL);
    if (pending && pending->id == request->id) {
        m_timeoutTimer.cancel();
        m_hedgeTimer.cancel();
        pending.reset();
    }
}

void PendingTranscription::sendHedgeAttempt(const QUuid &id)
{
    std::optional<PendingNetworkRequest> &pending = m_take.pendingNetworkRequest;
    if (!pending || pending->id != id)
        return;
    PendingNetworkRequest request = *pending;
    if (request.mode != PendingRequestMode::Transcription || request.hedgedAt || request.fileFailure
        || !QFile::exists(request.fileURL))
        return;
    if (!m_take.responseGate.addSecondAttempt(id, responder::HttpHedge))
        return;
    request.hedgedAt = m_clock.now();
    pending = request;
    const double elapsed = m_telemetry.msSince(request.startedAt);
    m_telemetry.sendClientEvent(QStringLiteral("vantorix.client.hedge.started"), QStringLiteral("retry"),
                                QStringLiteral("hedging"), request, std::nullopt, elapsed, std::nullopt,
                                {{QStringLiteral("expected_ms"), clientevent::roundedMs(request.expectedMs)},
                                 {QStringLiteral("hedge_after_ms"), clientevent::roundedMs(request.hedgeAfterMs)},
                                 {QStringLiteral("primary_transport"), request.transport}});
    verboseLog(QStringLiteral(
                   "[PendingTranscription] No answer after %1ms (expected %2ms): sending a second attempt over HTTP")
                   .arg(elapsed, 0, 'f', 0)
                   .arg(request.expectedMs, 0, 'f', 0));
    Q_EMIT attemptWanted(request.fileURL, request, responder::HttpHedge);
}

void PendingTranscription::retryViaHTTP(const QString &trigger)
{
    std::optional<PendingNetworkRequest> &pending = m_take.pendingNetworkRequest;
    if (!pending || pending->transport != responder::WebSocket || pending->retryCount != 0)
        return;
    PendingNetworkRequest request = *pending;
    m_hedgeTimer.cancel();

    if (m_take.responseGate.isAttemptActive(request.id, responder::HttpHedge)) {
        m_timeoutTimer.cancel();
        m_take.responseGate.dropAttempt(request.id, responder::WebSocket);
        request.retryCount = 1;
        request.transport = responder::HttpHedge;
        request.retryTrigger = trigger;
        pending = request;
        verboseLog(
            QStringLiteral("[PendingTranscription] Socket gave up after %1; the second HTTP attempt is already running")
                .arg(trigger));
        m_socket.cancelRecording(trigger, true);
        return;
    }
    if (request.fileFailure) {
        // What the file holds is not the take: the take ends without text.
        m_socket.cancelRecording(trigger, true);
        finishPendingRequest(true, request);
        endTakeNotAvailable(*request.fileFailure, std::nullopt);
        return;
    }
    if (!QFile::exists(request.fileURL)) {
        finishPendingRequest(false, request);
        return;
    }
    m_timeoutTimer.cancel();
    const QString previousTransport = request.transport;
    request.retryCount = 1;
    request.transport = responder::Http;
    request.retryTrigger = trigger;
    pending = request;
    m_take.responseGate.replaceAttempts(request.id, responder::Http);
    m_telemetry.sendClientEvent(
        QStringLiteral("vantorix.client.retry.http_fallback"), QStringLiteral("retry"), QStringLiteral("retrying"),
        request, previousTransport, m_telemetry.msSince(request.startedAt), std::nullopt,
        {{QStringLiteral("trigger"), trigger}, {QStringLiteral("next_transport"), responder::Http}});
    verboseLog(QStringLiteral("[PendingTranscription] Retrying %1 request via HTTP after %2")
                   .arg(pendingRequestModeName(request.mode), trigger));
    m_socket.cancelRecording(trigger, true);
    const bool chat = request.mode == PendingRequestMode::Chat;
    if (chat && !m_roles.recordingModes->sendVoiceChatOverHTTP(request.fileURL, request)) {
        endTakeNotAvailable(QStringLiteral("Voice chat is not available. The recording is kept."), request);
        return;
    }
    QPointer<PendingTranscription> self(this);
    queueOnMain([self, chat] {
        if (!self)
            return;
        self->m_status.setIsTranscribing(true);
        self->m_feedback.setStatusLine(chat ? QStringLiteral("Still working...")
                                            : QStringLiteral("Still transcribing..."));
    });
    if (!chat)
        Q_EMIT attemptWanted(request.fileURL, request, responder::Http);
}

void PendingTranscription::endTakeNotAvailable(const QString &message,
                                               const std::optional<PendingNetworkRequest> &request)
{
    verboseLog(QStringLiteral("[PendingTranscription] %1").arg(message));
    if (request)
        finishPendingRequest(false, request);
    m_status.setIsTranscribing(m_take.pendingNetworkRequest.has_value());
    syncTranscribingWatchdog();
    m_feedback.setStatusLine(message);
    m_feedback.showToastMessage(message, ToastType::Warning, 5);
    m_outcomes.complete(QString());
}

void PendingTranscription::extendResponseTimeout()
{
    if (const auto &pending = m_take.pendingNetworkRequest)
        armResponseTimeout(pending->id, std::max(pending->responseTimeoutMs, 10000.0));
}

void PendingTranscription::handleResponseTimeout(const QUuid &id)
{
    std::optional<PendingNetworkRequest> &pending = m_take.pendingNetworkRequest;
    if (!pending || pending->id != id)
        return;
    if (pending->transport != responder::OpenRouterDirect) {
        retryViaHTTP(QStringLiteral("adaptive_timeout"));
        return;
    }
    cancelDirectTranscription();
    if (pending) {
        const PendingNetworkRequest request = *pending;
        m_telemetry.sendClientEvent(QStringLiteral("vantorix.client.response.failed"), QStringLiteral("response"),
                                    QStringLiteral("error"), request, std::nullopt,
                                    m_telemetry.msSince(request.startedAt),
                                    QStringLiteral("OpenRouter transcription timed out."));
        finishPendingRequest(true, request);
        m_take.lastPasteTelemetryContext.reset();
    }
    m_status.setIsTranscribing(false);
    m_feedback.setStatusLine(QStringLiteral("OpenRouter timed out. Please try again."));
    m_outcomes.complete(QString());
}

bool PendingTranscription::handleRequestFailure(const QString &message, bool removeFile,
                                                const std::optional<QString> &errorType,
                                                const std::optional<PendingNetworkRequest> &given)
{
    const std::optional<PendingNetworkRequest> request = given ? given : m_take.pendingNetworkRequest;
    if (!request)
        return false;
    m_telemetry.sendClientEvent(QStringLiteral("vantorix.client.response.failed"), QStringLiteral("response"),
                                QStringLiteral("error"), request, std::nullopt, m_telemetry.msSince(request->startedAt),
                                message);
    bool remove = removeFile;
    bool kept = false;
    if (errorType && request->mode == PendingRequestMode::Transcription
        && m_sources.keepUnsent(request->fileURL, *errorType, request->recordedDurationSeconds, request->translation)) {
        m_telemetry.sendClientEvent(
            QStringLiteral("vantorix.client.unsent.kept"), QStringLiteral("retry"), QStringLiteral("kept"), request,
            std::nullopt, std::nullopt, message,
            {{QStringLiteral("error_type"), *errorType}, {QStringLiteral("trigger"), QStringLiteral("unsent")}});
        const bool offline = *errorType == QLatin1String("dns") || *errorType == QLatin1String("offline");
        if (*errorType == QLatin1String("signed_out"))
            m_feedback.showToastMessage(
                QStringLiteral("You are signed out. Your dictation is saved and will be sent after you sign in."),
                ToastType::Warning, 5);
        else
            m_feedback.showToastMessage(
                (offline ? QStringLiteral("No connection") : QStringLiteral("The server didn't answer"))
                    + QStringLiteral(". Your dictation is saved and will be sent when the server is back."),
                ToastType::Warning, 5);
        remove = false;
        kept = true;
    }
    finishPendingRequest(remove, request);
    m_take.lastPasteTelemetryContext.reset();
    return kept;
}

void PendingTranscription::syncTranscribingWatchdog()
{
    if (m_status.isTranscribing()) {
        if (!m_watchdogTimer.isActive() && m_take.pendingNetworkRequest)
            scheduleTranscribingWatchdog(0);
    } else {
        m_watchdogTimer.cancel();
    }
}

void PendingTranscription::scheduleTranscribingWatchdog(int attempt)
{
    m_watchdogTimer.start(5000, this, [this, attempt] { transcribingWatchdogFired(attempt); });
}

void PendingTranscription::transcribingWatchdogFired(int attempt)
{
    if (!m_status.isTranscribing())
        return;
    if (m_status.isRecording() || m_take.isStartingRecording) {
        scheduleTranscribingWatchdog(0);
        return;
    }
    if (!m_take.pendingNetworkRequest) {
        if (attempt > 0) {
            verboseLog(QStringLiteral(
                "[PendingTranscription] Take is over but the bar still showed transcribing; back to idle"));
            returnToIdle();
        } else {
            scheduleTranscribingWatchdog(1);
        }
        return;
    }
    const PendingNetworkRequest request = *m_take.pendingNetworkRequest;
    const double seconds = m_telemetry.msSince(request.startedAt) / 1000.0;
    const double grace = request.mode == PendingRequestMode::Chat ? 180.0 : 75.0;
    if (seconds > request.responseTimeoutMs / 1000.0 + grace) {
        verboseLog(QStringLiteral("[PendingTranscription] No answer after %1s, giving up on this take")
                       .arg(seconds, 0, 'f', 0));
        handleRequestFailure(QStringLiteral("no_answer"), true, QStringLiteral("no_answer"), request);
        returnToIdle();
    } else {
        scheduleTranscribingWatchdog(0);
    }
}

void PendingTranscription::returnToIdle()
{
    m_status.setIsTranscribing(false);
    m_status.setAudioLevel(0);
    m_feedback.setStatusLine(QStringLiteral("Ready to record"));
    m_outcomes.complete(QString());
}

void PendingTranscription::abandonAll()
{
    m_timeoutTimer.cancel();
    m_hedgeTimer.cancel();
    cancelUploads();
    cancelDirectTranscription();
    m_take.pendingNetworkRequest.reset();
    m_take.responseGate.clear();
}

void PendingTranscription::trackUpload(const QUuid &id, bool isHedge, std::shared_ptr<HTTPCall> call)
{
    (isHedge ? m_hedgeTasks : m_httpTasks).insert(id, std::move(call));
}

void PendingTranscription::untrackUpload(const QUuid &id, bool isHedge)
{
    (isHedge ? m_hedgeTasks : m_httpTasks).remove(id);
}

void PendingTranscription::cancelUploads()
{
    for (auto *tasks : {&m_httpTasks, &m_hedgeTasks}) {
        for (const auto &task : std::as_const(*tasks))
            task->cancel();
        tasks->clear();
    }
}

quint64 PendingTranscription::beginDirectTranscription()
{
    cancelDirectTranscription();
    m_directCancellation = std::make_shared<OpenRouterTranscription::Cancellation>();
    return m_directGeneration;
}

void PendingTranscription::cancelDirectTranscription()
{
    ++m_directGeneration;
    if (m_directCancellation) {
        m_directCancellation->cancel();
        m_directCancellation.reset();
    }
}

#include "moc_PendingTranscription.cpp"

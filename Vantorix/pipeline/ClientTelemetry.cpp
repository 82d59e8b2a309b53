#include "pipeline/ClientTelemetry.h"

#include "pipeline/ClientEvent.h"
#include "pipeline/ResponseTiming.h"

ClientTelemetry::ClientTelemetry(Sources sources, Clock &clock, TakeSession &take)
    : m_sources(std::move(sources)), m_clock(clock), m_take(take)
{}

double ClientTelemetry::msSince(const QDateTime &t) const
{
    return clientevent::millisecondsBetween(t, m_clock.now());
}

void ClientTelemetry::sendClientEvent(const QString &event, const QString &step, const QString &status,
                                      const std::optional<PendingNetworkRequest> &request,
                                      const std::optional<QString> &transport, std::optional<double> durationMs,
                                      const std::optional<QString> &errorMessage, const QVariantMap &metadata)
{
    clientevent::Args args{event,     step,       status,       request ? request : m_take.pendingNetworkRequest,
                           transport, durationMs, errorMessage, metadata};
    const clientevent::Context context{m_sources.deviceID(), m_sources.selectedModel(), m_sources.defaultChatModel(),
                                       m_take.isChatTake(), m_clock.now()};
    m_sources.send(clientevent::build(args, context));
}

void ClientTelemetry::takeSuccessfulLatency()
{
    if (!m_take.pendingNetworkRequest)
        return;
    timing::appendToHistory(m_take.recentSuccessfulResponseLatenciesMs,
                            msSince(m_take.pendingNetworkRequest->startedAt));
}

void ClientTelemetry::recordBaselineLatency(const QString &transport, double latencyMs, double durationSeconds)
{
    timing::appendToHistory(m_take.recentBaselineLatenciesMs,
                            timing::baselineLatency(transport, latencyMs, durationSeconds));
}

void ClientTelemetry::recordResponseReceived(int textLength, const std::optional<PendingNetworkRequest> &given,
                                             const std::optional<QString> &responderName)
{
    const std::optional<PendingNetworkRequest> &pending = m_take.pendingNetworkRequest;
    std::optional<PendingNetworkRequest> resolved = given ? given : pending;
    if (!resolved)
        return;
    PendingNetworkRequest request = *resolved;
    if (pending && pending->id == request.id)
        request = *pending;
    const QString answered = responderName.value_or(request.transport);
    const bool hedgeWon = answered == responder::HttpHedge;
    const QString transport = hedgeWon ? responder::Http : answered;
    request.transport = transport;

    takeSuccessfulLatency();
    const double latency = msSince(request.startedAt);
    recordBaselineLatency(transport, latency, request.recordedDurationSeconds);

    QVariantMap metadata{{QStringLiteral("text_length"), textLength},
                         {QStringLiteral("expected_ms"), clientevent::roundedMs(request.expectedMs)},
                         {QStringLiteral("hedge_after_ms"), clientevent::roundedMs(request.hedgeAfterMs)}};
    if (request.hedgedAt) {
        metadata.insert(QStringLiteral("hedged"), true);
        metadata.insert(QStringLiteral("winner"), hedgeWon ? QStringLiteral("hedge") : QStringLiteral("primary"));
    }
    sendClientEvent(QStringLiteral("vantorix.client.response.received"), QStringLiteral("response"),
                    QStringLiteral("ok"), request, std::nullopt, latency, std::nullopt, metadata);
    m_take.lastPasteTelemetryContext = PasteTelemetryContext{
        request.idText(),          request.mode,      transport, m_clock.now(), request.recordedDurationSeconds,
        request.responseTimeoutMs, request.retryCount};
}

void ClientTelemetry::recordPasteTriggered(const std::optional<QString> &targetApp, int textLength,
                                           const QString &method, bool autoSubmitted, const QVariantMap &extra)
{
    if (!m_take.lastPasteTelemetryContext)
        return;
    QVariantMap metadata{{QStringLiteral("target_app"), targetApp.value_or(QStringLiteral("unknown"))},
                         {QStringLiteral("text_length"), textLength},
                         {QStringLiteral("method"), method},
                         {QStringLiteral("auto_submit"), autoSubmitted},
                         {QStringLiteral("accessibility_granted"), m_sources.accessibilityGranted()}};
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        if (!metadata.contains(it.key()))
            metadata.insert(it.key(), it.value());
    const clientevent::Context context{m_sources.deviceID(), m_sources.selectedModel(), m_sources.defaultChatModel(),
                                       false, m_clock.now()};
    m_sources.send(clientevent::buildPaste(*m_take.lastPasteTelemetryContext, metadata, context));
    m_take.lastPasteTelemetryContext.reset();
}

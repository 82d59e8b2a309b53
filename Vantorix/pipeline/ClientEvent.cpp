#include "pipeline/ClientEvent.h"

#include <cmath>

namespace clientevent {

qint64 roundedMs(double value)
{
    if (!std::isfinite(value))
        return 0;
    return qint64(std::llround(value));
}

double millisecondsBetween(const QDateTime &from, const QDateTime &to)
{
    if (!from.isValid() || !to.isValid())
        return 0;
    return double(from.msecsTo(to));
}

static QString modeText(bool chat)
{
    return chat ? QStringLiteral("voice_chat") : QStringLiteral("dictation");
}

QVariantMap build(const Args &args, const Context &context)
{
    QVariantMap record;
    record.insert(QStringLiteral("event"), args.event);
    record.insert(QStringLiteral("step"), args.step);
    record.insert(QStringLiteral("status"), args.status);
    record.insert(QStringLiteral("device_id"), context.deviceId);

    bool chat = context.chatTake;
    if (args.request) {
        const auto &request = *args.request;
        chat = request.mode == PendingRequestMode::Chat;
        record.insert(QStringLiteral("request_id"), request.idText());
        record.insert(QStringLiteral("recorded_duration_ms"), roundedMs(request.recordedDurationSeconds * 1000.0));
        record.insert(QStringLiteral("response_timeout_ms"), roundedMs(request.responseTimeoutMs));
        record.insert(QStringLiteral("retry_count"), request.retryCount);
    }
    record.insert(QStringLiteral("mode"), modeText(chat));
    if (args.transport)
        record.insert(QStringLiteral("transport"), *args.transport);
    else if (args.request)
        record.insert(QStringLiteral("transport"), args.request->transport);
    if (chat)
        record.insert(QStringLiteral("chat_model"), context.chatModel);
    if (!context.selectedModel.isEmpty())
        record.insert(QStringLiteral("model"), context.selectedModel);
    if (args.durationMs)
        record.insert(QStringLiteral("duration_ms"), roundedMs(*args.durationMs));
    if (args.errorMessage && !args.errorMessage->isEmpty())
        record.insert(QStringLiteral("error_message"), *args.errorMessage);
    if (!args.metadata.isEmpty())
        record.insert(QStringLiteral("metadata"), args.metadata);
    return record;
}

QVariantMap buildPaste(const PasteTelemetryContext &paste, const QVariantMap &metadata, const Context &context)
{
    const bool chat = paste.mode == PendingRequestMode::Chat;
    QVariantMap record;
    record.insert(QStringLiteral("event"), QStringLiteral("vantorix.client.paste.triggered"));
    record.insert(QStringLiteral("request_id"), paste.requestId);
    record.insert(QStringLiteral("device_id"), context.deviceId);
    record.insert(QStringLiteral("mode"), modeText(chat));
    record.insert(QStringLiteral("transport"), paste.transport);
    record.insert(QStringLiteral("step"), QStringLiteral("paste"));
    record.insert(QStringLiteral("status"), QStringLiteral("ok"));
    record.insert(QStringLiteral("duration_ms"), roundedMs(millisecondsBetween(paste.responseReceivedAt, context.now)));
    record.insert(QStringLiteral("recorded_duration_ms"), roundedMs(paste.recordedDurationSeconds * 1000.0));
    record.insert(QStringLiteral("response_timeout_ms"), roundedMs(paste.responseTimeoutMs));
    record.insert(QStringLiteral("retry_count"), paste.retryCount);
    record.insert(QStringLiteral("model"), context.selectedModel);
    record.insert(QStringLiteral("metadata"), metadata);
    if (chat)
        record.insert(QStringLiteral("chat_model"), context.chatModel);
    return record;
}

} // namespace clientevent

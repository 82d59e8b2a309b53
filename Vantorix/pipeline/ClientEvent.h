#pragma once
// The client telemetry record of the dictation pipeline: one JSON object per
// event, built fresh and posted without waiting.

#include "pipeline/PendingRequest.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace clientevent {

// What the view model knows at the moment of the event.
struct Context {
    QString deviceId;
    QString selectedModel;
    QString chatModel;
    bool chatTake = false; // without a request: chat completion or voice-to-chat
    QDateTime now;
};

struct Args {
    QString event;
    QString step;
    QString status;
    std::optional<PendingNetworkRequest> request;
    std::optional<QString> transport;
    std::optional<double> durationMs;
    std::optional<QString> errorMessage;
    QVariantMap metadata;
};

// Rounds to the nearest integer, halves away from zero.
qint64 roundedMs(double value);

// Milliseconds between two instants (negative when `to` is earlier).
double millisecondsBetween(const QDateTime &from, const QDateTime &to);

QVariantMap build(const Args &args, const Context &context);

// The paste event, built directly from the answer's context.
QVariantMap buildPaste(const PasteTelemetryContext &paste, const QVariantMap &metadata, const Context &context);

} // namespace clientevent

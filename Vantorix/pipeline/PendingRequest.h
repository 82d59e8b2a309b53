#pragma once
// The take whose text is awaited, and what the paste event needs to know about
// the answer that produced a text.

#include "transcription/TakeTranslation.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

enum class PendingRequestMode { Transcription, Chat };

// "transcription" or "chat", for log lines.
inline QString pendingRequestModeName(PendingRequestMode mode)
{
    return mode == PendingRequestMode::Chat ? QStringLiteral("chat") : QStringLiteral("transcription");
}

// Responder and transport names shared by the gate, the request and telemetry.
namespace responder {
inline const QString WebSocket = QStringLiteral("websocket");
inline const QString Http = QStringLiteral("http");
inline const QString HttpHedge = QStringLiteral("http-hedge");
inline const QString OpenRouterDirect = QStringLiteral("openrouter-direct");
}

struct PendingNetworkRequest {
    QUuid id;
    QString fileURL; // local path of the take file
    PendingRequestMode mode = PendingRequestMode::Transcription;
    QString transport; // the responder now expected
    QDateTime startedAt;
    double recordedDurationSeconds = 0;
    double responseTimeoutMs = 0;
    int retryCount = 0; // 0, or 1 once retried over HTTP
    std::optional<QString> retryTrigger;
    double expectedMs = 0;
    double hedgeAfterMs = 0;
    std::optional<QDateTime> hedgedAt;
    std::optional<TakeTranslation> translation;
    // Why the take file misses part of the take (a full disk): only the
    // socket, which received the whole take, may answer; the file is never sent.
    std::optional<QString> fileFailure;

    // Canonical lower-case UUID text without braces.
    QString idText() const { return id.toString(QUuid::WithoutBraces); }

    bool operator==(const PendingNetworkRequest &) const = default;
};

struct PasteTelemetryContext {
    QString requestId;
    PendingRequestMode mode = PendingRequestMode::Transcription;
    QString transport;
    QDateTime responseReceivedAt;
    double recordedDurationSeconds = 0;
    double responseTimeoutMs = 0;
    int retryCount = 0;

    bool operator==(const PasteTelemetryContext &) const = default;
};

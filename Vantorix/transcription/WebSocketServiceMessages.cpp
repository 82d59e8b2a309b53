// The socket service's answers: each message read, checked and handed on.

#include "transcription/WebSocketService.h"
#include "transcription/WebSocketServiceLog.h"
#include "foundation/DetachedTask.h"
#include "transcription/ServiceEndpoints.h"

#include "foundation/FileLog.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/StrictJson.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInformation>
#include <QNetworkRequest>
#include <QThread>
#include <QWebSocket>
#include "platform/UserDefaults.h"
#include <algorithm>
#include <cmath>

using websocketlog::wsLog;
using websocketlog::yesNo;

QVariantMap webSocketEventData(const QJsonObject &message)
{
    QVariantMap payload;
    const QJsonValue data = message.value(QStringLiteral("data"));
    if (data.isObject())
        payload = data.toObject().toVariantMap();
    const QJsonValue requestID = message.value(QStringLiteral("request_id"));
    if (requestID.isString())
        payload.insert(QStringLiteral("request_id"), requestID.toString());
    return payload;
}

void WebSocketService::handleMessage(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject() || !doc.object().value(QStringLiteral("type")).isString())
        return;
    QPointer<WebSocketService> self(this);
    const QJsonObject message = doc.object();
    QMetaObject::invokeMethod(
        this,
        [self, message] {
            if (self)
                self->dispatchMessage(message);
        },
        Qt::QueuedConnection);
}

void WebSocketService::dispatchMessage(const QJsonObject &message)
{
    const QString type = message.value(QStringLiteral("type")).toString();
    const QJsonValue textValue = message.value(QStringLiteral("text"));
    const std::optional<QString> text = textValue.isString() ? std::optional<QString>(textValue.toString())
                                                             : std::nullopt;
    const QVariantMap payload = webSocketEventData(message);

    static const QStringList staleTypes = {"transcription", "chat_response", "partial", "error", "recording_canceled"};
    if (m_discardResponsesUntilNextStart && staleTypes.contains(type)) {
        wsLog(QStringLiteral("Discarding stale %1 message").arg(type));
        return;
    }

    if (type == QLatin1String("connected")) {
        wsLog(QStringLiteral("Server: connected (application-level ready)"));
        m_isServerReady = true;
        Q_EMIT serverConnected();
    } else if (type == QLatin1String("recording_started")) {
        if (!m_isRecording) {
            // An acknowledgement for a take that already ended must not open
            // the next take's stream before its own acknowledgement.
            wsLog(QStringLiteral("Ignoring recording_started without a recording take"));
            return;
        }
        m_refreshedSinceReady = false;
        wsLog(QStringLiteral("Server: recording started — flushing %1 buffered bytes").arg(audioBufferBytes()));
        m_isStreamingEnabled = true;
        Q_EMIT recordingStarted();
        flushAudioBuffer();
    } else if (type == QLatin1String("transcription")) {
        if (!text)
            return;
        m_refreshedSinceReady = false;
        wsLog(QStringLiteral("Transcription received (%1 chars)").arg(text->size()));
        Q_EMIT transcriptionReceived(*text, payload);
    } else if (type == QLatin1String("chat_response")) {
        if (!text)
            return;
        wsLog(QStringLiteral("Chat response received (%1 chars)").arg(text->size()));
        Q_EMIT chatResponseReceived(*text, payload);
    } else if (type == QLatin1String("partial")) {
        if (!text)
            return;
        wsLog(QStringLiteral("Partial result: %1").arg(*text));
        Q_EMIT partialReceived(*text, payload);
    } else if (type == QLatin1String("error")) {
        const QJsonValue m = message.value(QStringLiteral("message"));
        const QString errorText = m.isString() ? m.toString() : QStringLiteral("Unknown server error");
        wsLog(QStringLiteral("Server error: %1").arg(errorText));
        if (isAuthError(errorText))
            refreshAfterAuthError(errorText);
        Q_EMIT errorReceived(errorText, payload);
    } else if (type == QLatin1String("recording_canceled")) {
        wsLog(QStringLiteral("Server acknowledged recording cancellation"));
    } else if (type == QLatin1String("notification")) {
        wsLog(QStringLiteral("Server: desktop notification"));
        Q_EMIT serverNotificationReceived(payload);
    } else if (type == QLatin1String("hitl_prompt")) {
        wsLog(QStringLiteral("Server: human-in-the-loop prompt"));
        Q_EMIT hitlPromptReceived(payload);
    } else {
        wsLog(QStringLiteral("Unknown message type: %1").arg(type));
    }
}

#include "pipeline/DictationSocket.h"

#include "transcription/WebSocketService.h"

WebSocketDictationSocket::WebSocketDictationSocket(WebSocketService &service) : m_service(service) {}

WebSocketDictationSocket::~WebSocketDictationSocket()
{
    QObject::disconnect(m_connectedConnection);
}

bool WebSocketDictationSocket::isConnected() const
{
    return m_service.isConnected();
}
bool WebSocketDictationSocket::isLiteMode() const
{
    return m_service.isLiteMode();
}
bool WebSocketDictationSocket::isServerReady() const
{
    return m_service.isServerReady();
}
void WebSocketDictationSocket::setLiteMode(bool lite)
{
    m_service.setLiteMode(lite);
}
void WebSocketDictationSocket::connectSocket()
{
    m_service.connect();
}
void WebSocketDictationSocket::disconnectSocket()
{
    m_service.disconnect();
}
void WebSocketDictationSocket::reconnectSocket()
{
    m_service.reconnect();
}
void WebSocketDictationSocket::startRecording(const QJsonObject &message)
{
    m_service.startRecording(message);
}
void WebSocketDictationSocket::sendAudio(const float *samples, int frameCount, double sampleRate)
{
    m_service.sendAudioBuffer(samples, frameCount, sampleRate);
}

bool WebSocketDictationSocket::stopRecording(bool chatMode, const std::optional<QString> &requestID,
                                             qint64 clientTimestampMs, qint64 recordedDurationMs,
                                             qint64 responseTimeoutMs,
                                             const std::optional<TakeTranslation> &translation)
{
    const auto outcome = m_service.stopRecording(chatMode, requestID, clientTimestampMs, recordedDurationMs,
                                                 responseTimeoutMs, translation);
    // Only a stop that went out can be answered: a take the socket no longer
    // records (the connection was replaced mid-take) is sent as a file too.
    return outcome == WebSocketService::StopOutcome::AwaitingSocketAnswer;
}

void WebSocketDictationSocket::stopTakeOfFailedCapture()
{
    m_service.stopRecording(false, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
}

void WebSocketDictationSocket::cancelRecording(const QString &reason, bool discardResponses)
{
    m_service.cancelRecording(reason, discardResponses);
}

bool WebSocketDictationSocket::hadDisconnectDuringRecording() const
{
    return m_service.hadDisconnectDuringRecording();
}
bool WebSocketDictationSocket::droppedAudioDuringRecording() const
{
    return m_service.droppedAudioDuringRecording();
}

void WebSocketDictationSocket::setHandlers(Handlers handlers)
{
    m_service.onTranscription = std::move(handlers.onTranscription);
    m_service.onChatResponse = std::move(handlers.onChatResponse);
    m_service.onPartial = std::move(handlers.onPartial);
    m_service.onDisconnectedDuringRecording = std::move(handlers.onDisconnectedDuringRecording);
    m_service.onError = std::move(handlers.onError);
}

void WebSocketDictationSocket::setOnServerConnected(std::function<void()> callback)
{
    m_service.onServerConnected = std::move(callback);
}

void WebSocketDictationSocket::setOnRecordingStarted(std::function<void()> callback)
{
    m_service.onRecordingStarted = std::move(callback);
}

void WebSocketDictationSocket::setOnConnectedChanged(std::function<void(bool)> callback)
{
    QObject::disconnect(m_connectedConnection);
    if (callback)
        m_connectedConnection = QObject::connect(&m_service, &WebSocketService::isConnectedChanged, &m_service,
                                                 [cb = std::move(callback)](bool c) { cb(c); });
}

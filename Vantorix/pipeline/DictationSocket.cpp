#include "pipeline/DictationSocket.h"

#include "transcription/WebSocketService.h"

WebSocketDictationSocket::WebSocketDictationSocket(WebSocketService &service) : m_service(service) {}

WebSocketDictationSocket::~WebSocketDictationSocket()
{
    for (const auto &c : std::as_const(m_handlerConnections))
        QObject::disconnect(c);
    QObject::disconnect(m_serverConnectedConnection);
    QObject::disconnect(m_recordingStartedConnection);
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

namespace {
// Connects one of the service's signals to a handler, when there is one; the
// service is the context, and the socket disconnects what it made.
template<typename Signal, typename Handler>
QMetaObject::Connection connectHandler(WebSocketService &service, Signal signal, Handler handler)
{
    if (!handler)
        return {};
    return QObject::connect(&service, signal, &service, std::move(handler));
}
} // namespace

void WebSocketDictationSocket::setHandlers(Handlers handlers)
{
    for (const auto &c : std::as_const(m_handlerConnections))
        QObject::disconnect(c);
    m_handlerConnections = {
        connectHandler(m_service, &WebSocketService::transcriptionReceived, std::move(handlers.onTranscription)),
        connectHandler(m_service, &WebSocketService::chatResponseReceived, std::move(handlers.onChatResponse)),
        connectHandler(m_service, &WebSocketService::partialReceived, std::move(handlers.onPartial)),
        connectHandler(m_service, &WebSocketService::disconnectedDuringRecording,
                       std::move(handlers.onDisconnectedDuringRecording)),
        connectHandler(m_service, &WebSocketService::errorReceived, std::move(handlers.onError)),
    };
}

void WebSocketDictationSocket::setOnServerConnected(std::function<void()> callback)
{
    QObject::disconnect(m_serverConnectedConnection);
    m_serverConnectedConnection = connectHandler(m_service, &WebSocketService::serverConnected, std::move(callback));
}

void WebSocketDictationSocket::setOnRecordingStarted(std::function<void()> callback)
{
    QObject::disconnect(m_recordingStartedConnection);
    m_recordingStartedConnection = connectHandler(m_service, &WebSocketService::recordingStarted, std::move(callback));
}

void WebSocketDictationSocket::setOnConnectedChanged(std::function<void(bool)> callback)
{
    QObject::disconnect(m_connectedConnection);
    m_connectedConnection = connectHandler(m_service, &WebSocketService::isConnectedChanged, std::move(callback));
}

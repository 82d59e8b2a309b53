#pragma once
// What the dictation view model needs of the transcription socket, so takes
// can be driven in tests without a connection. WebSocketDictationSocket
// forwards to the application's WebSocketService.

#include "transcription/TakeTranslation.h"

#include <QJsonObject>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

class WebSocketService;

class DictationSocket {
public:
    using MessageHandler = std::function<void(const QString &text, const std::optional<QVariantMap> &data)>;
    struct Handlers {
        MessageHandler onTranscription;
        MessageHandler onChatResponse;
        MessageHandler onPartial;
        std::function<void()> onDisconnectedDuringRecording;
        MessageHandler onError;
    };

    virtual ~DictationSocket() = default;
    virtual bool isConnected() const = 0;
    virtual bool isLiteMode() const = 0;
    virtual bool isServerReady() const = 0;
    virtual void setLiteMode(bool lite) = 0;
    virtual void connectSocket() = 0;
    virtual void disconnectSocket() = 0;
    // Drops the connection and opens a new one.
    virtual void reconnectSocket()
    {
        disconnectSocket();
        connectSocket();
    }

    virtual void startRecording(const QJsonObject &message) = 0;
    // One capture buffer's first channel; called on the capture thread.
    virtual void sendAudio(const float *samples, int frameCount, double sampleRate) = 0;
    // False when the socket could not take the stop (its copy of the take is
    // incomplete, or it is not recording the take at all); the take must then
    // be sent over HTTP.
    virtual bool stopRecording(bool chatMode, const std::optional<QString> &requestID, qint64 clientTimestampMs,
                               qint64 recordedDurationMs, qint64 responseTimeoutMs,
                               const std::optional<TakeTranslation> &translation) = 0;
    virtual void cancelRecording(const QString &reason, bool discardResponses) = 0;
    // The microphone of the take failed: a take the socket records stops with
    // chat mode off and nothing else; a socket that records nothing ignores it.
    virtual void stopTakeOfFailedCapture() {}
    virtual bool hadDisconnectDuringRecording() const = 0;
    virtual bool droppedAudioDuringRecording() const = 0;

    virtual void setHandlers(Handlers handlers) = 0;
    virtual void setOnServerConnected(std::function<void()> callback) = 0;
    virtual void setOnRecordingStarted(std::function<void()> callback) = 0;
    // Called with every change of the connection state.
    virtual void setOnConnectedChanged(std::function<void(bool)> callback) = 0;
};

class WebSocketDictationSocket : public DictationSocket {
public:
    explicit WebSocketDictationSocket(WebSocketService &service);
    ~WebSocketDictationSocket() override;

    bool isConnected() const override;
    bool isLiteMode() const override;
    bool isServerReady() const override;
    void setLiteMode(bool lite) override;
    void connectSocket() override;
    void disconnectSocket() override;
    void reconnectSocket() override;
    void startRecording(const QJsonObject &message) override;
    void sendAudio(const float *samples, int frameCount, double sampleRate) override;
    bool stopRecording(bool chatMode, const std::optional<QString> &requestID, qint64 clientTimestampMs,
                       qint64 recordedDurationMs, qint64 responseTimeoutMs,
                       const std::optional<TakeTranslation> &translation) override;
    void cancelRecording(const QString &reason, bool discardResponses) override;
    void stopTakeOfFailedCapture() override;
    bool hadDisconnectDuringRecording() const override;
    bool droppedAudioDuringRecording() const override;
    void setHandlers(Handlers handlers) override;
    void setOnServerConnected(std::function<void()> callback) override;
    void setOnRecordingStarted(std::function<void()> callback) override;
    void setOnConnectedChanged(std::function<void(bool)> callback) override;

private:
    WebSocketService &m_service;
    // The service's signals, connected for the handlers set last.
    QList<QMetaObject::Connection> m_handlerConnections;
    QMetaObject::Connection m_serverConnectedConnection;
    QMetaObject::Connection m_recordingStartedConnection;
    QMetaObject::Connection m_connectedConnection;
};

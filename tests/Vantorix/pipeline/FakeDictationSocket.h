#pragma once
// A transcription socket that records what the view model asks of it.

#include "pipeline/DictationSocket.h"

#include <QStringList>
#include <atomic>

class FakeDictationSocket : public DictationSocket {
public:
    bool connected = true;
    bool lite = false;
    bool ready = true;
    bool disconnectDuring = false;
    bool droppedAudio = false;
    bool acceptStop = true;
    QList<QJsonObject> starts;
    struct Stop {
        bool chatMode;
        std::optional<QString> requestID;
        qint64 recordedDurationMs;
        qint64 responseTimeoutMs;
        std::optional<TakeTranslation> translation;
    };
    QList<Stop> stops;
    QStringList cancels; // reasons
    Handlers handlers;
    std::function<void()> serverConnected;
    std::function<void()> recordingStarted;

    bool isConnected() const override { return connected; }
    bool isLiteMode() const override { return lite; }
    bool isServerReady() const override { return ready; }
    void setLiteMode(bool l) override { lite = l; }
    void connectSocket() override { connected = true; }
    void disconnectSocket() override { connected = false; }
    void startRecording(const QJsonObject &message) override { starts << message; }
    void sendAudio(const float *, int frameCount, double) override { audioFrames += frameCount; }
    std::atomic<qint64> audioFrames{0};
    bool stopRecording(bool chatMode, const std::optional<QString> &requestID, qint64, qint64 recordedDurationMs,
                       qint64 responseTimeoutMs, const std::optional<TakeTranslation> &translation) override
    {
        stops << Stop{chatMode, requestID, recordedDurationMs, responseTimeoutMs, translation};
        return acceptStop;
    }
    void cancelRecording(const QString &reason, bool) override { cancels << reason; }
    bool hadDisconnectDuringRecording() const override { return disconnectDuring; }
    bool droppedAudioDuringRecording() const override { return droppedAudio; }
    void setHandlers(Handlers h) override { handlers = std::move(h); }
    void setOnServerConnected(std::function<void()> c) override { serverConnected = std::move(c); }
    void setOnRecordingStarted(std::function<void()> c) override { recordingStarted = std::move(c); }
    std::function<void(bool)> connectedChanged;
    int reconnects = 0;
    void reconnectSocket() override
    {
        ++reconnects;
        connected = true;
    }
    void setOnConnectedChanged(std::function<void(bool)> c) override { connectedChanged = std::move(c); }
    // Changes the connection state as the service would announce it.
    void announceConnected(bool c)
    {
        connected = c;
        if (connectedChanged)
            connectedChanged(c);
    }
};

#pragma once
// The transcription socket where none is connected: never connected, never
// ready, takes no stop, so every take goes out as a file.

#include "pipeline/DictationSocket.h"

class UnavailableDictationSocket : public DictationSocket {
public:
    bool isConnected() const override { return false; }
    bool isLiteMode() const override { return m_lite; }
    bool isServerReady() const override { return false; }
    void setLiteMode(bool lite) override { m_lite = lite; }
    void connectSocket() override {}
    void disconnectSocket() override {}
    void startRecording(const QJsonObject &) override {}
    void sendAudio(const float *, int, double) override {}
    bool stopRecording(bool, const std::optional<QString> &, qint64, qint64, qint64,
                       const std::optional<TakeTranslation> &) override
    {
        return false;
    }
    void cancelRecording(const QString &, bool) override {}
    bool hadDisconnectDuringRecording() const override { return false; }
    bool droppedAudioDuringRecording() const override { return false; }
    void setHandlers(Handlers) override {}
    void setOnServerConnected(std::function<void()>) override {}
    void setOnRecordingStarted(std::function<void()>) override {}
    void setOnConnectedChanged(std::function<void(bool)>) override {}

private:
    bool m_lite = false;
};

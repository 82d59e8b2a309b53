#pragma once
// An audio input for tests: devices, formats and failures are set by the test,
// and buffers pushed with feed() reach the tap on the caller's thread.

#include "platform/audio/AudioInput.h"

#include <QHash>
#include <QMutex>

class MemoryAudioInput : public AudioInput {
    Q_OBJECT
public:
    explicit MemoryAudioInput(QObject *parent = nullptr);

    // What the test sets up.
    QList<AudioInputDevice> deviceList;
    std::optional<QString> defaultDeviceId;
    // Format per device id (missing: invalid).
    QHash<QString, AudioFormat> formats;
    // installTap fails with this text for these formats (nullopt = "no format").
    std::function<QString(const QString &deviceId, const std::optional<AudioFormat> &)> installError;
    // start() fails with this text per device id.
    QHash<QString, QString> startErrors;

    // What the code did.
    struct InstallCall {
        QString deviceId;
        std::optional<AudioFormat> format;
    };
    QList<InstallCall> installCalls;
    int startCalls = 0;
    int stopCalls = 0;

    QList<AudioInputDevice> devices() const override { return deviceList; }
    std::optional<AudioInputDevice> defaultDevice() const override;
    AudioFormat currentFormat() const override;
    QString installTap(const std::optional<AudioFormat> &format, int framesPerBuffer, TapHandler handler) override;
    void removeTap() override;
    QString start() override;
    void stop() override;
    bool isRunning() const override { return m_running; }

    bool hasTap() const;
    // The device the stream uses now.
    QString activeDeviceId() const;
    // Hands one buffer to the installed tap (nothing without one).
    void feed(const AudioBuffer &buffer);
    // Cuts interleaved samples into buffers of the tap's size and feeds them.
    void feedSamples(const std::vector<float> &interleaved, const AudioFormat &format, int framesPerBuffer = 4096);

private:
    mutable QMutex m_tapLock;
    TapHandler m_tap;
    bool m_running = false;
};

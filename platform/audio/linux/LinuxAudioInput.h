#pragma once
// The microphone over Qt Multimedia (PulseAudio/PipeWire). The stream runs on
// a thread of its own, where the captured bytes become float tap buffers.
// Choosing a device changes our stream only, never the system's default input.
// Bluetooth and built-in devices are told apart by the sound server's device
// names ("bluez…" and the internal card's "alsa_input.pci…").

#include "platform/audio/AudioInput.h"

#include <QAudioDevice>
#include <QThread>
#include <memory>

class LinuxAudioCapture;

class LinuxAudioInput : public AudioInput {
    Q_OBJECT
public:
    explicit LinuxAudioInput(QObject *parent = nullptr);
    ~LinuxAudioInput() override;

    QList<AudioInputDevice> devices() const override;
    std::optional<AudioInputDevice> defaultDevice() const override;
    AudioFormat currentFormat() const override;
    QString installTap(const std::optional<AudioFormat> &format, int framesPerBuffer, TapHandler handler) override;
    void removeTap() override;
    QString start() override;
    void stop() override;
    bool isRunning() const override;

    static AudioInputDevice describe(const QAudioDevice &device);

private:
    QAudioDevice chosenDevice() const;

    std::optional<AudioFormat> m_tapFormat;
    int m_framesPerBuffer = 4096;
    TapHandler m_tap;
    QThread m_thread;
    LinuxAudioCapture *m_capture = nullptr; // lives on m_thread
};

#pragma once
// The microphone over the desktop's sound server (PulseAudio/PipeWire), through
// the sound module (SoundModule: Qt Multimedia lives there, opened after the
// launch or at the first need). The stream runs on a thread of its own, where
// the captured bytes become float tap buffers. Choosing a device changes our
// stream only, never the system's default input. Bluetooth and built-in
// devices are told apart by the sound server's device names ("bluez…" and the
// internal card's "alsa_input.pci…"). Without the module there is no device,
// and installTap()/start() say why: "Recording could not start: the sound
// module could not be loaded: …".

#include "platform/audio/AudioInput.h"
#include "platform/audio/SoundModule.h"

#include <QThread>
#include <memory>

class LinuxAudioCapture;

class LinuxAudioInput : public AudioInput {
    Q_OBJECT
public:
    explicit LinuxAudioInput(QObject *parent = nullptr);
    // The same over the module at other files (tests).
    explicit LinuxAudioInput(SoundModule module, QObject *parent = nullptr);
    ~LinuxAudioInput() override;

    QList<AudioInputDevice> devices() const override;
    std::optional<AudioInputDevice> defaultDevice() const override;
    AudioFormat currentFormat() const override;
    QString installTap(const std::optional<AudioFormat> &format, int framesPerBuffer, TapHandler handler) override;
    void removeTap() override;
    QString start() override;
    void stop() override;
    bool isRunning() const override;
    // Opens the sound module on a pool thread; `ready` runs on the GUI thread
    // once it is loaded (or could not be).
    void whenReady(QObject *context, std::function<void()> ready) override;

    static AudioInputDevice describe(const SoundDevice &device);

private:
    // The chosen device's id (empty: the default input); none when the
    // preferred device is not there.
    std::optional<QByteArray> chosenDevice(SoundBackend &backend) const;
    QString moduleError() const;

    SoundModule m_module;
    std::optional<AudioFormat> m_tapFormat;
    int m_framesPerBuffer = 4096;
    TapHandler m_tap;
    QThread m_thread;
    LinuxAudioCapture *m_capture = nullptr; // lives on m_thread
};

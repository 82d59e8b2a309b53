#pragma once
// The microphone, behind an interface.
//
// An AudioInput delivers the chosen device's audio as buffers of 32-bit float
// samples (interleaved when there are several channels) on a thread of its own,
// through one tap handler. The device used for our own stream can be chosen
// (the built-in microphone in place of a Bluetooth headset); the system's
// default input is never changed.
//
// "No device" and a device that cannot be opened are normal states: the format
// of a missing device has a sample rate of 0, and installTap()/start() return
// an error text.
//
// Implementations: LinuxAudioInput (the sound module's Qt Multimedia), WavFileAudioInput (a WAV
// file played as the microphone), MemoryAudioInput (tests push buffers).

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct AudioFormat {
    double sampleRate = 0;
    int channelCount = 0;

    bool isValid() const { return sampleRate > 0 && channelCount > 0; }
    friend bool operator==(const AudioFormat &, const AudioFormat &) = default;
};

// One tap buffer: frameCount() frames of format.channelCount interleaved floats,
// full scale 1.0.
struct AudioBuffer {
    AudioFormat format;
    std::vector<float> samples;

    int frameCount() const { return format.channelCount > 0 ? int(samples.size()) / format.channelCount : 0; }
    // Sample `frame` of channel `channel`.
    float at(int frame, int channel = 0) const
    {
        return samples[size_t(frame) * size_t(format.channelCount) + size_t(channel)];
    }
    // The first channel's samples, copied out (the buffer itself when mono).
    std::vector<float> firstChannel() const
    {
        if (format.channelCount == 1)
            return samples;
        std::vector<float> out(static_cast<size_t>(frameCount()));
        for (int i = 0; i < frameCount(); ++i)
            out[size_t(i)] = at(i, 0);
        return out;
    }
};

struct AudioInputDevice {
    QString id;
    QString description;
    bool builtIn = false;
    bool bluetooth = false;
};

class AudioInput : public QObject {
    Q_OBJECT
public:
    using TapHandler = std::function<void(const AudioBuffer &)>;

    explicit AudioInput(QObject *parent = nullptr) : QObject(parent) {}
    ~AudioInput() override = default;

    virtual QList<AudioInputDevice> devices() const = 0;
    // The system's default input, when there is one.
    virtual std::optional<AudioInputDevice> defaultDevice() const = 0;

    // The device our stream uses; none means the system's default input. Only
    // our own stream changes: the system's default input stays as it is.
    virtual void setPreferredDevice(const std::optional<QString> &deviceId) { m_preferred = deviceId; }
    virtual std::optional<QString> preferredDevice() const { return m_preferred; }

    // The current format of the device our stream would use; invalid (rate 0)
    // when there is no such device.
    virtual AudioFormat currentFormat() const = 0;

    // Installs the one tap: every buffer of about framesPerBuffer frames goes to
    // handler on the input's own thread. With a format, the tap delivers exactly
    // that format or fails; without one it delivers the device's own format.
    // Returns an empty text on success, else why it failed.
    virtual QString installTap(const std::optional<AudioFormat> &format, int framesPerBuffer, TapHandler handler) = 0;
    virtual void removeTap() = 0;

    // Starts the stream into the installed tap; empty text on success.
    virtual QString start() = 0;
    // Stops the stream; the tap stays installed until removeTap().
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    // Runs `ready` once the input can answer without loading anything (the
    // Linux input's sound module is opened off the GUI thread first), on the
    // GUI thread, unless `context` is gone by then. At once by default.
    virtual void whenReady(QObject *context, std::function<void()> ready)
    {
        Q_UNUSED(context);
        ready();
    }

    // Helpers over devices().
    bool isDefaultInputBluetooth() const;
    std::optional<QString> builtInMicrophoneID() const;

private:
    std::optional<QString> m_preferred;
};

namespace audioinput {
// Builds the Linux input over the sound module.
std::unique_ptr<AudioInput> makeLinuxAudioInput();
}

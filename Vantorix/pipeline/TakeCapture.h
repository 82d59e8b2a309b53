#pragma once
// The microphone side of one take as the view model drives it: the take file,
// the tap, the trailing-speech tracker and the input-device switch away from a
// Bluetooth headset. AudioTakeCapture runs it over the audio input, the input
// tap and the take-file writer.

#include "platform/audio/AudioInput.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class TakeCapture {
public:
    // Why the last start() failed at the microphone itself.
    enum class MicFailure {
        none,
        unavailable, // the device has no usable format
        inaccessible, // no tap could be installed, not even on the built-in microphone
    };

    virtual ~TakeCapture() = default;
    // Opens the take file, installs the tap and starts the input. Empty on
    // success, else the error's description. socketAudio (may be empty)
    // receives every buffer on the capture thread.
    // When the stream did not start after the tap was installed, the error is
    // the input's own description. A take file that cannot be made fails the
    // start only when nothing streams the audio; otherwise the capture runs
    // without a file and takeFileFailure() says why from the start on.
    virtual QString start(const QString &takePath, std::function<void(const AudioBuffer &)> socketAudio) = 0;
    virtual MicFailure lastMicFailure() const { return MicFailure::none; }
    // Stops the input, removes the tap and closes the take file.
    virtual void release() = 0;
    // Why some of the take is missing from its file (a full disk …), until
    // the next start(); none when every write succeeded.
    virtual std::optional<QString> takeFileFailure() const { return std::nullopt; }
    // Seconds of audio the microphone gave since start(), in the file or not.
    virtual double capturedSeconds() const { return 0; }
    virtual bool isRunning() const = 0;

    // Trailing speech after the key's release.
    virtual double secondsBeforeRelease() const = 0;
    virtual void beginTail(std::optional<double> keyReleasedAt, double now) = 0;
    virtual std::optional<double> tailStartedAt() const = 0;

    // Input device: the device to put back when the default input was moved
    // off a Bluetooth headset to the built-in microphone, else none.
    virtual std::optional<QString> moveOffBluetooth() = 0;
    virtual void restoreInputDevice(const QString &deviceId) = 0;

    // Called on the main thread.
    std::function<void(const QString &reason)> onTailFinished; // "quiet" or "ceiling"
    std::function<void(float level)> onLevel;
};

class Clock;
class InputTap;
class UserDefaults;
class RecordingTail;
class SpeechOnlyLevel;

class AudioTakeCapture : public TakeCapture {
public:
    // `settings` gives the take file's quality and the speech-only level's
    // switch, `clock` the trailing-speech tracker's time.
    AudioTakeCapture(AudioInput &input, const UserDefaults &settings, const Clock &clock);
    ~AudioTakeCapture() override;

    QString start(const QString &takePath, std::function<void(const AudioBuffer &)> socketAudio) override;
    MicFailure lastMicFailure() const override { return m_micFailure; }
    void release() override;
    std::optional<QString> takeFileFailure() const override;
    double capturedSeconds() const override;
    bool isRunning() const override;
    double secondsBeforeRelease() const override;
    void beginTail(std::optional<double> keyReleasedAt, double now) override;
    std::optional<double> tailStartedAt() const override;
    std::optional<QString> moveOffBluetooth() override;
    void restoreInputDevice(const QString &deviceId) override;

private:
    AudioInput &m_input;
    const UserDefaults &m_settings;
    std::unique_ptr<RecordingTail> m_tail;
    std::unique_ptr<SpeechOnlyLevel> m_speech;
    std::unique_ptr<InputTap> m_tap;
    bool m_tapInstalled = false;
    std::optional<QString> m_fileFailure; // of the take file closed last
    MicFailure m_micFailure = MicFailure::none;
    QString m_engineStartError;
};

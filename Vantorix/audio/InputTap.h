#pragma once
// The microphone side of a take: installs the tap on the audio input (the
// format the device has now, then the device's own, then the built-in
// microphone for our own stream) and handles every buffer the tap delivers:
// the take file, the socket's audio, the trailing-speech tracker and the level
// the floating bar shows.
//
// install() runs on the main thread; handleTapBuffer() on the input's thread.
// Everything the user sees leaves through signals emitted on the main thread.

#include "platform/audio/AudioInput.h"
#include "audio/RecordingTail.h"
#include "audio/SpeechOnlyLevel.h"
#include "audio/TakeFileWriter.h"
#include "Voxgauge/AdaptiveLevelMeter.h"

#include <QObject>
#include <QMutex>
#include <atomic>
#include <functional>
#include <memory>

class Clock;

class InputTap : public QObject {
    Q_OBJECT
public:
    static constexpr int kBufferFrames = 4096;

    enum class InstallResult {
        started, // on the current device (or its own format)
        startedOnBuiltIn, // after the fall-back to the built-in microphone
        engineStartFailed, // tap installed, stream did not start
        micUnavailable, // the device has no usable format
        micInaccessible, // every attempt failed
    };

    // `clock` gives the tracker its monotonic seconds (until setUptime()).
    InputTap(RecordingTail &tail, SpeechOnlyLevel &speechLevel, const Clock &clock, QObject *parent = nullptr);

    // Set by the take start before install(); read by the tap thread without
    // a lock, as the tap is not running while they change.
    void setTakeFile(std::shared_ptr<TakeFileWriter> writer) { m_takeFile = std::move(writer); }
    std::shared_ptr<TakeFileWriter> takeFile() const { return m_takeFile; }
    // The socket's audio hand-off; empty when the take does not stream
    // (no socket, or a direct transcription service).
    void setSocketAudio(std::function<void(const AudioBuffer &)> send) { m_socketAudio = std::move(send); }
    // Monotonic seconds for the tracker (default: the clock given at construction).
    void setUptime(std::function<double()> uptime) { m_uptime = std::move(uptime); }

    InstallResult install(AudioInput &input, const std::optional<AudioFormat> &tapFormat);
    void handleTapBuffer(const AudioBuffer &buffer);

    qint64 tapCallbackCount() const { return m_tapCallbackCount.load(); }
    // Seconds of audio the tap received since install(), written or not.
    double capturedSeconds() const { return double(m_capturedMicros.load()) / 1e6; }
    const AdaptiveLevelMeter &levelMeter() const { return m_levelMeter; }

    // The raw meter's loudness of one buffer: every (frames / 100)-th sample of
    // the first channel.
    static float strideRms(const AudioBuffer &buffer);
    // "48000.0 Hz", or "nil" / "nil (auto)" for no format.
    static QString formatText(const std::optional<AudioFormat> &format, bool installed);

Q_SIGNALS:
    void inputLevel(float level);
    void tailFinished(const QString &reason); // "quiet" or "ceiling"
    void micUnavailable();
    void micInaccessible();
    void engineStartFailed(const QString &description);
    // The socket's take must stop (chat mode false, no request id).
    void stopSocketTake();

private:
    QString tryInstall(AudioInput &input, const std::optional<AudioFormat> &format);

    RecordingTail &m_tail;
    SpeechOnlyLevel &m_speechLevel;
    AdaptiveLevelMeter m_levelMeter;
    std::shared_ptr<TakeFileWriter> m_takeFile;
    std::function<void(const AudioBuffer &)> m_socketAudio;
    std::function<double()> m_uptime;
    std::atomic<qint64> m_tapCallbackCount{0};
    std::atomic<qint64> m_capturedMicros{0};
};

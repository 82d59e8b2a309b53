#pragma once
// Records one call into one file: the microphone on channel 1 and the call's
// sound (a tap of the call application's playing streams, or of everything
// but this program) on channel 2, mixed and written five times a second.
//
// It keeps itself working: every 2 s it checks both inputs, reopens the
// microphone when it went quiet or the default input or its rate changed,
// rebuilds the tap when it went silent (trying the other way of reading it),
// when the call application started another playing stream or when the tap's
// rate changed, and reports a Status. Device failures are logged and retried;
// only a file that cannot be made fails start().
//
// Times are on the clock's monotonic milliseconds. The work runs on the
// lanes given (CaptureLanes); statuses and the stop's answer go through
// `toMain`.

#include "calls/AudioProcesses.h"
#include "calls/CallRecordingMixer.h"

#include "platform/audio/CallAudio.h"

#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class CallRecordingFile;
class CaptureLanes;
class Clock;
class MonoResampler;

class CallAudioCapture : public std::enable_shared_from_this<CallAudioCapture> {
public:
    static constexpr double kStaleSeconds = 4;
    static constexpr float kLoudPeak = 0.01f;
    static constexpr int kResamplerQuality = 3;

    struct Status {
        double seconds = 0;
        bool callHeard = false;
        double callQuietFor = 0;
        double microphoneQuietFor = 0;
        bool callIsPlaying = false;
        bool callOnMicrophone = false;
        bool writeFailed = false;
    };

    struct Parts {
        CallAudio *audio = nullptr;
        const Clock *clock = nullptr;
        CaptureLanes *lanes = nullptr;
        // Lanes of the capture's own (kept as long as it is).
        std::shared_ptr<CaptureLanes> ownedLanes;
        // Runs a function on the owner's (main) thread, later.
        std::function<void(std::function<void()>)> toMain;
        qint64 ownPid = -1;
        audioprocesses::ParentLookup parent;
    };

    static std::shared_ptr<CallAudioCapture> make(Parts parts, std::optional<audioprocesses::Target> target,
                                                  QString path, std::function<void(const Status &)> onStatus);
    ~CallAudioCapture();

    // Makes the file and starts writing; the inputs open afterwards on the
    // control lane. False with the reason when the file cannot be made.
    bool start(QString *error);
    // Stops everything on the control lane, then hands the seconds to `done` on the main thread.
    void stop(std::function<void(double seconds)> done);
    // The tear-down; runs on the control lane (the caller waits for it there).
    double finish();
    // finish() on the control lane, waited for (the quit).
    void finishNow(double *seconds);

    // ---- the lanes' steps (public for the ticks and the tests) --------------
    void flush(bool final); // data
    void checkHealth(); // control
    void receive(const float *samples, int count, bool fromCall); // data
    // Seen on the control lane: tap and microphone states, for tests.
    bool microphoneOpen() const { return m_microphone != nullptr; }
    bool tapOpen() const { return m_call != nullptr; }
    bool buildsOnDefaultOutput() const { return m_buildOnDefaultOutput; }

private:
    CallAudioCapture(Parts parts, std::optional<audioprocesses::Target> target, QString path,
                     std::function<void(const Status &)> onStatus);
    double uptime() const;
    void startSources();
    void startMicrophone();
    void startCallTap(const QList<CallAudio::Process> &processes);
    void stopMicrophone();
    void stopCallTap();
    double endWriting();
    Status makeStatus(double now) const;
    CallAudio::DataThread dataLane();
    CallAudio::Samples samplesInto(bool fromCall, std::shared_ptr<MonoResampler> resampler, quint64 generation);

    Parts m_parts;
    std::optional<audioprocesses::Target> m_target;
    QString m_path;
    std::function<void(const Status &)> m_onStatus;

    // data lane
    std::unique_ptr<CallRecordingFile> m_file;
    CallRecordingMixer m_mixer;
    double m_startedAt = 0;
    double m_lastMicrophoneAt = 0;
    double m_lastCallAt = 0;
    double m_microphoneLoudAt = 0;
    double m_callLoudAt = 0;
    bool m_callHeard = false;
    bool m_writeFailed = false;
    // Moved on by the control lane at each opening; a block of an older input is dropped.
    std::atomic<quint64> m_microphoneGeneration{0};
    std::atomic<quint64> m_callGeneration{0};

    // control lane
    std::unique_ptr<CallAudio::Input> m_microphone;
    double m_microphoneRate = 0;
    QString m_microphoneDevice;
    // Never tried: long ago.
    double m_microphoneStartedAt = -1e9;
    std::unique_ptr<CallAudio::Input> m_call;
    double m_callRate = 0;
    double m_callStartedAt = -1e9;
    QSet<quint32> m_tapped;
    bool m_buildOnDefaultOutput = false;
    bool m_isRunning = false;
    bool m_ticking = false;
};

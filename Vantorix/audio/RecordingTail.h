#pragma once
// Keeps the microphone open after the dictation key's release until the
// speaker has stopped: learns the speaker's loudness while the key is held,
// and after the release closes the take after 0.25 s of quiet, or at the
// latest 1 s after the release.
//
// process() runs on the audio thread; reset(), beginTail() and the reads run on
// the main thread. Every field is guarded by one mutex. Clock readings are
// monotonic seconds taken by the caller.

#include <QMutex>
#include <deque>
#include <optional>
#include <vector>

class RecordingTail {
public:
    enum class Verdict { keepListening, quiet, ceiling };

    static constexpr double kWindowSeconds = 0.05;
    static constexpr int kMaxLevels = 2400;
    static constexpr double kRecentHorizon = 1.5;
    static constexpr double kPullBackLimit = 0.5;
    static constexpr double kStartTolerance = 0.001;
    static constexpr double kShortestTail = 0.1;
    static constexpr double kQuietRun = 0.25;
    static constexpr double kLongestTail = 1.0;

    void reset();
    Verdict process(const float *samples, int count, double sampleRate, double now);
    void beginTail(std::optional<double> keyReleasedAt, double now);

    static float quietThreshold(std::vector<float> levels);

    double secondsBeforeRelease() const;
    std::optional<double> startedAt() const;
    // For diagnostics and tests.
    float threshold() const;
    double quietSeconds() const;
    int levelCount() const;

private:
    struct Window {
        float level;
        double seconds;
        double end;
    };

    mutable QMutex m_lock;
    std::vector<float> m_windowLevels;
    std::deque<Window> m_recentWindows;
    double m_secondsBeforeRelease = 0;
    std::optional<double> m_startedAt;
    float m_threshold = 0;
    double m_quietSeconds = 0;
    bool m_closed = false;
};

#include "audio/RecordingTail.h"

#include <cstddef>
#include <QMutexLocker>
#include <algorithm>
#include <cmath>

void RecordingTail::reset()
{
    QMutexLocker lock(&m_lock);
    m_windowLevels.clear();
    m_recentWindows.clear();
    m_secondsBeforeRelease = 0;
    m_startedAt.reset();
    m_threshold = 0;
    m_quietSeconds = 0;
    m_closed = false;
}

RecordingTail::Verdict RecordingTail::process(const float *samples, int count, double sampleRate, double now)
{
    if (count <= 0 || !(sampleRate > 0) || !samples)
        return Verdict::keepListening;

    // Window levels, outside the lock. At most a handful per buffer.
    const int windowLength = std::max(1, int(std::floor(kWindowSeconds * sampleRate)));
    struct Measured {
        float level;
        double seconds;
    };
    Measured windows[64];
    int windowCount = 0;
    std::vector<Measured> overflow; // only for buffers longer than 3.2 s
    for (int start = 0; start < count; start += windowLength) {
        const int n = std::min(windowLength, count - start);
        double sum = 0;
        for (int i = 0; i < n; ++i)
            sum += double(samples[start + i]) * samples[start + i];
        const Measured m{float(std::sqrt(sum / n)), n / sampleRate};
        if (windowCount < 64)
            windows[windowCount++] = m;
        else
            overflow.push_back(m);
    }
    auto forEachWindow = [&](auto fn) {
        for (int i = 0; i < windowCount; ++i)
            fn(windows[i]);
        for (const auto &m : overflow)
            fn(m);
    };

    QMutexLocker lock(&m_lock);
    const double bufferSeconds = count / sampleRate;
    if (!m_startedAt) {
        m_secondsBeforeRelease += bufferSeconds;
        double covered = 0;
        forEachWindow([&](const Measured &m) {
            m_windowLevels.push_back(m.level);
            covered += m.seconds;
            m_recentWindows.push_back({m.level, m.seconds, now - (bufferSeconds - covered)});
        });
        if (int(m_windowLevels.size()) > kMaxLevels)
            m_windowLevels.erase(m_windowLevels.begin(), m_windowLevels.end() - kMaxLevels);
        while (!m_recentWindows.empty() && now - m_recentWindows.front().end > kRecentHorizon)
            m_recentWindows.pop_front();
        return Verdict::keepListening;
    }

    if (m_closed)
        return Verdict::keepListening;
    forEachWindow([&](const Measured &m) {
        if (m.level < m_threshold)
            m_quietSeconds += m.seconds;
        else
            m_quietSeconds = 0;
    });
    const double elapsed = now - *m_startedAt;
    if (elapsed >= kLongestTail) {
        m_closed = true;
        return Verdict::ceiling;
    }
    if (elapsed >= kShortestTail && m_quietSeconds >= kQuietRun) {
        m_closed = true;
        return Verdict::quiet;
    }
    return Verdict::keepListening;
}

void RecordingTail::beginTail(std::optional<double> keyReleasedAt, double now)
{
    QMutexLocker lock(&m_lock);
    double start = now;
    if (keyReleasedAt) {
        const double candidate = std::max(*keyReleasedAt, now - kPullBackLimit);
        if (candidate < now)
            start = candidate;
    }
    size_t k = 0;
    for (auto it = m_recentWindows.rbegin(); it != m_recentWindows.rend(); ++it) {
        if (it->end - it->seconds >= start - kStartTolerance)
            ++k;
        else
            break;
    }
    std::vector<float> levels;
    if (m_windowLevels.size() > k)
        levels.assign(m_windowLevels.begin(), m_windowLevels.end() - std::ptrdiff_t(k));
    m_threshold = quietThreshold(std::move(levels));

    double quiet = 0;
    size_t walked = 0;
    for (auto it = m_recentWindows.rbegin(); it != m_recentWindows.rend() && walked < k; ++it, ++walked) {
        if (it->level < m_threshold)
            quiet += it->seconds;
        else
            break;
    }
    m_startedAt = start;
    m_quietSeconds = quiet;
    m_closed = false;
}

float RecordingTail::quietThreshold(std::vector<float> levels)
{
    const size_t n = levels.size();
    if (n < 10)
        return 0.01f;
    std::sort(levels.begin(), levels.end());
    const float p10 = levels[n / 10];
    const float p90 = levels[(9 * n) / 10];
    return std::max(0.004f, std::sqrt(std::max(0.0005f, p10) * p90));
}

double RecordingTail::secondsBeforeRelease() const
{
    QMutexLocker lock(&m_lock);
    return m_secondsBeforeRelease;
}

std::optional<double> RecordingTail::startedAt() const
{
    QMutexLocker lock(&m_lock);
    return m_startedAt;
}

float RecordingTail::threshold() const
{
    QMutexLocker lock(&m_lock);
    return m_threshold;
}

double RecordingTail::quietSeconds() const
{
    QMutexLocker lock(&m_lock);
    return m_quietSeconds;
}

int RecordingTail::levelCount() const
{
    QMutexLocker lock(&m_lock);
    return int(m_windowLevels.size());
}

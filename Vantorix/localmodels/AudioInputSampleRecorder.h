#pragma once
// The benchmark's sample from the microphone (the program's AudioInput): its
// first channel, kept in memory while recording and written as a 16-bit WAV
// file at the device's rate when it stops, on a worker thread. The file
// appears in one step: a recording that fails leaves the earlier sample as it
// was.

#include "localmodels/SampleRecorder.h"

#include <QMutex>

#include <vector>

class AudioInput;

class AudioInputSampleRecorder : public SampleRecorder {
public:
    explicit AudioInputSampleRecorder(AudioInput &input) : m_input(input) {}
    ~AudioInputSampleRecorder() override;

    static constexpr double kMaxSeconds = 30; // longer recordings are cut

    QString start(const QString &path) override;
    QCoro::Task<QString> stop() override;
    void discard() override;

    // Writes `samples` as `path` (beside it first, then moved over it, owner
    // only); the path, else empty. Safe on any thread.
    static QString writeWav(const QString &path, const std::vector<float> &samples, double rate);

private:
    void endInput();

    AudioInput &m_input;
    QString m_path;
    bool m_recording = false;
    QMutex m_lock;
    std::vector<float> m_samples; // guarded by m_lock
    double m_rate = 0; // guarded by m_lock
};

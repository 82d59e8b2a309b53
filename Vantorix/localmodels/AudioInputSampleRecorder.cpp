#include "localmodels/AudioInputSampleRecorder.h"

#include "platform/audio/AudioInput.h"

#include <QFile>

#include <sndfile.h>

AudioInputSampleRecorder::~AudioInputSampleRecorder()
{
    if (m_recording) {
        m_input.stop();
        m_input.removeTap();
    }
}

QString AudioInputSampleRecorder::start(const QString &path)
{
    if (m_recording)
        stop();
    // The input has one tap: a take that records now keeps it.
    if (m_input.isRunning())
        return QStringLiteral("The microphone is in use.");
    {
        QMutexLocker lock(&m_lock);
        m_samples.clear();
        m_rate = 0;
    }
    const QString tap = m_input.installTap(std::nullopt, 1024, [this](const AudioBuffer &buffer) {
        QMutexLocker lock(&m_lock);
        m_rate = buffer.format.sampleRate;
        if (double(m_samples.size()) >= kMaxSeconds * m_rate)
            return;
        const std::vector<float> mono = buffer.firstChannel();
        m_samples.insert(m_samples.end(), mono.begin(), mono.end());
    });
    if (!tap.isEmpty())
        return tap;
    const QString started = m_input.start();
    if (!started.isEmpty()) {
        m_input.removeTap();
        return started;
    }
    m_path = path;
    m_recording = true;
    return {};
}

QString AudioInputSampleRecorder::stop()
{
    if (!m_recording)
        return {};
    m_recording = false;
    m_input.stop();
    m_input.removeTap();
    std::vector<float> samples;
    double rate = 0;
    {
        QMutexLocker lock(&m_lock);
        samples.swap(m_samples);
        rate = m_rate;
    }
    if (samples.empty() || rate <= 0)
        return {};
    // Written beside the target, then moved over it.
    const QString partial = m_path + QStringLiteral(".part");
    SF_INFO info{};
    info.samplerate = int(rate);
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(QFile::encodeName(partial).constData(), SFM_WRITE, &info);
    if (!file)
        return {};
    const sf_count_t written = sf_writef_float(file, samples.data(), sf_count_t(samples.size()));
    sf_close(file);
    QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner);
    if (written != sf_count_t(samples.size())) {
        QFile::remove(partial);
        return {};
    }
    QFile::remove(m_path);
    if (!QFile::rename(partial, m_path)) {
        QFile::remove(partial);
        return {};
    }
    return m_path;
}

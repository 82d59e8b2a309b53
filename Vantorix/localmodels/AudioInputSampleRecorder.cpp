#include "localmodels/AudioInputSampleRecorder.h"

#include "platform/audio/AudioInput.h"
#include "platform/linux/SndfileLibrary.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

AudioInputSampleRecorder::~AudioInputSampleRecorder()
{
    if (m_recording)
        endInput();
}

QString AudioInputSampleRecorder::start(const QString &path)
{
    if (m_recording)
        discard();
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

void AudioInputSampleRecorder::endInput()
{
    m_recording = false;
    m_input.stop();
    m_input.removeTap();
}

void AudioInputSampleRecorder::discard()
{
    if (!m_recording)
        return;
    endInput();
    QMutexLocker lock(&m_lock);
    m_samples.clear();
}

QCoro::Task<QString> AudioInputSampleRecorder::stop()
{
    if (!m_recording)
        co_return QString();
    endInput();
    std::vector<float> samples;
    double rate = 0;
    {
        QMutexLocker lock(&m_lock);
        samples.swap(m_samples);
        rate = m_rate;
    }
    if (samples.empty() || rate <= 0)
        co_return QString();
    // Thirty seconds of sound are a few megabytes: the disk is not the GUI
    // thread's to wait on. Nothing of this object is touched after the wait.
    QFuture<QString> written = QtConcurrent::run(
        [path = m_path, samples = std::move(samples), rate] { return writeWav(path, samples, rate); });
    const QString path = co_await written;
    co_return path;
}

QString AudioInputSampleRecorder::writeWav(const QString &path, const std::vector<float> &samples, double rate)
{
    // Written beside the target, then moved over it.
    const QString partial = path + QStringLiteral(".part");
    const auto &sf = sndfilelibrary::functions();
    if (!sf.loaded)
        return {};
    SF_INFO info{};
    info.samplerate = int(rate);
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf.sf_open(QFile::encodeName(partial).constData(), SFM_WRITE, &info);
    if (!file)
        return {};
    const sf_count_t written = sf.sf_writef_float(file, samples.data(), sf_count_t(samples.size()));
    sf.sf_close(file);
    QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner);
    if (written != sf_count_t(samples.size())) {
        QFile::remove(partial);
        return {};
    }
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        return {};
    }
    return path;
}

#include "platform/audio/linux/LinuxClipPlayer.h"

#include "platform/PlatformLogging.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include <mpg123.h>
#include <soundtouch/SoundTouch.h>

#include <algorithm>

namespace {

// Decodes a whole MP3 clip to mono 16-bit samples (stereo is mixed down).
bool decodeClip(const QByteArray &encoded, QVector<qint16> &out, int &rate)
{
    static const int initialised = mpg123_init();
    Q_UNUSED(initialised);
    int error = 0;
    mpg123_handle *h = mpg123_new(nullptr, &error);
    if (!h)
        return false;
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(h);
    for (const long r : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
        mpg123_format(h, r, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    bool ok = mpg123_open_feed(h) == MPG123_OK
        && mpg123_feed(h, reinterpret_cast<const unsigned char *>(encoded.constData()), size_t(encoded.size()))
            == MPG123_OK;
    int channels = 1;
    long sampleRate = 0;
    QVector<qint16> pcm;
    unsigned char buffer[16384];
    while (ok) {
        size_t done = 0;
        const int r = mpg123_read(h, buffer, sizeof buffer, &done);
        if (r == MPG123_NEW_FORMAT) {
            int encoding = 0;
            mpg123_getformat(h, &sampleRate, &channels, &encoding);
        }
        const auto *frames = reinterpret_cast<const qint16 *>(buffer);
        const size_t count = done / sizeof(qint16);
        if (channels == 2) {
            for (size_t i = 0; i + 1 < count; i += 2)
                pcm.append(qint16((int(frames[i]) + int(frames[i + 1])) / 2));
        } else {
            for (size_t i = 0; i < count; ++i)
                pcm.append(frames[i]);
        }
        if (r == MPG123_NEED_MORE || r == MPG123_DONE)
            break;
        if (r != MPG123_OK && r != MPG123_NEW_FORMAT)
            ok = false;
    }
    mpg123_delete(h);
    if (!ok || sampleRate <= 0 || pcm.isEmpty())
        return false;
    out = std::move(pcm);
    rate = int(sampleRate);
    return true;
}

} // namespace

// Feeds the clip through SoundTouch to the sink as it asks.
class LinuxClipPlayer::Source : public QIODevice {
public:
    Source(const QVector<qint16> &samples, int rate) : m_samples(samples)
    {
        m_touch.setSampleRate(uint(rate));
        m_touch.setChannels(1);
        m_touch.setTempo(1.0);
        open(QIODevice::ReadOnly);
    }

    void setTempo(double tempo) { m_touch.setTempo(tempo); }
    void setVolume(float volume) { m_volume = volume; }
    bool drained() const { return m_fed >= m_samples.size() && m_touch.numSamples() == 0; }
    // Source samples given to the sink, less what waits inside SoundTouch.
    double sourceSamplesOut(double tempo) const
    {
        const double waiting = double(m_touch.numUnprocessedSamples()) + double(m_touch.numSamples()) * tempo;
        return std::max(0.0, double(m_fed) - waiting);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return drained() ? 0 : 1 << 16; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const uint frames = std::min<uint>(uint(maxSize / 2), 4096); // 16-bit mono frames
        while (m_touch.numSamples() < frames && m_fed < m_samples.size()) {
            const qsizetype n = std::min<qsizetype>(1024, m_samples.size() - m_fed);
            float block[1024];
            for (qsizetype i = 0; i < n; ++i)
                block[i] = float(m_samples[m_fed + i]) / 32768.0f;
            m_touch.putSamples(block, uint(n));
            m_fed += n;
            if (m_fed >= m_samples.size())
                m_touch.flush();
        }
        float out[4096];
        const uint take = m_touch.receiveSamples(out, frames);
        auto *pcm = reinterpret_cast<qint16 *>(data);
        for (uint i = 0; i < take; ++i)
            pcm[i] = qint16(std::clamp(out[i] * m_volume * 32767.0f, -32768.0f, 32767.0f));
        return qint64(take) * 2;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QVector<qint16> &m_samples;
    soundtouch::SoundTouch m_touch;
    qsizetype m_fed = 0;
    float m_volume = 1.0f;
};

LinuxClipPlayer::LinuxClipPlayer(QObject *parent) : ClipPlayer(parent) {}

LinuxClipPlayer::~LinuxClipPlayer()
{
    if (m_sink)
        m_sink->stop();
}

bool LinuxClipPlayer::open(const QByteArray &encoded)
{
    stop();
    m_finished = false;
    if (!decodeClip(encoded, m_samples, m_rate))
        return false;
    m_heard = 0;
    m_source = std::make_unique<Source>(m_samples, m_rate);
    m_source->setTempo(m_tempo);
    m_source->setVolume(m_volume);
    return true;
}

void LinuxClipPlayer::play()
{
    if (!m_source || m_finished)
        return;
    if (m_sink) {
        m_sink->resume();
        return;
    }
    QAudioFormat format;
    format.setSampleRate(m_rate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        qCWarning(lcPlatform) << "[LinuxClipPlayer] no sound output: the clip is not played";
        m_finished = true;
        Q_EMIT finished(true);
        return;
    }
    m_sink = new QAudioSink(device, format, this);
    connect(m_sink, &QAudioSink::stateChanged, this, &LinuxClipPlayer::sinkStateChanged);
    m_sink->start(m_source.get());
}

void LinuxClipPlayer::pause()
{
    if (m_sink)
        m_sink->suspend();
}

void LinuxClipPlayer::stop()
{
    if (m_sink) {
        m_sink->disconnect(this);
        m_sink->stop();
        m_sink->deleteLater();
        m_sink = nullptr;
    }
    m_finished = true;
}

void LinuxClipPlayer::setRate(double rate)
{
    m_tempo = rate > 0 ? rate : 1.0;
    if (m_source)
        m_source->setTempo(m_tempo);
}

void LinuxClipPlayer::setVolume(float volume)
{
    m_volume = volume;
    if (m_source)
        m_source->setVolume(volume);
}

bool LinuxClipPlayer::isPlaying() const
{
    return m_sink && m_sink->state() == QAudio::ActiveState;
}

double LinuxClipPlayer::currentTime() const
{
    if (!m_source || m_rate <= 0)
        return 0;
    double out = m_source->sourceSamplesOut(m_tempo);
    if (m_sink) {
        const qint64 queued = m_sink->bufferSize() - m_sink->bytesFree();
        out -= double(std::max<qint64>(0, queued) / 2) * m_tempo;
    }
    // The sink's buffer fills in steps: the estimate never goes back.
    m_heard = std::max(m_heard, std::clamp(out, 0.0, double(m_samples.size())) / m_rate);
    return m_heard;
}

double LinuxClipPlayer::duration() const
{
    return m_rate > 0 ? double(m_samples.size()) / m_rate : 0;
}

void LinuxClipPlayer::sinkStateChanged()
{
    if (!m_sink || m_finished)
        return;
    if (m_sink->state() == QAudio::IdleState && m_source && m_source->drained()) {
        m_finished = true;
        m_sink->stop();
        Q_EMIT finished(false);
    } else if (m_sink->state() == QAudio::StoppedState && m_sink->error() != QAudio::NoError) {
        qCWarning(lcPlatform) << "[LinuxClipPlayer] the sound output stopped:" << int(m_sink->error());
        m_finished = true;
        Q_EMIT finished(true);
    }
}

#include "moc_LinuxClipPlayer.cpp"

#include "platform/audio/linux/LinuxClipPlayer.h"

#include "platform/PlatformLogging.h"
#include "platform/audio/linux/TempoStretch.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <functional>

// Feeds the clip to the sink as it asks: as it is at its own pace, through
// the tempo module's stretcher at another (made at the first other pace).
class LinuxClipPlayer::Source : public QIODevice {
public:
    // Samples decoded at each ask for more.
    static constexpr qsizetype kBlockSamples = 8192;

    Source(SoundClip &clip, int rate, std::function<std::unique_ptr<TempoStretch>(unsigned)> makeStretch)
        : m_clip(clip), m_samples(clip.samples()), m_rate(rate), m_makeStretch(std::move(makeStretch))
    {
        open(QIODevice::ReadOnly);
    }

    void setTempo(double tempo)
    {
        if (!m_touch && tempo != 1.0 && m_makeStretch)
            m_touch = m_makeStretch(unsigned(m_rate));
        if (m_touch)
            m_touch->setTempo(tempo);
    }
    void setVolume(float volume) { m_volume = volume; }
    bool drained() const
    {
        return m_clip.done() && m_fed >= m_samples.size() && (!m_touch || m_touch->numSamples() == 0);
    }
    // Source samples given to the sink, less what waits inside the stretcher.
    double sourceSamplesOut(double tempo) const
    {
        if (!m_touch)
            return double(m_fed);
        const double waiting = double(m_touch->numUnprocessedSamples()) + double(m_touch->numSamples()) * tempo;
        return std::max(0.0, double(m_fed) - waiting);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return drained() ? 0 : 1 << 16; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const uint frames = std::min<uint>(uint(maxSize / 2), 4096); // 16-bit mono frames
        auto *pcm = reinterpret_cast<qint16 *>(data);
        if (!m_touch) {
            while (m_samples.size() - m_fed < qsizetype(frames) && !m_clip.done())
                m_clip.decodeMore(kBlockSamples);
            const qsizetype n = std::min<qsizetype>(frames, m_samples.size() - m_fed);
            for (qsizetype i = 0; i < n; ++i)
                pcm[i] = qint16(std::clamp(float(m_samples[m_fed + i]) * m_volume, -32768.0f, 32767.0f));
            m_fed += n;
            return qint64(n) * 2;
        }
        while (m_touch->numSamples() < frames) {
            if (m_fed >= m_samples.size()) {
                if (m_clip.done())
                    break;
                m_clip.decodeMore(kBlockSamples);
                continue;
            }
            const qsizetype n = std::min<qsizetype>(1024, m_samples.size() - m_fed);
            float block[1024];
            for (qsizetype i = 0; i < n; ++i)
                block[i] = float(m_samples[m_fed + i]) / 32768.0f;
            m_touch->putSamples(block, uint(n));
            m_fed += n;
        }
        if (!m_flushed && m_clip.done() && m_fed >= m_samples.size()) {
            m_flushed = true;
            m_touch->flush();
        }
        float out[4096];
        const uint take = m_touch->receiveSamples(out, frames);
        for (uint i = 0; i < take; ++i)
            pcm[i] = qint16(std::clamp(out[i] * m_volume * 32767.0f, -32768.0f, 32767.0f));
        return qint64(take) * 2;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    SoundClip &m_clip;
    const QVector<qint16> &m_samples;
    const int m_rate;
    const std::function<std::unique_ptr<TempoStretch>(unsigned)> m_makeStretch;
    std::unique_ptr<TempoStretch> m_touch;
    qsizetype m_fed = 0;
    bool m_flushed = false;
    float m_volume = 1.0f;
};

namespace {
const QString kTempoUnavailable = QStringLiteral(
    "Clips play at their own pace, not the chosen speed: the tempo library could not be loaded");
} // namespace

LinuxClipPlayer::LinuxClipPlayer(QObject *parent) : LinuxClipPlayer(defaultTempoModuleFiles(), parent) {}

LinuxClipPlayer::LinuxClipPlayer(QStringList tempoModuleFiles, QObject *parent)
    : LinuxClipPlayer(std::move(tempoModuleFiles), SoundModule(), parent)
{}

LinuxClipPlayer::LinuxClipPlayer(QStringList tempoModuleFiles, SoundModule sound, QObject *parent)
    : ClipPlayer(parent),
      m_tempoModule(std::make_shared<ModuleLoader>(std::move(tempoModuleFiles), QStringLiteral("[LinuxClipPlayer]"),
                                                   kTempoUnavailable + QLatin1Char(':'))),
      m_sound(std::move(sound))
{}

QStringList LinuxClipPlayer::defaultTempoModuleFiles()
{
    QStringList files;
    if (QCoreApplication::instance())
        files << QCoreApplication::applicationDirPath() + QStringLiteral("/vantorix_tempo.so");
    return files;
}

QString LinuxClipPlayer::tempoError() const
{
    const QString why = m_tempoModule->error();
    return why.isEmpty() ? QString() : QStringLiteral("%1 (%2)").arg(kTempoUnavailable, why);
}

LinuxClipPlayer::~LinuxClipPlayer() = default;

bool LinuxClipPlayer::open(const QByteArray &encoded)
{
    stop();
    m_finished = false;
    m_source.reset();
    m_clip.reset();
    m_rate = 0;
    SoundBackend *sound = m_sound.backend();
    if (!sound) {
        qCWarning(lcPlatform).noquote() << "[LinuxClipPlayer] the clip is not played:" << m_sound.error();
        return false;
    }
    m_clip = sound->decodeClip(encoded);
    if (!m_clip)
        return false;
    m_rate = m_clip->rate();
    m_heard = 0;
    m_source = std::make_unique<Source>(*m_clip, m_rate, [module = m_tempoModule](unsigned rate) {
        const auto make = reinterpret_cast<TempoStretch::Make>(module->resolve(TempoStretch::kMakeSymbol));
        return std::unique_ptr<TempoStretch>(make ? make(rate) : nullptr);
    });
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
    SoundBackend *sound = m_sound.backend();
    if (!sound || !sound->hasOutput()) {
        qCWarning(lcPlatform).noquote() << "[LinuxClipPlayer] the clip is not played:"
                                        << (sound ? QStringLiteral("there is no sound output") : m_sound.error());
        m_finished = true;
        Q_EMIT finished(true);
        return;
    }
    m_sink = sound->makeSink({m_rate, 1}, [this](SoundSink::State state) { sinkStateChanged(state); });
    if (!m_sink) {
        qCWarning(lcPlatform) << "[LinuxClipPlayer] the clip is not played: there is no sound output";
        m_finished = true;
        Q_EMIT finished(true);
        return;
    }
    m_sink->start(m_source.get());
}

void LinuxClipPlayer::pause()
{
    if (m_sink)
        m_sink->suspend();
}

void LinuxClipPlayer::stop()
{
    m_sink.reset(); // the sink stops; it may be inside its own signal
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
    return m_sink && m_sink->state() == SoundSink::State::Active;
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
    m_heard = std::max(m_heard, std::clamp(out, 0.0, double(m_clip->samples().size())) / m_rate);
    return m_heard;
}

double LinuxClipPlayer::duration() const
{
    if (!m_clip || m_rate <= 0)
        return 0;
    m_clip->finish();
    return double(m_clip->samples().size()) / m_rate;
}

const QVector<qint16> &LinuxClipPlayer::samples() const
{
    static const QVector<qint16> none;
    if (!m_clip)
        return none;
    m_clip->finish();
    return m_clip->samples();
}

void LinuxClipPlayer::sinkStateChanged(SoundSink::State state)
{
    if (!m_sink || m_finished)
        return;
    if (state == SoundSink::State::Idle && m_source && m_source->drained()) {
        m_finished = true;
        m_sink->stop();
        Q_EMIT finished(false);
    } else if (state == SoundSink::State::Failed) {
        qCWarning(lcPlatform).noquote() << "[LinuxClipPlayer] the sound output stopped:" << m_sink->error();
        m_finished = true;
        Q_EMIT finished(true);
    }
}

#include "moc_LinuxClipPlayer.cpp"

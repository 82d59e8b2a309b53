#include "platform/audio/linux/LinuxClipPlayer.h"

#include "platform/PlatformLogging.h"
#include "platform/audio/linux/TempoStretch.h"

#include <QCoreApplication>

#include <mpg123.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <functional>

// An MP3 clip decoded to mono 16-bit samples (stereo mixed down) as it is
// played: open() decodes only the first block, so the first sample goes out
// without waiting for the whole clip; the source asks for more as the sink
// drains it, and the clip's length finishes the decoding. A WAV clip (the
// local voice's) is read whole at open().
class LinuxClipPlayer::Decoder {
public:
    // The longest WAV clip read: ten minutes at 48 kHz.
    static constexpr sf_count_t kMostWavFrames = sf_count_t(48000) * 600;

    static constexpr qsizetype kBlockSamples = 8192;
    // Reads that gave nothing (a format change, a skipped frame) before the
    // clip counts as ended.
    static constexpr int kMostEmptyReads = 16;

    ~Decoder()
    {
        if (m_handle)
            mpg123_delete(m_handle);
    }

    bool open(const QByteArray &encoded)
    {
        if (encoded.startsWith("RIFF") && encoded.mid(8, 4) == "WAVE")
            return openWav(encoded);
        static const int initialised = mpg123_init();
        Q_UNUSED(initialised);
        int error = 0;
        m_handle = mpg123_new(nullptr, &error);
        if (!m_handle)
            return false;
        mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        mpg123_format_none(m_handle);
        for (const long r : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
            mpg123_format(m_handle, r, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        if (mpg123_open_feed(m_handle) != MPG123_OK
            || mpg123_feed(m_handle, reinterpret_cast<const unsigned char *>(encoded.constData()),
                           size_t(encoded.size()))
                != MPG123_OK)
            return false;
        samples.reserve(qsizetype(encoded.size()) * 6);
        decodeMore(kBlockSamples);
        return !m_failed && rate > 0 && !samples.isEmpty();
    }

    bool done() const { return m_done; }

    // The whole WAV clip, channels mixed down.
    bool openWav(const QByteArray &encoded)
    {
        struct Memory {
            const QByteArray *bytes;
            sf_count_t at = 0;
        } memory{&encoded};
        SF_VIRTUAL_IO io{};
        io.get_filelen = [](void *m) { return sf_count_t(static_cast<Memory *>(m)->bytes->size()); };
        io.seek = [](sf_count_t offset, int whence, void *m) {
            auto *mem = static_cast<Memory *>(m);
            const sf_count_t size = mem->bytes->size();
            const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? mem->at : size;
            mem->at = std::clamp<sf_count_t>(base + offset, 0, size);
            return mem->at;
        };
        io.read = [](void *out, sf_count_t count, void *m) {
            auto *mem = static_cast<Memory *>(m);
            const sf_count_t n = std::clamp<sf_count_t>(mem->bytes->size() - mem->at, 0, count);
            std::memcpy(out, mem->bytes->constData() + mem->at, size_t(n));
            mem->at += n;
            return n;
        };
        io.write = [](const void *, sf_count_t, void *) { return sf_count_t(0); };
        io.tell = [](void *m) { return static_cast<Memory *>(m)->at; };
        SF_INFO info{};
        SNDFILE *file = sf_open_virtual(&io, SFM_READ, &info, &memory);
        if (!file)
            return false;
        const bool usable = info.channels > 0 && info.channels <= 8 && info.samplerate >= 8000
            && info.samplerate <= 48000 && info.frames > 0 && info.frames <= kMostWavFrames;
        if (usable) {
            QVector<qint16> frames(qsizetype(info.frames) * info.channels);
            const sf_count_t read = sf_readf_short(file, frames.data(), info.frames);
            samples.resize(qsizetype(read));
            for (qsizetype i = 0; i < qsizetype(read); ++i) {
                int sum = 0;
                for (int c = 0; c < info.channels; ++c)
                    sum += frames[i * info.channels + c];
                samples[i] = qint16(sum / info.channels);
            }
            rate = info.samplerate;
        }
        sf_close(file);
        m_done = true;
        return usable && !samples.isEmpty();
    }

    // Decodes at least `wanted` more samples, or to the end of the clip. A
    // clip that fails to decode part way ends there.
    void decodeMore(qsizetype wanted)
    {
        const qsizetype goal = samples.size() + wanted;
        while (!m_done && samples.size() < goal) {
            const qsizetype used = samples.size();
            samples.resize(used + kBlockSamples);
            size_t bytes = 0;
            const int r = mpg123_read(m_handle, reinterpret_cast<unsigned char *>(samples.data() + used),
                                      size_t(kBlockSamples) * sizeof(qint16), &bytes);
            if (r == MPG123_NEW_FORMAT) {
                long sampleRate = 0;
                int encoding = 0;
                mpg123_getformat(m_handle, &sampleRate, &m_channels, &encoding);
                rate = int(sampleRate);
            }
            const qsizetype count = qsizetype(bytes / sizeof(qint16));
            qsizetype added = count;
            if (m_channels == 2) {
                // Mixed down in place: frame i lands at i, after it was read.
                qint16 *frames = samples.data() + used;
                for (qsizetype i = 0; i + 1 < count; i += 2)
                    frames[i / 2] = qint16((int(frames[i]) + int(frames[i + 1])) / 2);
                added = count / 2;
            }
            samples.resize(used + added);
            m_emptyReads = added == 0 ? m_emptyReads + 1 : 0;
            if (r == MPG123_NEED_MORE || r == MPG123_DONE || m_emptyReads > kMostEmptyReads) {
                m_done = true;
            } else if (r != MPG123_OK && r != MPG123_NEW_FORMAT) {
                m_failed = samples.isEmpty();
                m_done = true;
            }
        }
        if (m_done && m_handle) {
            mpg123_delete(m_handle);
            m_handle = nullptr;
        }
    }

    void finish()
    {
        while (!m_done)
            decodeMore(kBlockSamples * 8);
    }

    QVector<qint16> samples;
    int rate = 0;

private:
    mpg123_handle *m_handle = nullptr;
    int m_channels = 1;
    int m_emptyReads = 0;
    bool m_done = false;
    bool m_failed = false;
};

// Feeds the clip to the sink as it asks: as it is at its own pace, through
// the tempo module's stretcher at another (made at the first other pace).
class LinuxClipPlayer::Source : public QIODevice {
public:
    Source(Decoder &clip, int rate, std::function<std::unique_ptr<TempoStretch>(unsigned)> makeStretch)
        : m_clip(clip), m_samples(clip.samples), m_rate(rate), m_makeStretch(std::move(makeStretch))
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
                m_clip.decodeMore(Decoder::kBlockSamples);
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
                m_clip.decodeMore(Decoder::kBlockSamples);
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
    Decoder &m_clip;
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
    m_clip = std::make_unique<Decoder>();
    if (!m_clip->open(encoded)) {
        m_clip.reset();
        m_rate = 0;
        return false;
    }
    m_rate = m_clip->rate;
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
    m_heard = std::max(m_heard, std::clamp(out, 0.0, double(m_clip->samples.size())) / m_rate);
    return m_heard;
}

double LinuxClipPlayer::duration() const
{
    if (!m_clip || m_rate <= 0)
        return 0;
    m_clip->finish();
    return double(m_clip->samples.size()) / m_rate;
}

const QVector<qint16> &LinuxClipPlayer::samples() const
{
    static const QVector<qint16> none;
    if (!m_clip)
        return none;
    m_clip->finish();
    return m_clip->samples;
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

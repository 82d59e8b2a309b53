#include "localmodels/SinkAudioFilePlayer.h"

#include "localmodels/LocalModelsLogging.h"

#include <QFile>

#include <sndfile.h>

SinkAudioFilePlayer::SinkAudioFilePlayer(QObject *parent) : SinkAudioFilePlayer(SoundModule(), parent) {}

SinkAudioFilePlayer::SinkAudioFilePlayer(SoundModule sound, QObject *parent)
    : AudioFilePlayer(parent), m_sound(std::move(sound))
{}

SinkAudioFilePlayer::~SinkAudioFilePlayer()
{
    release();
}

quint64 SinkAudioFilePlayer::play(const QString &file)
{
    release();
    SoundBackend *sound = m_sound.backend();
    if (!sound) {
        qCWarning(lcLocalModels).noquote() << "[SinkAudioFilePlayer] the speech is not played:" << m_sound.error();
        return 0;
    }
    SF_INFO info{};
    SNDFILE *f = sf_open(QFile::encodeName(file).constData(), SFM_READ, &info);
    if (!f)
        return 0;
    m_samples.resize(qsizetype(info.frames) * info.channels * qsizetype(sizeof(short)));
    const sf_count_t read = sf_readf_short(f, reinterpret_cast<short *>(m_samples.data()), info.frames);
    sf_close(f);
    m_samples.resize(qsizetype(read) * info.channels * qsizetype(sizeof(short)));
    const SoundFormat format{info.samplerate, info.channels};
    if (!sound->outputSupports(format))
        return 0;
    const quint64 ticket = ++m_ticket;
    m_buffer = std::make_unique<QBuffer>(&m_samples);
    m_buffer->open(QIODevice::ReadOnly);
    m_sink = sound->makeSink(format, [this, ticket](SoundSink::State state) {
        if (ticket != m_ticket || !m_sink)
            return;
        // Idle: every sample was handed over; failed: it stopped short.
        if (state == SoundSink::State::Idle || state == SoundSink::State::Failed) {
            release();
            Q_EMIT finished(ticket);
        }
    });
    if (!m_sink) {
        release();
        return 0;
    }
    m_sink->start(m_buffer.get());
    if (m_sink->state() == SoundSink::State::Failed) {
        release();
        return 0;
    }
    return ticket;
}

void SinkAudioFilePlayer::stop()
{
    release();
}

void SinkAudioFilePlayer::release()
{
    ++m_ticket;
    m_sink.reset(); // it stops; it may be inside its own signal
    m_buffer.reset();
}

#include "moc_SinkAudioFilePlayer.cpp"

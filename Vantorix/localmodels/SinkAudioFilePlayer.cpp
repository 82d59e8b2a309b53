#include "localmodels/SinkAudioFilePlayer.h"

#include "localmodels/LocalModelsLogging.h"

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
    std::optional<SoundFileSamples> read = sound->readFile(file);
    if (!read)
        return 0;
    m_samples = std::move(read->samples);
    const SoundFormat format = read->format;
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

#include "localmodels/SinkAudioFilePlayer.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QFile>
#include <QMediaDevices>

#include <sndfile.h>

SinkAudioFilePlayer::SinkAudioFilePlayer(QObject *parent) : AudioFilePlayer(parent) {}

SinkAudioFilePlayer::~SinkAudioFilePlayer()
{
    release();
}

quint64 SinkAudioFilePlayer::play(const QString &file)
{
    release();
    SF_INFO info{};
    SNDFILE *f = sf_open(QFile::encodeName(file).constData(), SFM_READ, &info);
    if (!f)
        return 0;
    m_samples.resize(qsizetype(info.frames) * info.channels * qsizetype(sizeof(short)));
    const sf_count_t read = sf_readf_short(f, reinterpret_cast<short *>(m_samples.data()), info.frames);
    sf_close(f);
    m_samples.resize(qsizetype(read) * info.channels * qsizetype(sizeof(short)));
    QAudioFormat format;
    format.setSampleRate(info.samplerate);
    format.setChannelCount(info.channels);
    format.setSampleFormat(QAudioFormat::Int16);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(format))
        return 0;
    const quint64 ticket = ++m_ticket;
    m_buffer = std::make_unique<QBuffer>(&m_samples);
    m_buffer->open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(device, format);
    connect(m_sink.get(), &QAudioSink::stateChanged, this, [this, ticket](QAudio::State state) {
        if (ticket != m_ticket || !m_sink)
            return;
        // Idle: every sample was handed over; stopped with an error: it failed.
        if (state == QAudio::IdleState || (state == QAudio::StoppedState && m_sink->error() != QAudio::NoError)) {
            release();
            Q_EMIT finished(ticket);
        }
    });
    m_sink->start(m_buffer.get());
    if (m_sink->error() != QAudio::NoError) {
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
    if (m_sink) {
        m_sink->disconnect(this);
        m_sink->stop();
        m_sink.release()->deleteLater();
    }
    m_buffer.reset();
}

#include "moc_SinkAudioFilePlayer.cpp"

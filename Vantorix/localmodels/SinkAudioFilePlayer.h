#pragma once
// An audio file played through the default output device: read whole with
// libsndfile, played as 16-bit samples by a QAudioSink.

#include "localmodels/AudioFilePlayer.h"

#include <QBuffer>
#include <QByteArray>

#include <memory>

class QAudioSink;

class SinkAudioFilePlayer : public AudioFilePlayer {
    Q_OBJECT
public:
    explicit SinkAudioFilePlayer(QObject *parent = nullptr);
    ~SinkAudioFilePlayer() override;

    quint64 play(const QString &file) override;
    void stop() override;

private:
    void release();

    std::unique_ptr<QAudioSink> m_sink;
    std::unique_ptr<QBuffer> m_buffer;
    QByteArray m_samples;
    quint64 m_ticket = 0;
};

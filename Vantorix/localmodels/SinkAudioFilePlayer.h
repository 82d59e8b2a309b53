#pragma once
// An audio file played through the default output device: read whole and
// played as 16-bit samples by the sound module (SoundModule: libsndfile and
// the sink live there). A file that cannot be read, no output, or no sound module:
// play() gives 0 and says why in the log.

#include "localmodels/AudioFilePlayer.h"

#include "platform/audio/SoundModule.h"

#include <QBuffer>
#include <QByteArray>

#include <memory>

class SinkAudioFilePlayer : public AudioFilePlayer {
    Q_OBJECT
public:
    explicit SinkAudioFilePlayer(QObject *parent = nullptr);
    // The same with the sound module at other files (tests).
    explicit SinkAudioFilePlayer(SoundModule sound, QObject *parent = nullptr);
    ~SinkAudioFilePlayer() override;

    quint64 play(const QString &file) override;
    void stop() override;

private:
    void release();

    SoundModule m_sound;
    std::unique_ptr<SoundSink> m_sink;
    std::unique_ptr<QBuffer> m_buffer;
    QByteArray m_samples;
    quint64 m_ticket = 0;
};

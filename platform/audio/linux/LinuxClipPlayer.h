#pragma once
// The clip player over the desktop's sound: the sound module (SoundModule)
// decodes the clip (libmpg123 an MP3 clip, libsndfile a WAV clip), SoundTouch
// changes its tempo at the same pitch (the
// module vantorix_tempo.so beside the program, opened at the first clip played
// at another pace; without it clips play at their own), and the sound module's
// sink (SoundModule) pulls the result. currentTime() counts the clip's
// own samples that have left the sink's buffer. Without the sound module no
// clip opens (the log says why), as for bytes that are not audio.

#include "platform/audio/ClipPlayer.h"
#include "platform/audio/SoundModule.h"
#include "platform/linux/ModuleLoader.h"

#include <QIODevice>
#include <QStringList>
#include <QVector>

#include <memory>

class LinuxClipPlayer : public ClipPlayer {
    Q_OBJECT
public:
    explicit LinuxClipPlayer(QObject *parent = nullptr);
    // The same with the tempo module at other files (tests).
    explicit LinuxClipPlayer(QStringList tempoModuleFiles, QObject *parent = nullptr);
    // The same with the sound module at other files too (tests).
    LinuxClipPlayer(QStringList tempoModuleFiles, SoundModule sound, QObject *parent = nullptr);
    ~LinuxClipPlayer() override;

    bool open(const QByteArray &encoded) override;
    void play() override;
    void pause() override;
    void stop() override;
    void setRate(double rate) override;
    void setVolume(float volume) override;
    bool isPlaying() const override;
    double currentTime() const override;
    double duration() const override;

    // The decoded clip (mono 16-bit samples, decoded to its end) and its
    // sample rate; for tests.
    const QVector<qint16> &samples() const;
    int sampleRate() const { return m_rate; }
    // The tempo module beside the program.
    static QStringList defaultTempoModuleFiles();
    // Why clips play at their own pace only; empty while the tempo module
    // loaded, or before it was needed.
    QString tempoError() const;

private:
    class Source;
    void sinkStateChanged(SoundSink::State state);

    std::shared_ptr<ModuleLoader> m_tempoModule;
    SoundModule m_sound;
    std::unique_ptr<SoundClip> m_clip; // before the source, which reads it
    int m_rate = 0;
    double m_tempo = 1.0;
    float m_volume = 1.0f;
    std::unique_ptr<Source> m_source;
    std::unique_ptr<SoundSink> m_sink;
    bool m_finished = false;
    mutable double m_heard = 0;
};

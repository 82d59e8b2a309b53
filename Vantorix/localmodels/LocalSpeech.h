#pragma once
// The program's local voice: a text, or a stream of pieces, spoken with one of
// the local engines and heard through the player. Kokoro and flite read a text a
// sentence at a time, Piper in one process per text or piece; "native" is the
// system voice, which the caller speaks itself (a reading with it only
// finishes, a stream with it finishes at once). One reading or stream is
// current; stop() and a newer one end it without its finish.

#include "localmodels/LocalTTSService.h"
#include "localmodels/SpeechPlayback.h"

#include <QObject>
#include <QString>

#include <memory>

class AudioFilePlayer;

class LocalSpeech : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSpeaking READ isSpeaking NOTIFY isSpeakingChanged)
public:
    using Engine = LocalTTSService::Engine;

    LocalSpeech(LocalTTSService &tts, AudioFilePlayer &player, QObject *parent = nullptr);
    ~LocalSpeech() override;

    bool isInstalled(Engine engine) const { return m_tts.isInstalled(engine); }
    bool isSpeaking() const;
    // Starts the Kokoro daemon now, so that the first answer does not wait for it.
    void warmUpKokoro();
    // The same for the flite daemon.
    void warmUpFlite();

    void speak(const QString &text, Engine engine, const QString &voice,
               SpeechPlayback::SentenceHeard sentenceHeard = {}, SpeechPlayback::Finished whenFinished = {});
    void beginStream(Engine engine, const QString &voice, SpeechPlayback::Finished whenFinished = {});
    void enqueueStreamText(const QString &text);
    void finishStream();
    void stop();

    LocalTTSService &synthesis() { return m_tts; }

Q_SIGNALS:
    void isSpeakingChanged();

private:
    QCoro::Task<std::optional<QString>> synthesize(QString text, QString voice);

    LocalTTSService &m_tts;
    // The engine of the current reading or stream: its pieces are made
    // while it is current, so each is made with its own reading's engine.
    Engine m_engine = Engine::kokoro;
    std::unique_ptr<SpeechPlayback> m_playback;
};

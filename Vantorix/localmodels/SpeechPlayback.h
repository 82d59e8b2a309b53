#pragma once
// Reading aloud with a local voice: a whole text sentence by sentence (the
// next one synthesised while the current one is heard), or a stream whose
// pieces arrive while earlier ones play. Pieces are heard in the order they
// were given, each once, never overlapping. Every reading, stream and stop()
// moves a generation on; work of an older one drops itself. A reading or
// stream that ends on its own calls its finish; stop() and a newer one never do.

#include "localmodels/AudioFilePlayer.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class DaemonWaiter;

class SpeechPlayback : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSpeaking READ isSpeaking NOTIFY isSpeakingChanged)
public:
    // A text spoken into a WAV file; none when it cannot be.
    using Synthesize = std::function<QCoro::Task<std::optional<QString>>(QString text, QString voice)>;
    using SentenceHeard = std::function<void(const QString &sentence, double seconds)>;
    using Finished = std::function<void()>;
    struct Sources {
        Synthesize synthesize;
        std::function<void()> warmUp; // the synthesiser may start now
        std::function<void()> failPending; // ends the synthesiser's waiting requests
        AudioFilePlayer *player = nullptr;
    };
    explicit SpeechPlayback(Sources sources, QObject *parent = nullptr);
    ~SpeechPlayback() override;

    bool isSpeaking() const { return m_speaking; }

    // How a whole text is made: a sentence at a time, or in one piece.
    enum class Pieces { Sentences, WholeText };

    // Reads `text`; a blank text only finishes.
    void speak(const QString &text, const QString &voice, SentenceHeard sentenceHeard = {}, Finished whenFinished = {},
               Pieces pieces = Pieces::Sentences);
    void beginStream(const QString &voice, Finished whenFinished = {});
    // A piece of the current stream; ignored when blank, when the stream was
    // stopped or replaced, or once it has ended.
    void enqueueStreamText(const QString &text);
    // What was added is still heard, then the finish follows.
    void finishStream();
    void stop();

Q_SIGNALS:
    void isSpeakingChanged();

private:
    std::shared_ptr<DaemonWaiter> startPiece(const QString &text, const QString &voice);
    QCoro::Task<> runReading(quint64 gen, QStringList sentences, QString voice, SentenceHeard sentenceHeard,
                             Finished whenFinished);
    QCoro::Task<> runStreamConsumer(quint64 gen);
    QCoro::Task<> playFile(QString file, quint64 gen);
    void startConsumerIfNeeded();
    void wakeConsumer();
    void setSpeaking(bool speaking);

    Sources m_s;
    bool m_speaking = false;
    quint64 m_generation = 0;
    // The file playing and the one waiting for its end.
    quint64 m_ticket = 0;
    std::shared_ptr<DaemonWaiter> m_playback;
    // The current stream.
    quint64 m_streamGen = 0;
    QString m_streamVoice;
    QList<std::shared_ptr<DaemonWaiter>> m_pieces;
    bool m_streamEnded = false;
    bool m_streamOver = false;
    bool m_consumerRunning = false;
    std::shared_ptr<DaemonWaiter> m_consumerWake;
    Finished m_streamFinish;
};

#pragma once
// Reads one text aloud and always knows the word being spoken. Three routes:
// the browser route sends the whole rest of the text at once, in chunks, and
// hears back character offsets; the cloud route synthesizes chunk after
// chunk (one ahead), plays each clip itself and maps the clip's time to a
// word with a 40 ms ticker; the local route does the same with the
// program's own voice on this computer (its marks where the voice gives them). Every start, restart and stop passes through one
// halt that advances the generation, so work of a replaced reading never acts.

#include "Lectorine/engine/AzureAudio.h"
#include "Lectorine/engine/ReaderChunks.h"
#include "Lectorine/engine/ReaderVoice.h"
#include "Lectorine/engine/SpeechLinkEvent.h"
#include "Lectorine/interface/core/WordRange.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class ClipPlayer;
class CloudSynthesis;
class Scheduler;
class SpeechLink;

class ScreenNarrator : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isReading READ isReading NOTIFY isReadingChanged)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY isPausedChanged)
    Q_PROPERTY(bool audioStarted READ audioStarted NOTIFY audioStartedChanged)
    Q_PROPERTY(int currentWordIndex READ currentWordIndex NOTIFY currentWordIndexChanged)
    Q_PROPERTY(double speed READ speed NOTIFY speedChanged)
public:
    enum class Route { Edge, Azure, Local };
    static constexpr int kTickMs = 40;

    struct Roles {
        SpeechLink *link = nullptr; // the browser route; none: it cannot deliver
        CloudSynthesis *cloud = nullptr;
        std::function<std::unique_ptr<ClipPlayer>()> makePlayer;
        Scheduler *scheduler = nullptr;
        CloudSynthesis *local = nullptr; // the local voice; none: it cannot read
    };

    ScreenNarrator(Roles roles, QObject *parent = nullptr);
    ~ScreenNarrator() override;

    // Stops, takes the text, and reads from its first word (nothing without words).
    void read(const QString &text, Route route, const ReaderVoice &voice, double speed);
    // Stops and takes the text, route and speed without starting.
    void load(const QString &text, Route route, double speed);
    // (Re)starts the current text at a word; an invalid word stops.
    void play(const ReaderVoice &voice, int fromWord);
    void restart(int fromWord);
    void choose(const ReaderVoice &voice);
    void setSpeed(double speed);
    void togglePause();
    void stop();
    // Speaks the voice's sample sentence; throws the cloud's failure.
    QCoro::Task<void> preview(ReaderVoice voice, Route route);
    void stopPreview();

    // The first word whose end lies after the offset, or none.
    static std::optional<int> wordIndex(int offset, const QList<WordRange> &words);

    bool isReading() const { return m_isReading; }
    bool isPaused() const { return m_isPaused; }
    bool audioStarted() const { return m_audioStarted; }
    // -1 when none.
    int currentWordIndex() const { return m_currentWord.value_or(-1); }
    std::optional<ReaderVoice> voice() const { return m_voice; }
    double speed() const { return m_speed; }
    Route route() const { return m_route; }
    QString text() const { return m_text; }
    QList<WordRange> wordRanges() const { return m_words; }
    double progress() const;
    float volume() const { return m_volume; }
    void setVolume(float volume) { m_volume = volume; }
    // The id of the browser request in progress, for tests.
    std::optional<QString> browserRequest() const { return m_edgeRequest; }

Q_SIGNALS:
    void isReadingChanged(bool reading);
    void isPausedChanged(bool paused);
    void audioStartedChanged(bool started);
    void currentWordIndexChanged(int word);
    void voiceChanged();
    void speedChanged(double speed);
    // A reading failed: the sentence for the user.
    void failed(const QString &message);

private:
    void halt();
    void setReading(bool v);
    void setPaused(bool v);
    void setAudioStarted(bool v);
    void setCurrentWord(std::optional<int> word);
    void startEdge(int fromWord);
    void edgeEvent(const SpeechLinkEvent &event);
    void startCloud(int fromWord);
    // The synthesis of the route (cloud or local voice); none for the browser.
    CloudSynthesis *synthesis() const;
    // Waits for chunk i's audio (synthesized one ahead), then plays it.
    QCoro::Task<void> nextChunk(int generation, int index);
    // False when the clip cannot be played (the chunk is skipped).
    bool playClip(const AzureAudio &audio, int firstWord);
    void chunkDone(int generation);
    void clipFinished(ClipPlayer *player);
    void startTicker();
    void stopTicker();
    void tick();
    QVariantMap speakRequest(const QString &id, const QStringList &chunks, const ReaderVoice &voice) const;

    Roles m_roles;
    bool m_isReading = false;
    bool m_isPaused = false;
    bool m_audioStarted = false;
    std::optional<int> m_currentWord;
    std::optional<ReaderVoice> m_voice;
    double m_speed = 1.0;
    Route m_route = Route::Azure;
    QString m_text;
    QList<WordRange> m_words;
    float m_volume = 1.0f;
    std::unique_ptr<ClipPlayer> m_player;
    QList<AzureMark> m_marks;
    int m_chunkFirstWord = 0;
    bool m_feeding = false;
    CloudSynthesis *m_feedingFrom = nullptr; // the synthesis the chunks come from
    QList<ReaderChunk> m_chunks;
    int m_chunkIndex = 0;
    QString m_voiceName;
    std::optional<QCoro::Task<AzureAudio>> m_ahead;
    int m_aheadIndex = -1;
    quint64 m_ticker = 0;
    std::optional<QString> m_edgeRequest;
    QList<int> m_edgeChunkStarts;
    bool m_restartOnResume = false;
    std::unique_ptr<ClipPlayer> m_previewPlayer;
    int m_generation = 0;
};

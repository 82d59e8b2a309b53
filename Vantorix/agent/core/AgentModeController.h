#pragma once
// The hands-free voice agent. It opens on a question (the trigger phrase, a
// voice action), sends each question to the agent with the conversation so
// far, shows the answer as it streams in, speaks it (sentence by sentence with
// a local engine, else whole with the system voice) and then listens again
// through the dictation take, ending a listening window on its own after a
// pause in the input level. A spoken exit phrase, Escape or the close button
// ends the mode.
//
// Every published change happens on the main thread; its roles are given in
// the constructor (see AgentModeRoles.h) and each has a "not available" form.
// Whether the mode is open is isActive() of the program's one controller.

#include "agent/core/AgentModeRoles.h"
#include "agent/core/AgentToolCall.h"

#include "foundation/ChatMessage.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <memory>

class AgentTurnRunner;
class Clock;
class Scheduler;
class UserDefaults;

class AgentModeController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY stateChanged)
    Q_PROPERTY(QString question READ question NOTIFY stateChanged)
    Q_PROPERTY(QString answer READ answer NOTIFY stateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
    Q_PROPERTY(QString toolActivity READ toolActivity NOTIFY stateChanged)
public:
    enum class Phase { Listening, Thinking, Speaking, Error };
    Q_ENUM(Phase)

    static constexpr double kStartThreshold = 0.12;
    static constexpr double kEndThreshold = 0.06;
    static constexpr qint64 kSilenceHangMs = 1100;
    static constexpr qint64 kNoSpeechTimeoutMs = 7000;
    static constexpr qint64 kMaxListenMs = 20000;
    static constexpr qint64 kCheckEveryMs = 150;
    static constexpr qint64 kListenAgainMs = 400;
    static constexpr int kMaxNoSpeechRetries = 2;
    static constexpr int kHistorySent = 12;
    // An answer is shown, kept and spoken up to this many characters; the
    // turn ends there.
    static constexpr qsizetype kMaxAnswerChars = 100000;
    // What the voice reads of an answer, streamed or whole: at most this many
    // characters (a few minutes of speech), ended at the last sentence
    // within them where there is one. The answer itself is shown whole.
    static constexpr qsizetype kMaxSpokenChars = 4000;
    // The part of a speakable text the voice reads.
    static QString spokenPart(const QString &speakable);

    struct Services {
        AgentTurnRunner *turns = nullptr;
        AgentListening *listening = nullptr;
        AgentVoice *voice = nullptr;
        AgentLocalSpeech *localSpeech = nullptr;
        AgentPanel *panel = nullptr;
        UserDefaults *defaults = nullptr; // none: private settings with their fallbacks
        Clock *clock = nullptr; // none: the system's clock
        Scheduler *scheduler = nullptr; // none: Qt's timers
        AgentLocalRecognition *localRecognition = nullptr; // none: nothing is warmed
    };

    explicit AgentModeController(QObject *parent = nullptr);
    explicit AgentModeController(Services services, QObject *parent = nullptr);
    ~AgentModeController() override;

    // The view model, for those who still ask the mode for it (weak).
    QPointer<QObject> viewModel;

    bool isActive() const { return m_active; }
    Phase phase() const { return m_phase; }
    QString question() const { return m_question; }
    QString answer() const { return m_answer; }
    QString statusText() const { return m_statusText; }
    QString toolActivity() const { return m_toolActivity; }
    QList<AgentToolCall> toolCalls() const { return m_toolCalls; }
    QList<ChatMessage> history() const { return m_history; }
    bool speakResponses() const;

    // Opens agent mode: a question is asked at once; without one it listens
    // (hands-free) or waits for the dictation key.
    void activate(const QString &question);
    // Leaves agent mode; nothing happens when it is not active. A turn still
    // running goes on but reports nothing more.
    void deactivate();
    // A finished dictation transcript while the mode is open.
    void handleUtterance(const QString &text);
    // The take's input level (0 to 1) while it records.
    void feedLevel(double level);

    // Marks the mode open or closed without a question (kept for callers that
    // only follow the flag).
    void setActive(bool active);

    static const QSet<QString> &exitPhrases();
    // Markdown marks removed for speaking, then trimmed.
    static QString speakableText(const QString &text);
    // The prompt's suffix when answers are spoken.
    static QString voiceInstruction();
    // The line shown under an answer cut at kMaxAnswerChars.
    static QString answerCutNotice();

Q_SIGNALS:
    void isActiveChanged(bool active);
    void stateChanged();
    void toolCallsChanged();
    // The mode was left through deactivate(): listening, the take, speech and
    // the panel stop.
    void deactivated();

private:
    void setPhase(Phase phase, const QString &status);
    void ask(const QString &question);
    void answerDelta(const QString &text);
    void finishAnswer();
    void speak(const QString &text);
    void speechFinished();
    void startListening();
    void startMonitoring();
    void stopMonitoring();
    void checkVoiceActivity();
    void finishListening(bool heardSpeech);
    void streamSpeech(const QString &text, bool final);
    void stopAllSpeech();
    QString engine() const;
    bool localEngineUsable(const QString &engine) const;

    struct Fallbacks;
    std::unique_ptr<Fallbacks> m_fallbacks;
    Services m_s;

    bool m_active = false;
    Phase m_phase = Phase::Listening;
    QString m_question;
    QString m_answer;
    QString m_statusText;
    QString m_toolActivity;
    QList<AgentToolCall> m_toolCalls;
    QList<ChatMessage> m_history;

    quint64 m_turn = 0; // the current question's number; a replaced turn's reports are dropped
    bool m_answerCut = false;
    bool m_ttsStreaming = false;
    QString m_ttsBuffer;
    qsizetype m_ttsSpokenChars = 0;
    bool m_ttsStartedSpeaking = false;

    bool m_monitoring = false;
    qint64 m_listenStartMs = 0;
    qint64 m_lastVoiceAtMs = 0;
    bool m_speechDetected = false;
    int m_noSpeechCount = 0;
    quint64 m_checkTimer = 0;
    quint64 m_listenAgainTimer = 0;
};

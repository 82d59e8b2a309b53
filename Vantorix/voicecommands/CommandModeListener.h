#pragma once
// Command mode's listening cycle: a take per utterance. A level of 0.12
// starts speech and one of 0.06 keeps it going; 0.5 s below that after speech,
// or 15 s of take once speech started, end the utterance, which is then
// classified. A take with no speech for 10 s is thrown away and a new one
// starts 0.2 s later; 2 minutes without an utterance end the mode. An
// utterance that ends the mode ("stop", "that's all" …), an empty one
// (listened to again) and one that hangs (a watchdog listens again) never
// leave the mode stuck.

#include <QObject>
#include <QString>
#include <functional>

class Clock;
class Scheduler;

class CommandModeListener : public QObject {
    Q_OBJECT
public:
    struct Services {
        Clock &clock;
        Scheduler &scheduler;
        std::function<void()> startTake;
        std::function<void()> stopTakeAndTranscribe;
        std::function<void()> cancelTake;
        // Routes one utterance; calls done when it has been carried out or typed.
        std::function<void(const QString &, std::function<void()> done)> route;
        // Ends command mode with the reason shown to the user.
        std::function<void(const QString &reason)> endMode;
    };

    static constexpr double kSpeechLevel = 0.12;
    static constexpr double kVoiceLevel = 0.06;
    static constexpr qint64 kSilenceMs = 500;
    static constexpr qint64 kNoSpeechMs = 10000;
    static constexpr qint64 kMaxListenMs = 15000;
    static constexpr qint64 kRestartMs = 200;
    static constexpr qint64 kIdleMs = 120000;
    static constexpr qint64 kWorkingWatchdogMs = 30000;

    explicit CommandModeListener(Services services, QObject *parent = nullptr);
    ~CommandModeListener() override;

    enum class State { Off, Listening, Transcribing, Working };
    State state() const { return m_state; }

    void begin();
    void end();
    // The speech level of the running take (0 … 1).
    void levelChanged(double level);
    // The final transcript of the mode's take (possibly empty).
    void handleTranscript(const QString &text);
    static bool isEndPhrase(const QString &text);

Q_SIGNALS:
    void stateChanged(CommandModeListener::State state);

private:
    void armIdle();
    void idleCheck();
    void listenAgain();
    void endUtterance();
    void setState(State state);
    void arm(quint64 &id, qint64 ms, std::function<void()> fn);
    void disarm(quint64 &id);

    Services m_s;
    State m_state = State::Off;
    bool m_heardSpeech = false;
    qint64 m_listenStartMs = 0;
    quint64 m_silenceTimer = 0;
    quint64 m_noSpeechTimer = 0;
    quint64 m_maxListenTimer = 0;
    quint64 m_restartTimer = 0;
    quint64 m_idleTimer = 0;
    quint64 m_watchdog = 0;
    int m_generation = 0;
};

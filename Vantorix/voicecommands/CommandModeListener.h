#pragma once
// Command mode's listening cycle: a take per utterance, ended by 0.5 s of
// silence after speech and then classified; a take with no speech for 10 s is
// replaced by a new one; 2 minutes without an utterance end the mode. An
// utterance that ends the mode ("that's all"), an empty one (listened to
// again) and one that hangs (a watchdog listens again) never leave the mode
// stuck.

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

    static constexpr double kSpeechLevel = 0.1;
    static constexpr qint64 kSilenceMs = 500;
    static constexpr qint64 kNoSpeechMs = 10000;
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
    void listenAgain();
    void setState(State state);
    void arm(quint64 &id, qint64 ms, std::function<void()> fn);
    void disarm(quint64 &id);

    Services m_s;
    State m_state = State::Off;
    bool m_heardSpeech = false;
    quint64 m_silenceTimer = 0;
    quint64 m_noSpeechTimer = 0;
    quint64 m_idleTimer = 0;
    quint64 m_watchdog = 0;
    int m_generation = 0;
};

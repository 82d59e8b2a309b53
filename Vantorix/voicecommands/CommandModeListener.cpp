#include "voicecommands/CommandModeListener.h"

#include "foundation/FileLog.h"

#include "platform/Clock.h"

#include <QPointer>

#include <algorithm>

CommandModeListener::CommandModeListener(Services services, QObject *parent) : QObject(parent), m_s(std::move(services))
{}

CommandModeListener::~CommandModeListener()
{
    disarm(m_silenceTimer);
    disarm(m_noSpeechTimer);
    disarm(m_maxListenTimer);
    disarm(m_restartTimer);
    disarm(m_idleTimer);
    disarm(m_watchdog);
}

void CommandModeListener::arm(quint64 &id, qint64 ms, std::function<void()> fn)
{
    disarm(id);
    id = m_s.scheduler.schedule(ms, this, std::move(fn));
}

void CommandModeListener::disarm(quint64 &id)
{
    if (id)
        m_s.scheduler.cancel(id);
    id = 0;
}

void CommandModeListener::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

bool CommandModeListener::isEndPhrase(const QString &text)
{
    static const QStringList phrases = {QStringLiteral("stop listening"),    QStringLiteral("exit command mode"),
                                        QStringLiteral("command mode off"),  QStringLiteral("stop"),
                                        QStringLiteral("stop command mode"), QStringLiteral("that's all"),
                                        QStringLiteral("thanks that's all")};
    QString t = text.toLower();
    t.replace(QChar(0x2019), QLatin1Char('\''));
    static const QString trimmed = QStringLiteral(" .,!?");
    qsizetype s = 0, e = t.size();
    while (s < e && trimmed.contains(t.at(s)))
        ++s;
    while (e > s && trimmed.contains(t.at(e - 1)))
        --e;
    return phrases.contains(t.mid(s, e - s));
}

void CommandModeListener::armIdle()
{
    arm(m_idleTimer, kIdleMs, [this] {
        m_idleTimer = 0;
        idleCheck();
    });
}

void CommandModeListener::idleCheck()
{
    if (m_state == State::Off)
        return;
    // Only a take that has heard nothing counts as quiet; otherwise the
    // utterance under way (or its transcript) decides: looked at again soon.
    if (m_state != State::Listening || m_heardSpeech) {
        arm(m_idleTimer, 100, [this] {
            m_idleTimer = 0;
            idleCheck();
        });
        return;
    }
    verboseLog(QStringLiteral("[CommandModeListener] No command for two minutes"));
    if (m_s.endMode)
        m_s.endMode(QStringLiteral("Command mode off (quiet for two minutes)"));
}

void CommandModeListener::begin()
{
    armIdle();
    listenAgain();
}

void CommandModeListener::end()
{
    ++m_generation;
    disarm(m_silenceTimer);
    disarm(m_noSpeechTimer);
    disarm(m_maxListenTimer);
    disarm(m_restartTimer);
    disarm(m_idleTimer);
    disarm(m_watchdog);
    setState(State::Off);
}

void CommandModeListener::listenAgain()
{
    disarm(m_watchdog);
    disarm(m_silenceTimer);
    disarm(m_maxListenTimer);
    disarm(m_restartTimer);
    m_heardSpeech = false;
    m_listenStartMs = m_s.clock.monotonicMs();
    setState(State::Listening);
    if (m_s.startTake)
        m_s.startTake();
    arm(m_noSpeechTimer, kNoSpeechMs, [this] {
        m_noSpeechTimer = 0;
        // No speech in this take: it is thrown away and a fresh one starts
        // shortly after, so the take stays short (the two minutes go on).
        if (m_state != State::Listening || m_heardSpeech)
            return;
        verboseLog(QStringLiteral("[CommandModeListener] No speech for 10 s; listening anew"));
        if (m_s.cancelTake)
            m_s.cancelTake();
        arm(m_restartTimer, kRestartMs, [this] {
            m_restartTimer = 0;
            if (m_state == State::Listening)
                listenAgain();
        });
    });
}

void CommandModeListener::endUtterance()
{
    disarm(m_silenceTimer);
    disarm(m_maxListenTimer);
    disarm(m_noSpeechTimer);
    if (m_state != State::Listening)
        return;
    setState(State::Transcribing);
    // The end of an utterance counts as speech for the two minutes.
    armIdle();
    if (m_s.stopTakeAndTranscribe)
        m_s.stopTakeAndTranscribe();
    // A take that never brings its text back must not hold the mode.
    arm(m_watchdog, kWorkingWatchdogMs, [this] {
        m_watchdog = 0;
        verboseLog(QStringLiteral("[CommandModeListener] No answer for the utterance; listening again"));
        listenAgain();
    });
}

void CommandModeListener::levelChanged(double level)
{
    if (m_state != State::Listening || m_restartTimer)
        return;
    const qint64 now = m_s.clock.monotonicMs();
    // The view model publishes the level as a float: 0.12 there is 0.12.
    const float heard = float(level);
    if (heard >= float(kSpeechLevel)) {
        if (!m_heardSpeech) {
            m_heardSpeech = true;
            disarm(m_noSpeechTimer);
            // Speech that never pauses is cut once the take is 15 s long.
            arm(m_maxListenTimer, std::max<qint64>(0, m_listenStartMs + kMaxListenMs - now), [this] {
                m_maxListenTimer = 0;
                verboseLog(QStringLiteral("[CommandModeListener] Utterance cut at 15 s"));
                endUtterance();
            });
        }
        disarm(m_silenceTimer);
        return;
    }
    if (heard >= float(kVoiceLevel)) {
        // Quieter voice keeps an utterance going without starting one.
        disarm(m_silenceTimer);
        return;
    }
    // The level stays until it changes: the voice lasted until now.
    if (m_heardSpeech && !m_silenceTimer)
        arm(m_silenceTimer, kSilenceMs, [this] {
            m_silenceTimer = 0;
            endUtterance();
        });
}

void CommandModeListener::handleTranscript(const QString &text)
{
    if (m_state == State::Off)
        return;
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        listenAgain();
        return;
    }
    if (isEndPhrase(t)) {
        if (m_s.endMode)
            m_s.endMode(QStringLiteral("Command mode off"));
        return;
    }
    // An utterance: the idle clock starts again.
    armIdle();
    disarm(m_noSpeechTimer);
    setState(State::Working);
    arm(m_watchdog, kWorkingWatchdogMs, [this] { listenAgain(); });
    const int generation = ++m_generation;
    QPointer<CommandModeListener> self(this);
    if (m_s.route)
        m_s.route(t, [self, generation] {
            if (self && self->m_generation == generation && self->m_state == State::Working)
                self->listenAgain();
        });
}

#include "moc_CommandModeListener.cpp"

#include "voicecommands/CommandModeListener.h"

#include "foundation/FileLog.h"

#include "platform/Clock.h"

#include <QPointer>

CommandModeListener::CommandModeListener(Services services, QObject *parent) : QObject(parent), m_s(std::move(services))
{}

CommandModeListener::~CommandModeListener()
{
    disarm(m_silenceTimer);
    disarm(m_noSpeechTimer);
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
    static const QStringList phrases = {QStringLiteral("that's all"),        QStringLiteral("thats all"),
                                        QStringLiteral("that is all"),       QStringLiteral("stop listening"),
                                        QStringLiteral("exit command mode"), QStringLiteral("stop command mode")};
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
        verboseLog(QStringLiteral("[CommandModeListener] No command for two minutes"));
        if (m_s.endMode)
            m_s.endMode(QStringLiteral("Command mode off: nothing heard for 2 minutes"));
    });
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
    disarm(m_idleTimer);
    disarm(m_watchdog);
    setState(State::Off);
}

void CommandModeListener::listenAgain()
{
    disarm(m_watchdog);
    disarm(m_silenceTimer);
    m_heardSpeech = false;
    setState(State::Listening);
    if (m_s.startTake)
        m_s.startTake();
    arm(m_noSpeechTimer, kNoSpeechMs, [this] {
        // No speech in this take: a fresh one, so the take stays short.
        if (m_state != State::Listening || m_heardSpeech)
            return;
        if (m_s.cancelTake)
            m_s.cancelTake();
        listenAgain();
    });
}

void CommandModeListener::levelChanged(double level)
{
    if (m_state != State::Listening)
        return;
    if (level >= kSpeechLevel) {
        m_heardSpeech = true;
        disarm(m_noSpeechTimer);
        disarm(m_silenceTimer);
        return;
    }
    if (m_heardSpeech && !m_silenceTimer)
        arm(m_silenceTimer, kSilenceMs, [this] {
            m_silenceTimer = 0;
            if (m_state != State::Listening)
                return;
            setState(State::Transcribing);
            if (m_s.stopTakeAndTranscribe)
                m_s.stopTakeAndTranscribe();
            // A take that never brings its text back must not hold the mode.
            arm(m_watchdog, kWorkingWatchdogMs, [this] {
                verboseLog(QStringLiteral("[CommandModeListener] No answer for the utterance; listening again"));
                listenAgain();
            });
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

#include "agent/core/AgentModeController.h"

#include "agent/core/AgentSettings.h"
#include "agent/core/AgentTurnRunner.h"

#include "foundation/FileLog.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

namespace {

const QString kModel = QStringLiteral("gpt-5.6-luna");
const QString kFramework = QStringLiteral("pi");

QString agentLog(const QString &text)
{
    return QStringLiteral("[AgentModeController] ") + text;
}
} // namespace

// The roles' "not available" forms and the private settings of a controller
// made without them.
struct AgentModeController::Fallbacks {
    struct NoLocalSpeech : AgentLocalSpeech {
        bool isInstalled(const QString &) const override { return false; }
        void stop() override {}
        void warmUp() override {}
        void beginStream(const QString &, const QString &, std::function<void()>) override {}
        void enqueueStreamText(const QString &) override {}
        void finishStream() override {}
        void speak(const QString &, const QString &, const QString &, std::function<void()>) override {}
    };
    UnavailableAgentTurnRunner turns;
    NoLocalSpeech localSpeech;
    UserDefaults defaults;
    SystemClock clock;
    QtScheduler scheduler;
};

AgentModeController::AgentModeController(QObject *parent) : AgentModeController(Services{}, parent) {}

AgentModeController::AgentModeController(Services services, QObject *parent)
    : QObject(parent), m_fallbacks(std::make_unique<Fallbacks>()), m_s(services)
{
    if (!m_s.turns)
        m_s.turns = &m_fallbacks->turns;
    if (!m_s.localSpeech)
        m_s.localSpeech = &m_fallbacks->localSpeech;
    if (!m_s.defaults)
        m_s.defaults = &m_fallbacks->defaults;
    if (!m_s.clock)
        m_s.clock = &m_fallbacks->clock;
    if (!m_s.scheduler)
        m_s.scheduler = &m_fallbacks->scheduler;
}

AgentModeController::~AgentModeController()
{
    m_s.scheduler->cancel(m_checkTimer);
    m_s.scheduler->cancel(m_listenAgainTimer);
}

bool AgentModeController::speakResponses() const
{
    return settings::read(*m_s.defaults, agentsettings::kSpeakResponses);
}

const QSet<QString> &AgentModeController::exitPhrases()
{
    static const QSet<QString> phrases{
        QStringLiteral("stop"),       QStringLiteral("exit"),      QStringLiteral("quit"),
        QStringLiteral("cancel"),     QStringLiteral("goodbye"),   QStringLiteral("good bye"),
        QStringLiteral("dismiss"),    QStringLiteral("close"),     QStringLiteral("close agent"),
        QStringLiteral("stop agent"), QStringLiteral("exit agent")};
    return phrases;
}

QString AgentModeController::voiceInstruction()
{
    return QString::fromUtf8("Answer in 1-3 short sentences for a voice assistant. Plain spoken text only — no "
                             "markdown, lists, headings, or symbols.");
}

QString AgentModeController::speakableText(const QString &text)
{
    QString t = text;
    for (const char *mark : {"**", "__", "`", "#", ">", "*", "_"})
        t.remove(QString::fromLatin1(mark));
    return t.trimmed();
}

void AgentModeController::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT isActiveChanged(active);
}

void AgentModeController::setPhase(Phase phase, const QString &status)
{
    m_phase = phase;
    m_statusText = status;
    Q_EMIT stateChanged();
}

QString AgentModeController::engine() const
{
    const QString e = settings::read(*m_s.defaults, agentsettings::kTTSEngine);
    return e == QLatin1String("piper") || e == QLatin1String("kokoro") || e == QLatin1String("flite")
        ? e
        : QStringLiteral("native");
}

bool AgentModeController::localEngineUsable(const QString &e) const
{
    return e != QLatin1String("native") && m_s.localSpeech->isInstalled(e);
}

void AgentModeController::stopAllSpeech()
{
    if (m_s.voice)
        m_s.voice->stop();
    m_s.localSpeech->stop();
}

void AgentModeController::activate(const QString &question)
{
    verboseLog(agentLog(QStringLiteral("Activated")));
    setActive(true);
    m_answer.clear();
    m_toolActivity.clear();
    m_toolCalls.clear();
    Q_EMIT toolCallsChanged();
    if (m_s.localSpeech->isInstalled(QStringLiteral("kokoro")))
        m_s.localSpeech->warmUp();
    if (m_s.localRecognition)
        m_s.localRecognition->prewarmSelectedEngine();
    if (m_s.panel)
        m_s.panel->show();
    m_noSpeechCount = 0;
    const QString trimmed = question.trimmed();
    if (!trimmed.isEmpty()) {
        ask(trimmed);
        return;
    }
    if (settings::read(*m_s.defaults, agentsettings::kHandsFree)) {
        startListening();
        return;
    }
    m_question.clear();
    setPhase(Phase::Listening, QString::fromUtf8("Listening… ask me anything"));
}

void AgentModeController::deactivate()
{
    if (!m_active)
        return;
    verboseLog(agentLog(QStringLiteral("Deactivated")));
    setActive(false);
    ++m_turn; // a turn still running reports nothing into a later conversation
    m_s.turns->cancelTurns(); // and its stream ends now
    m_phase = Phase::Listening;
    stopMonitoring();
    m_s.scheduler->cancel(m_listenAgainTimer);
    m_ttsStreaming = false;
    m_ttsBuffer.clear();
    if (m_s.listening && m_s.listening->isRecording())
        m_s.listening->cancelTake();
    stopAllSpeech();
    m_history.clear();
    m_question.clear();
    m_answer.clear();
    m_toolActivity.clear();
    m_statusText.clear();
    m_toolCalls.clear();
    Q_EMIT toolCallsChanged();
    Q_EMIT stateChanged();
    if (m_s.panel)
        m_s.panel->close();
    Q_EMIT deactivated();
}

void AgentModeController::handleUtterance(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !m_active)
        return;
    // A take the user ended arrives while listening; one the voice-activity
    // monitor ended arrives while thinking, before any question is set.
    const bool admitted = m_phase == Phase::Listening || (m_phase == Phase::Thinking && m_question.isEmpty());
    if (!admitted) {
        verboseLog(agentLog(QStringLiteral("Utterance ignored while answering")));
        return;
    }
    if (exitPhrases().contains(trimmed.toLower())) {
        deactivate();
        return;
    }
    ask(trimmed);
}

void AgentModeController::ask(const QString &question)
{
    const quint64 turn = ++m_turn;
    m_question = question;
    m_answer.clear();
    m_toolActivity.clear();
    m_toolCalls.clear();
    Q_EMIT toolCallsChanged();
    setPhase(Phase::Thinking, QString::fromUtf8("Thinking…"));
    stopMonitoring();
    m_s.scheduler->cancel(m_listenAgainTimer);
    stopAllSpeech();

    QList<ChatMessage> earlier = m_history;
    if (earlier.size() > kHistorySent)
        earlier = earlier.mid(earlier.size() - kHistorySent);
    ChatMessage user(QStringLiteral("user"), question);
    user.timestamp = m_s.clock->now();
    m_history.append(user);

    const bool spoken = speakResponses();
    QString prompt = question;
    if (spoken)
        prompt += QStringLiteral("\n\n") + voiceInstruction();

    const QString e = engine();
    m_ttsStreaming = spoken && localEngineUsable(e);
    m_ttsBuffer.clear();
    m_ttsStartedSpeaking = false;
    m_ttsSpokenChars = 0;
    QPointer<AgentModeController> self(this);
    auto current = [self, turn] { return self && self->m_turn == turn; };
    if (m_ttsStreaming)
        m_s.localSpeech->beginStream(e, settings::read(*m_s.defaults, agentsettings::kKokoroVoice), [self, current] {
            if (current())
                self->speechFinished();
        });

    m_answerCut = false;
    AgentTurnHandlers h;
    h.onDelta = [self, current](const QString &text) {
        if (current())
            self->answerDelta(text);
    };
    h.onToolStart = [self, current](const AgentToolCall &call) {
        if (!current())
            return;
        self->m_toolActivity = call.actionLabel() + QString::fromUtf8("…");
        bool known = false;
        for (const AgentToolCall &c : std::as_const(self->m_toolCalls))
            known = known || c.id == call.id;
        if (!known)
            self->m_toolCalls.append(call);
        Q_EMIT self->toolCallsChanged();
        Q_EMIT self->stateChanged();
    };
    h.onToolStatus = [self, current](const QString &id, AgentToolCall::Status status,
                                     const std::optional<QString> &result) {
        if (!current())
            return;
        for (AgentToolCall &c : self->m_toolCalls) {
            if (c.id != id)
                continue;
            c.status = status;
            if (result)
                c.result = result;
            Q_EMIT self->toolCallsChanged();
            return;
        }
    };
    h.onAgentEvent = [](const AgentEvent &) {};
    // A turn ended at the answer's cap has nothing more to say.
    h.onDone = [self, current] {
        if (current() && !self->m_answerCut)
            self->finishAnswer();
    };
    h.onError = [self, current](const QString &message) {
        if (!current() || self->m_answerCut)
            return;
        self->m_answer = QStringLiteral("Sorry, I ran into an error: ") + message;
        self->setPhase(Phase::Error, QStringLiteral("Error"));
        if (self->m_ttsStreaming) {
            self->m_ttsStreaming = false;
            self->m_s.localSpeech->stop();
        }
        self->speak(self->m_answer);
    };
    verboseLog(agentLog(QStringLiteral("Asking the agent")));
    m_s.turns->run(prompt, earlier, kModel, kFramework, std::move(h));
}

QString AgentModeController::answerCutNotice()
{
    return QStringLiteral("The answer was cut here: it passed %L1 characters.").arg(kMaxAnswerChars);
}

void AgentModeController::answerDelta(const QString &text)
{
    if (m_answerCut)
        return;
    // Appended in place: the answer is never copied whole per piece.
    const qsizetype room = kMaxAnswerChars - m_answer.size();
    const bool cut = text.size() > room;
    const QString piece = cut ? text.left(room) : text;
    m_answer += piece;
    if (m_phase == Phase::Thinking)
        m_statusText = QString::fromUtf8("Responding…");
    if (m_ttsStreaming)
        streamSpeech(piece, false);
    if (!cut) {
        Q_EMIT stateChanged();
        return;
    }
    // The turn ends here, with what fits and a notice.
    verboseLog(agentLog(QStringLiteral("The answer passed %1 characters: the turn ends").arg(kMaxAnswerChars)));
    m_answerCut = true;
    m_s.turns->cancelTurns();
    finishAnswer();
}

void AgentModeController::finishAnswer()
{
    const QString answer = m_answer.trimmed();
    ChatMessage reply(QStringLiteral("assistant"), answer);
    reply.timestamp = m_s.clock->now();
    m_history.append(reply);
    if (m_answerCut) {
        m_answer += QStringLiteral("\n\n") + answerCutNotice();
        Q_EMIT stateChanged();
    }
    if (m_ttsStreaming)
        streamSpeech(QString(), true);
    else
        speak(answer.isEmpty() ? QStringLiteral("I didn't get a response.") : answer);
}

QString AgentModeController::spokenPart(const QString &speakable)
{
    if (speakable.size() <= kMaxSpokenChars)
        return speakable;
    const QString head = speakable.left(kMaxSpokenChars);
    qsizetype end = -1;
    for (const QChar mark : {QLatin1Char('.'), QLatin1Char('!'), QLatin1Char('?'), QLatin1Char('\n')})
        end = std::max(end, head.lastIndexOf(mark));
    return end > 0 ? head.left(end + 1) : head;
}

void AgentModeController::streamSpeech(const QString &text, bool final)
{
    // Past what the voice reads, nothing more is gathered.
    if (m_ttsSpokenChars < kMaxSpokenChars)
        m_ttsBuffer += text;
    auto hand = [this](const QString &piece) {
        const qsizetype room = kMaxSpokenChars - m_ttsSpokenChars;
        if (room <= 0)
            return;
        QString speakable = speakableText(piece);
        if (speakable.isEmpty())
            return;
        if (speakable.size() > room)
            speakable.truncate(room);
        m_ttsSpokenChars += speakable.size();
        if (m_ttsSpokenChars >= kMaxSpokenChars)
            m_ttsBuffer.clear();
        if (!m_ttsStartedSpeaking) {
            m_ttsStartedSpeaking = true;
            setPhase(Phase::Speaking, QString::fromUtf8("Speaking…"));
        }
        m_s.localSpeech->enqueueStreamText(speakable);
    };
    for (;;) {
        qsizetype cut = -1;
        for (qsizetype i = 0; i < m_ttsBuffer.size(); ++i) {
            const QChar c = m_ttsBuffer.at(i);
            if (c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?') || c == QLatin1Char(':')
                || c == QLatin1Char('\n')) {
                cut = i;
                break;
            }
        }
        if (cut < 0)
            break;
        const QString piece = m_ttsBuffer.left(cut + 1);
        m_ttsBuffer.remove(0, cut + 1);
        hand(piece);
    }
    if (final) {
        const QString rest = m_ttsBuffer;
        m_ttsBuffer.clear();
        hand(rest);
        m_s.localSpeech->finishStream();
    }
}

void AgentModeController::speak(const QString &text)
{
    m_toolActivity.clear();
    Q_EMIT stateChanged();
    if (!m_active)
        return;
    if (!speakResponses()) {
        speechFinished();
        return;
    }
    if (m_phase != Phase::Error)
        setPhase(Phase::Speaking, QString::fromUtf8("Speaking…"));
    const QString speakable = spokenPart(speakableText(text));
    if (speakable.isEmpty()) {
        speechFinished();
        return;
    }
    const quint64 turn = m_turn;
    QPointer<AgentModeController> self(this);
    auto finished = [self, turn] {
        if (self && self->m_turn == turn)
            self->speechFinished();
    };
    const QString e = engine();
    if (localEngineUsable(e)) {
        m_s.localSpeech->speak(speakable, e, settings::read(*m_s.defaults, agentsettings::kKokoroVoice), finished);
        return;
    }
    if (!m_s.voice) {
        verboseLog(agentLog(QStringLiteral("system voice: not available")));
        speechFinished();
        return;
    }
    m_s.voice->speak(speakable, settings::read(*m_s.defaults, agentsettings::kVoiceIdentifier),
                     settings::read(*m_s.defaults, agentsettings::kSpeechRate), finished);
}

void AgentModeController::speechFinished()
{
    if (!m_active)
        return;
    if (settings::read(*m_s.defaults, agentsettings::kHandsFree)) {
        m_noSpeechCount = 0;
        startListening();
        return;
    }
    setPhase(Phase::Listening, QString::fromUtf8("Ask a follow-up (dictation key) or say “stop”"));
}

void AgentModeController::startListening()
{
    if (!m_active || !settings::read(*m_s.defaults, agentsettings::kHandsFree))
        return;
    stopAllSpeech();
    m_question.clear();
    setPhase(Phase::Listening, QString::fromUtf8("Listening… speak now"));
    if (m_s.listening && !m_s.listening->isRecording())
        m_s.listening->startTranscriptionTake();
    startMonitoring();
}

void AgentModeController::startMonitoring()
{
    stopMonitoring();
    m_listenStartMs = m_lastVoiceAtMs = m_s.clock->monotonicMs();
    m_speechDetected = false;
    m_monitoring = true;
    QPointer<AgentModeController> self(this);
    std::shared_ptr<std::function<void()>> tick = std::make_shared<std::function<void()>>();
    *tick = [self, tick] {
        if (!self || !self->m_monitoring)
            return;
        self->m_checkTimer = self->m_s.scheduler->schedule(kCheckEveryMs, self, *tick);
        self->checkVoiceActivity();
    };
    m_checkTimer = m_s.scheduler->schedule(kCheckEveryMs, this, *tick);
}

void AgentModeController::stopMonitoring()
{
    m_monitoring = false;
    m_s.scheduler->cancel(m_checkTimer);
    m_checkTimer = 0;
}

void AgentModeController::feedLevel(double level)
{
    if (!m_monitoring)
        return;
    if (level >= kStartThreshold) {
        m_speechDetected = true;
        m_lastVoiceAtMs = m_s.clock->monotonicMs();
        if (m_phase == Phase::Listening && m_statusText != QString::fromUtf8("Listening…")) {
            m_statusText = QString::fromUtf8("Listening…");
            Q_EMIT stateChanged();
        }
    } else if (level >= kEndThreshold) {
        m_lastVoiceAtMs = m_s.clock->monotonicMs();
    }
}

void AgentModeController::checkVoiceActivity()
{
    if (!m_active || m_phase != Phase::Listening)
        return;
    const qint64 now = m_s.clock->monotonicMs();
    if (m_speechDetected) {
        if (now - m_lastVoiceAtMs > kSilenceHangMs || now - m_listenStartMs > kMaxListenMs)
            finishListening(true);
    } else if (now - m_listenStartMs > kNoSpeechTimeoutMs) {
        finishListening(false);
    }
}

void AgentModeController::finishListening(bool heardSpeech)
{
    stopMonitoring();
    if (!m_s.listening)
        return;
    if (heardSpeech) {
        m_noSpeechCount = 0;
        setPhase(Phase::Thinking, QString::fromUtf8("Thinking…"));
        if (m_s.listening->isRecording())
            m_s.listening->stopAndTranscribe();
        return;
    }
    if (m_s.listening->isRecording())
        m_s.listening->cancelTake();
    ++m_noSpeechCount;
    if (m_noSpeechCount < kMaxNoSpeechRetries) {
        setPhase(m_phase, QString::fromUtf8("Didn’t catch that — listening again…"));
        QPointer<AgentModeController> self(this);
        m_listenAgainTimer = m_s.scheduler->schedule(kListenAgainMs, this, [self] {
            if (self)
                self->startListening();
        });
        return;
    }
    setPhase(Phase::Listening, QString::fromUtf8("Paused — press the dictation key to talk, or say “agent” again"));
}

#include "moc_AgentModeController.cpp"

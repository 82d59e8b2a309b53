#include "app/CommandLineSession.h"

#include "app/AppServices.h"
#include "app/AgentWiring.h"
#include "agent/core/AgentModeController.h"

#include "insertion/DictationPasteEntry.h"

#include "api/APIError.h"
#include "api/APIService.h"
#include "api/RuntimeConfigManager.h"
#include "audio/UnsentRecordings.h"
#include "audio/UnsentResender.h"
#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/VantorixSessionManager.h"
#include "pipeline/ContentViewModel.h"
#include "pipeline/TakeControl.h"
#include "app/ServiceWiring.h"

#include "platform/audio/linux/WavFileAudioInput.h"

#include "platform/UserDefaults.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>
#include <chrono>
#include <QFile>
#include <QTextStream>
#include <QtConcurrentRun>
#include <cstdio>
#include <unistd.h>
#include <exception>

namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(line + "\n"), stdout);
    std::fflush(stdout);
}

// A question whose answer is typed on the same line. When the answer comes
// from a pipe or a script instead, no one's Enter ends the line: the answer's
// arrival does (see signIn).
void ask(const QString &question)
{
    std::fputs(qPrintable(question + " "), stdout);
    std::fflush(stdout);
}

QString describe(const std::exception_ptr &error)
{
    return describeError(error);
}

}

CommandLineSession::CommandLineSession(AppServices &app, Options options, QObject *parent)
    : QObject(parent), m_app(app), m_options(std::move(options))
{}

QCoro::Task<int> CommandLineSession::run()
{
    if (m_options.signOut) {
        const bool ok = co_await m_app.api().disconnectDevice();
        m_app.sessionManager().invalidateSession(QStringLiteral("signed out from the command line"), true);
        say(ok ? QStringLiteral("Signed out.")
               : QStringLiteral("Signed out on this computer; the service could not be told."));
    }
    int rc = 0;
    if (!m_options.signInEmail.isEmpty() && !co_await signIn(m_options.signInEmail))
        rc = 1;
    co_await printStatus();
    if (rc == 0 && m_options.takeInput && m_options.dictation && !co_await runTake())
        rc = 1;
    co_return rc;
}

QCoro::Task<QString> CommandLineSession::readLine()
{
    // Standard input is read on a worker so the event loop keeps running.
    co_return co_await QtConcurrent::run([] {
        QTextStream in(stdin);
        return in.readLine().trimmed();
    });
}

QCoro::Task<bool> CommandLineSession::signIn(QString email)
{
    try {
        co_await m_app.api().startEmailSignIn(email);
        ask(QStringLiteral("A sign-in code was sent to %1. Code:").arg(email));
        const QString code = co_await readLine();
        if (!::isatty(STDIN_FILENO))
            say(QString());
        if (code.isEmpty()) {
            say(QStringLiteral("No code given."));
            co_return false;
        }
        const auto session = co_await m_app.api().verifyEmailCode(email, code);
        Q_UNUSED(session);
        say(QStringLiteral("Signed in as %1.").arg(email));
        co_return true;
    } catch (...) {
        say(QStringLiteral("Sign-in failed: %1").arg(describe(std::current_exception())));
        co_return false;
    }
}

QCoro::Task<void> CommandLineSession::printStatus()
{
    // Only what the user must know before going on: the sign-in itself has said
    // who is signed in, and identifiers are for the log.
    co_await m_app.runtimeConfig().refresh();
    if (!m_app.runtimeConfig().lastConfig())
        say(QStringLiteral("The service's settings could not be read; defaults are used."));
    if (!m_app.api().hasConnectedSession()) {
        say(QStringLiteral("Not signed in."));
        co_return;
    }
    try {
        const UserProfile profile = co_await m_app.api().fetchUserProfile();
        Q_UNUSED(profile);
        verboseLog(QStringLiteral("[CommandLineSession] profile loaded for %1 on %2 (device %3)")
                       .arg(m_app.defaults().string(foundationsettings::kConnectedUserEmail.name).value_or(QString()),
                            apiBaseURL(m_app.defaults()), m_app.sessionManager().deviceID()));
    } catch (...) {
        say(QStringLiteral("Your profile could not be read: %1").arg(describe(std::current_exception())));
    }
}

QCoro::Task<bool> CommandLineSession::waitFor(std::function<bool()> condition, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() >= timeoutMs)
            co_return false;
        QTimer tick;
        tick.setSingleShot(true);
        tick.start(std::chrono::milliseconds(50));
        co_await tick;
    }
    co_return true;
}

QCoro::Task<bool> CommandLineSession::runTake()
{
    if (!m_app.api().hasConnectedSession()) {
        say(QStringLiteral("Take: not signed in."));
        co_return false;
    }
    WavFileAudioInput &input = *m_options.takeInput;
    wiring::DictationShell &shell = *m_options.dictation;
    if (!input.currentFormat().isValid()) {
        say(QStringLiteral("Take: the file cannot be read as audio."));
        co_return false;
    }
    co_await redeliverKeptTakes();

    // The file input reports the end of the file on its own thread; the flag
    // is set before the press so an early end is not missed. The conditions
    // are named locals: GCC destroys temporaries of a co_await expression twice.
    m_takePlayed = false;
    const QMetaObject::Connection playedConnection = QObject::connect(
        &input, &WavFileAudioInput::finished, &input, [this] { m_takePlayed = true; }, Qt::DirectConnection);
    // A take that cannot start (no take file, no microphone) says so in the
    // status line at once: the wait ends there too.
    const std::function<bool()> recording = [&shell, &input] {
        return shell.viewModel->isRecording() && input.isRunning();
    };
    const std::function<bool()> recordingOrPlayed = [this, &shell, recording] {
        return recording() || m_takePlayed.load()
            || shell.viewModel->permissionStatusMessage().startsWith(QLatin1String("Error: "));
    };
    const std::function<bool()> played = [this] { return m_takePlayed.load(); };
    // Each text is printed as it is routed: the line's time is the text's.
    QStringList routedTexts;
    const QMetaObject::Connection routing = QObject::connect(
        &shell.insertion->entry(), &DictationPasteEntry::pasteRequested, &input, [&routedTexts](const QString &text) {
            routedTexts << text;
            say(QStringLiteral("Take: inserted text: %1").arg(text));
        });
    // A take that asks the agent ("Agent, …") goes there instead: its
    // question and, once the turn ends, its answer are printed.
    AgentModeController &agent = m_app.voiceAgent().controller();
    QString agentQuestion;
    bool agentOpened = false;
    bool agentThinking = false;
    bool agentAnswered = false;
    const QMetaObject::Connection agentTurn = QObject::connect(&agent, &AgentModeController::stateChanged, &input, [&] {
        if (!agent.isActive())
            return;
        agentOpened = true;
        if (agent.phase() == AgentModeController::Phase::Thinking && !agent.question().isEmpty()) {
            if (agentQuestion.isEmpty())
                say(QStringLiteral("Take: routed to the agent: %1").arg(agent.question()));
            agentQuestion = agent.question();
            agentThinking = true;
        } else if (agentThinking) {
            agentThinking = false;
            agentAnswered = true;
        }
    });
    const auto agentTurnEnd = qScopeGuard([agentTurn] { QObject::disconnect(agentTurn); });
    const std::function<bool()> routed = [&routedTexts, &agentOpened] { return !routedTexts.isEmpty() || agentOpened; };

    // What the program tells the user during the take (a take file that
    // cannot be written …) is printed as it comes.
    ContentViewModel *viewModel = shell.viewModel.get();
    const QMetaObject::Connection notices = QObject::connect(
        viewModel, &ContentViewModel::toastMessageChanged, &input, [viewModel] {
            if (!viewModel->toastMessage().isEmpty())
                say(QStringLiteral("Notice: %1").arg(viewModel->toastMessage()));
        });
    const auto noticesEnd = qScopeGuard([notices] { QObject::disconnect(notices); });
    say(QStringLiteral("Take: playing the file as the microphone..."));
    shell.takeControl->handleHotkeyPress();
    const bool settled = co_await waitFor(recordingOrPlayed, 10000);
    const bool started = settled && (recording() || m_takePlayed.load());
    if (!started) {
        QObject::disconnect(playedConnection);
        const QString status = shell.viewModel->permissionStatusMessage();
        say(QStringLiteral("Take: the recording did not start%1").arg(status.isEmpty() ? QString() : ": " + status));
        co_return false;
    }
    // Real-time playback: the file's length plus a margin.
    co_await waitFor(played, 120000);
    QObject::disconnect(playedConnection);
    shell.takeControl->stopRecordingAndTranscribe(std::nullopt);
    say(QStringLiteral("Take: released; waiting for the text..."));

    const bool wasRouted = co_await waitFor(routed, 30000);
    QObject::disconnect(routing);
    if (wasRouted && routedTexts.isEmpty()) {
        // The agent's turn runs on the service: up to its own limit.
        const std::function<bool()> answered = [&agentAnswered, &agentQuestion, &agent] {
            return agentAnswered || (agentQuestion.isEmpty() && !agent.isActive());
        };
        if (agentQuestion.isEmpty()) {
            // Only "agent" was said: the agent opened to listen.
            co_await waitFor(answered, 2000);
        } else if (!co_await waitFor(answered, 600000)) {
            say(QStringLiteral("Agent: no answer came."));
            agent.deactivate();
            co_return false;
        }
        if (agentQuestion.isEmpty()) {
            say(QStringLiteral("Take: the agent opened and listens; a run from the command line ends it here."));
            agent.deactivate();
            co_return true;
        }
        const QString answer = agent.answer().trimmed();
        const bool failed = agent.phase() == AgentModeController::Phase::Error;
        say(QStringLiteral("Agent: %1").arg(answer.isEmpty() ? QStringLiteral("(no answer)") : answer));
        agent.deactivate();
        co_return !failed;
    }
    if (!wasRouted) {
        const QString status = shell.viewModel->permissionStatusMessage();
        // A take still waiting for its text is not lost with the run.
        const bool kept = shell.keepAwaitedTakeAndCancel();
        say(QStringLiteral("Take: no text was routed for insertion%1%2")
                .arg(status.isEmpty() ? QString() : " (" + status + ")",
                     kept ? QStringLiteral("; the take is kept and will be sent again on the next run") : QString()));
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> CommandLineSession::redeliverKeptTakes()
{
    UnsentResender *resender = m_options.dictation->resender.get();
    UnsentRecordings &store = m_app.unsent();
    const qsizetype kept = store.pendingTakes().size();
    if (!resender || kept == 0)
        co_return;
    // Every delivery of the run is printed, also one that the store's own
    // schedule makes later.
    QObject::connect(resender, &UnsentResender::dictationRecovered, this,
                     [](const QString &text, const QString &reasonText) {
                         say(QStringLiteral("Recovered text (%1): %2").arg(reasonText, text));
                     });
    say(QStringLiteral("Sending %1 kept take(s) again...").arg(kept));
    const std::function<bool()> idle = [&store] { return !store.isSending(); };
    for (qsizetype i = 0; i < kept; ++i) {
        const qsizetype before = store.pendingTakes().size();
        if (before == 0)
            break;
        co_await waitFor(idle, 30000);
        store.sendNext();
        co_await waitFor(idle, 30000);
        if (store.pendingTakes().size() >= before) {
            say(QStringLiteral("A kept take could not be sent yet; it stays kept for a later run."));
            break;
        }
    }
}

#include "moc_CommandLineSession.cpp"

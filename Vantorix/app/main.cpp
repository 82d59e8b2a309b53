// The Vantorix application's entry: the tray application, or the text front
// (sign-in, sign-out, one take of a WAV file) that scripts and tests use.

#include "app/AppServices.h"
#include "app/CommandLineSession.h"
#include "app/LoggingWiring.h"
#include "app/ScreenReaderWiring.h"
#include "app/ServiceWiring.h"
#include "app/VoiceCommandsWiring.h"
#include "shell/SingleInstance.h"
#include "app/TerminationSignals.h"
#include "shell/WaitForProcess.h"
#include "shell/InstallLayout.h"
#include "pipeline/LoginItem.h"
#include "settings/components/views/ButtonAccessible.h"
#include "app/TrayApplication.h"

#include "audio/DictationSounds.h"
#include "foundation/FileLog.h"

#include "platform/desktop/linux/DesktopSessionProbe.h"

#include "platform/LaunchGate.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "platform/audio/AudioInput.h"
#include "platform/audio/linux/LinuxAudioInput.h"
#include "platform/audio/linux/WavFileAudioInput.h"
#include "platform/speech/SpeechSynth.h"
#include "platform/speech/linux/ModuleSpeechSynth.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QIcon>
#include <QTimer>
#include <QUrl>
#include <QCoroTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include <sys/prctl.h>

namespace {

// The system voice (a headless run has none); it outlives the run's services.
std::unique_ptr<SpeechSynth> systemVoice(bool headless)
{
    if (headless)
        return nullptr;
    return std::make_unique<ModuleSpeechSynth>();
}

// The platform's services: the Linux ones, or a headless run's (settings and
// secrets in memory, no identity but the run's own, nothing asked of the user,
// opened or shown).
platform::Services runServices(bool headless)
{
    return headless ? platform::headlessServices() : platform::linuxServices();
}

struct Options {
    QCommandLineOption localServer{QStringLiteral("local-server"),
                                   QStringLiteral("Send every service call to the local server at <origin>."),
                                   QStringLiteral("origin")};
    QCommandLineOption localWeb{
        QStringLiteral("local-web"),
        QStringLiteral("With --local-server: the local server's web pages are at <origin> (else at the local server)."),
        QStringLiteral("origin")};
    QCommandLineOption localRouter{
        QStringLiteral("local-router"),
        QStringLiteral("Ask the intent classification service's stand-in at <origin> (http on loopback)."),
        QStringLiteral("origin")};
    QCommandLineOption localSpeech{QStringLiteral("local-speech"),
                                   QStringLiteral("Ask the cloud voice's stand-in at <origin> (http on loopback)."),
                                   QStringLiteral("origin")};
    QCommandLineOption speechBrowser{
        QStringLiteral("speech-browser"),
        QStringLiteral(
            "Read aloud with the speech browser at <path> (its natural voices) when no sibling reader runs."),
        QStringLiteral("path")};
    QCommandLineOption signIn{QStringLiteral("sign-in"), QStringLiteral("Sign in with an e-mail code sent to <email>."),
                              QStringLiteral("email")};
    QCommandLineOption signOut{QStringLiteral("sign-out"), QStringLiteral("Sign out first.")};
    QCommandLineOption headless{QStringLiteral("headless"),
                                QStringLiteral("Keep settings and secrets in memory only.")};
    QCommandLineOption take{QStringLiteral("take"),
                            QStringLiteral("After sign-in, dictate the WAV file <file> as one take (the file "
                                           "plays as the microphone) and print the text it would insert."),
                            QStringLiteral("file")};
    QCommandLineOption waitForPid{QStringLiteral("wait-for-pid"),
                                  QStringLiteral("Start only once the process <pid> has ended (restart, update)."),
                                  QStringLiteral("pid")};

    void addTo(QCommandLineParser &parser)
    {
        parser.setApplicationDescription(QStringLiteral("Vantorix desktop voice assistant"));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOptions({localServer, localWeb, localRouter, localSpeech, speechBrowser, signIn, signOut, headless,
                           take, waitForPid});
        parser.addPositionalArgument(QStringLiteral("url"), QStringLiteral("A vantorix: link to open."),
                                     QStringLiteral("[url]"));
    }
};

int runCommandLine(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    wiring::installLogging();
    QCoreApplication::setApplicationName(QStringLiteral("Vantorix"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VANTORIX_VERSION));
    Options o;
    QCommandLineParser parser;
    o.addTo(parser);
    parser.process(app);

    // The sign-in is kept in the keyring, on the session bus: without one the
    // run says so in one line before anything asks the keyring.
    if (!parser.isSet(o.headless))
        if (const std::optional<QString> problem = desktopsessionprobe::missingKeyringBus()) {
            std::fprintf(stderr, "%s\n", qPrintable(*problem));
            return 1;
        }

    // The system voice; it outlives the services that speak with it.
    const std::unique_ptr<SpeechSynth> voice = systemVoice(parser.isSet(o.headless));

    // The run's services, made once; they outlive everything made below.
    AppServices services(runServices(parser.isSet(o.headless)));
    services.useSystemVoice(voice.get());
    wiring::installServices(services, parser.isSet(o.headless));
    {
        // The addresses given change the settings once.
        const UserDefaults::Batch settingsWrittenOnce(services.defaults());
        if (parser.isSet(o.localServer))
            wiring::useLocalServer(services.defaults(), parser.value(o.localServer), parser.value(o.localWeb));
        if (parser.isSet(o.localRouter))
            wiring::useLocalRouter(services.defaults(), parser.value(o.localRouter));
    }
    if (verboseLoggingEnabled())
        verboseLog(QStringLiteral("[AppDelegate] Application launching..."));

    wiring::purgeOldTakes(services);

    // The take's file replaces the microphone before the pipeline first asks for it.
    std::unique_ptr<WavFileAudioInput> takeInput;
    std::unique_ptr<wiring::DictationShell> dictation;
    if (parser.isSet(o.take)) {
        takeInput = std::make_unique<WavFileAudioInput>(parser.value(o.take));
        if (!takeInput->currentFormat().isValid()) {
            std::fprintf(stderr, "%s\n",
                         qPrintable(QStringLiteral("Cannot read %1 as a WAV file.").arg(parser.value(o.take))));
            return 2;
        }
        services.useMicrophone(takeInput.get());
        dictation = std::make_unique<wiring::DictationShell>(services);
    }

    // SIGTERM, SIGINT or SIGHUP: a take still waiting for its text is kept
    // for the next run, then the run ends with the signal's status.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &app, [&dictation](int signal) {
        if (dictation && dictation->keepAwaitedTakeAndCancel()) {
            std::fputs("Take: interrupted; the take is kept and will be sent again on the next run.\n", stdout);
            std::fflush(stdout);
        }
        QCoreApplication::exit(TerminationSignals::exitStatus(signal));
    });

    CommandLineSession session(services,
                               {parser.value(o.signIn), parser.isSet(o.signOut), takeInput.get(), dictation.get()});
    QTimer::singleShot(0, &app, [&session, &dictation] {
        auto run = [](CommandLineSession &session,
                      std::unique_ptr<wiring::DictationShell> &dictation) -> QCoro::Task<void> {
            const int rc = co_await session.run();
            // The pipeline goes away while the event loop still runs, so the
            // deletions it leaves behind are carried out before the loop ends.
            dictation.reset();
            co_await QCoro::sleepFor(std::chrono::milliseconds(100));
            QCoreApplication::exit(rc);
        };
        run(session, dictation);
    });
    const int rc = app.exec();
    services.useMicrophone(nullptr);
    if (rc > 128) {
        // Ended by a signal: the clean-up has run. Waiting for work still
        // blocked (a prompt on standard input) would only hold the process.
        filelog::flush();
        std::fflush(stdout);
        std::_Exit(rc);
    }
    return rc;
}

// The tray application needs an X display (without one Qt Gui would end the
// process with an abort; a platform chosen in the environment, offscreen …,
// is that platform's concern) and, unless headless, the session bus of the
// keyring (a second start that only hands its link over needs none). Without
// the bus a headless run goes on without the accessibility layer: dictated
// text is left on the clipboard.
bool answers(const std::optional<QString> &problem)
{
    if (problem)
        std::fprintf(stderr, "%s\n", qPrintable(*problem));
    return !problem;
}

bool displayAnswers()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return !(platform.isEmpty() || platform.startsWith("xcb")) || answers(desktopsessionprobe::missingDisplay());
}

int runTray(int argc, char **argv)
{
    if (!displayAnswers())
        return 1;
    QApplication app(argc, argv);
    // Before any window is made: the buttons' interfaces are made once each.
    ButtonAccessible::installFactory();
    wiring::installLogging();
    QApplication::setApplicationName(QStringLiteral("Vantorix"));
    QApplication::setApplicationVersion(QStringLiteral(VANTORIX_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);
    Options o;
    QCommandLineParser parser;
    o.addTo(parser);
    parser.process(app);
    // Qt's connection to the session bus is made on another thread while
    // this one listens on the single-instance socket. Started once the
    // arguments are read: a wrong one ends the process there, which must not
    // happen while a thread connects.
    desktopsessionprobe::SessionBusAhead sessionBus(!parser.isSet(o.headless));
    // Symbols come from the icon theme; a session that names none (a bare X
    // server) leaves only "hicolor", which has next to no icons.
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));

    const QStringList positional = parser.positionalArguments();
    const QUrl url = positional.isEmpty() ? QUrl() : QUrl(positional.first(), QUrl::StrictMode);
    SingleInstance instance;
    if (!instance.listen()) {
        if (!instance.problem().isEmpty()) {
            std::fprintf(stderr, "%s\n",
                         qPrintable(QStringLiteral("Vantorix cannot start: %1").arg(instance.problem())));
            return 1;
        }
        // Another Vantorix runs for this user: it gets the link (or comes forward).
        return instance.handOver(url) ? 0 : 1;
    }
    sessionBus.finish();
    if (!parser.isSet(o.headless) && !answers(desktopsessionprobe::missingSessionBus()))
        return 1;
    // The system voice; it outlives the services that speak with it.
    const std::unique_ptr<SpeechSynth> voice = systemVoice(parser.isSet(o.headless));

    // What would hold up the launch beside it waits for its end (LaunchGate).
    launchgate::hold();
    // The run's services, made once; they outlive everything made below.
    AppServices services(runServices(parser.isSet(o.headless)));
    services.useSystemVoice(voice.get());
    wiring::installServices(services, parser.isSet(o.headless));
    UserDefaults &defaults = services.defaults();
    if (parser.isSet(o.localServer))
        wiring::useLocalServer(defaults, parser.value(o.localServer), parser.value(o.localWeb));
    if (parser.isSet(o.localRouter))
        wiring::useLocalRouter(defaults, parser.value(o.localRouter));
    if (parser.isSet(o.localSpeech))
        wiring::useLocalSpeech(defaults, parser.value(o.localSpeech));
    if (parser.isSet(o.speechBrowser))
        wiring::useSpeechBrowser(defaults, parser.value(o.speechBrowser));
    // The microphone of the takes (a headless run has none: its takes say so).
    std::unique_ptr<LinuxAudioInput> microphone;
    if (!parser.isSet(o.headless)) {
        microphone = std::make_unique<LinuxAudioInput>();
        services.useMicrophone(microphone.get());
    }
    struct Uninstall {
        AppServices &services;
        ~Uninstall() { services.useMicrophone(nullptr); }
    } uninstallMicrophone{services};

    TrayApplication::Options options;
    options.executable = QCoreApplication::applicationFilePath();
    options.executableDir = QCoreApplication::applicationDirPath();
    options.pid = QCoreApplication::applicationPid();
    options.singleInstance = &instance;
    options.headless = parser.isSet(o.headless);
    if (options.headless)
        options.runArguments << QStringLiteral("--headless");
    if (parser.isSet(o.localServer))
        options.runArguments << QStringLiteral("--local-server") << parser.value(o.localServer);
    if (parser.isSet(o.localWeb))
        options.runArguments << QStringLiteral("--local-web") << parser.value(o.localWeb);
    if (parser.isSet(o.localRouter))
        options.runArguments << QStringLiteral("--local-router") << parser.value(o.localRouter);
    if (parser.isSet(o.localSpeech))
        options.runArguments << QStringLiteral("--local-speech") << parser.value(o.localSpeech);
    if (parser.isSet(o.speechBrowser))
        options.runArguments << QStringLiteral("--speech-browser") << parser.value(o.speechBrowser);
    // "Start at login" starts what the user ran: an installed copy through
    // its "current" link (so an update is started), any other program where it
    // is. It keeps no option that holds for this run only: a local server's
    // address and port end with the run, so only the speech browser the user
    // named goes with it.
    const std::optional<InstallLayout> installed = InstallLayout::ofExecutable(options.executableDir);
    QStringList loginArguments;
    if (parser.isSet(o.speechBrowser))
        loginArguments << QStringLiteral("--speech-browser") << parser.value(o.speechBrowser);
    if (auto *autostart = dynamic_cast<XdgAutostartLoginItem *>(&services.loginItems()))
        autostart->setCommand(installed ? installed->currentExecutable() : options.executable, loginArguments);
    TrayApplication tray(services, options);
    // SIGTERM, SIGINT or SIGHUP quit as the menu's Quit does: the take that
    // waits for its text is kept, the surfaces close, then the process ends.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &tray, [&tray] { tray.terminate(); });
    QTimer::singleShot(0, &tray, [&tray, &instance, url, &services, mic = microphone.get()] {
        tray.launch();
        launchgate::release();
        // The sound module is opened once the launch is over, off the GUI
        // thread; the cues' players are made when it is loaded.
        if (mic)
            mic->whenReady(&tray, [&services] { services.sounds().prepare(); });
        if (url.isValid() && !url.isEmpty())
            Q_EMIT instance.urlReceived(url);
    });
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    // The process holds the session's tokens in memory: no core dump of it,
    // and no other process of the user may read its memory (ptrace).
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    Options o;
    QCommandLineParser pre;
    o.addTo(pre);
    pre.parse(args);
    // A restart or an update starts this process before the old one has ended:
    // wait for it, so the single-instance socket is ours and not a dying one's.
    if (pre.isSet(o.waitForPid)) {
        bool ok = false;
        const qint64 pid = pre.value(o.waitForPid).toLongLong(&ok);
        if (ok && pid > 0)
            waitforprocess::waitUntilGone(pid, 60000);
    }
    // The text front needs no display: the command-line runs, and the help
    // and version texts.
    if (pre.isSet(o.take) || pre.isSet(o.signIn) || pre.isSet(o.signOut) || pre.isSet(QStringLiteral("help"))
        || pre.isSet(QStringLiteral("version")))
        return runCommandLine(argc, argv);
    return runTray(argc, argv);
}

// The Vantorix application's entry.

#include "shell/CommandLineSession.h"
#include "shell/ServiceWiring.h"
#include "shell/TerminationSignals.h"

#include "foundation/FileLog.h"

#include "AudioInput.h"
#include "linux/WavFileAudioInput.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>
#include <QCoroTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vantorix"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Vantorix desktop voice assistant"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption localServer(
        QStringLiteral("local-server"),
        QStringLiteral("Send every service call to the local server at <origin>."),
        QStringLiteral("origin"));
    const QCommandLineOption localWeb(
        QStringLiteral("local-web"),
        QStringLiteral("With --local-server: the local server's web pages are at <origin> (else at the local server)."),
        QStringLiteral("origin"));
    const QCommandLineOption signIn(QStringLiteral("sign-in"),
                                    QStringLiteral("Sign in with an e-mail code sent to <email>."),
                                    QStringLiteral("email"));
    const QCommandLineOption signOut(QStringLiteral("sign-out"), QStringLiteral("Sign out first."));
    const QCommandLineOption headless(QStringLiteral("headless"),
                                      QStringLiteral("Keep settings and secrets in memory only."));
    const QCommandLineOption take(QStringLiteral("take"),
                                  QStringLiteral("After sign-in, dictate the WAV file <file> as one take (the file "
                                                 "plays as the microphone) and print the text it would insert."),
                                  QStringLiteral("file"));
    parser.addOptions({localServer, localWeb, signIn, signOut, headless, take});
    parser.process(app);

    wiring::installServices(parser.isSet(headless));
    if (parser.isSet(localServer))
        wiring::useLocalServer(parser.value(localServer), parser.value(localWeb));
    if (verboseLoggingEnabled())
        verboseLog(QStringLiteral("[AppDelegate] Application launching..."));

    wiring::purgeOldTakes();

    // The take's file replaces the microphone before the pipeline first asks for it.
    std::unique_ptr<WavFileAudioInput> takeInput;
    std::unique_ptr<wiring::DictationShell> dictation;
    if (parser.isSet(take)) {
        takeInput = std::make_unique<WavFileAudioInput>(parser.value(take));
        if (!takeInput->currentFormat().isValid()) {
            std::fprintf(stderr, "%s\n", qPrintable(QStringLiteral("Cannot read %1 as a WAV file.").arg(parser.value(take))));
            return 2;
        }
        audioinput::installShared(takeInput.get());
        dictation = std::make_unique<wiring::DictationShell>();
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

    CommandLineSession session({parser.value(signIn), parser.isSet(signOut), takeInput.get(), dictation.get()});
    QTimer::singleShot(0, &app, [&session, &dictation] {
        auto run = [](CommandLineSession &session, std::unique_ptr<wiring::DictationShell> &dictation) -> QCoro::Task<void> {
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
    audioinput::installShared(nullptr);
    if (rc > 128) {
        // Ended by a signal: the clean-up has run. Waiting for work still
        // blocked (a prompt on standard input) would only hold the process.
        filelog::flush();
        std::fflush(stdout);
        std::_Exit(rc);
    }
    return rc;
}

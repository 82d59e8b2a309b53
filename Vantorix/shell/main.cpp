// The Vantorix application's entry.

#include "shell/CommandLineSession.h"
#include "shell/ServiceWiring.h"

#include "foundation/FileLog.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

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
    const QCommandLineOption signIn(QStringLiteral("sign-in"),
                                    QStringLiteral("Sign in with an e-mail code sent to <email>."),
                                    QStringLiteral("email"));
    const QCommandLineOption signOut(QStringLiteral("sign-out"), QStringLiteral("Sign out first."));
    const QCommandLineOption headless(QStringLiteral("headless"),
                                      QStringLiteral("Keep settings and secrets in memory only."));
    parser.addOptions({localServer, signIn, signOut, headless});
    parser.process(app);

    wiring::installServices(parser.isSet(headless));
    if (parser.isSet(localServer))
        wiring::useLocalServer(parser.value(localServer));
    if (verboseLoggingEnabled())
        verboseLog(QStringLiteral("[AppDelegate] Application launching..."));

    CommandLineSession session({parser.value(signIn), parser.isSet(signOut)});
    QTimer::singleShot(0, &app, [&session] {
        auto run = [&session]() -> QCoro::Task<void> {
            const int rc = co_await session.run();
            QCoreApplication::exit(rc);
        };
        run();
    });
    return app.exec();
}

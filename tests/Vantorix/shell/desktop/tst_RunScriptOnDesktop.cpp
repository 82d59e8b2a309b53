// scripts/run on a desktop with a system tray, as a developer runs it: the
// stand-in, the sign-in, then the tray application. "Restart" from the tray's
// menu ends the first instance after starting the next, which is no child of
// the script: the script and its stand-in stay while the restarted program
// runs, and end with it.

#include "DesktopSession.h"

#include "foundation/FileLog.h"
#include "platform/UserDefaults.h"

#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool answers(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(2000);
}

// The newest process whose command line starts with `start` (the script's
// own pgrep names the program too, later in its line); of those, only the
// children of `parent` when one is given (other tests run the program too).
qint64 processMatching(const QString &start, qint64 parent = 0)
{
    QStringList arguments{QStringLiteral("-n"), QStringLiteral("-f")};
    if (parent > 0)
        arguments << QStringLiteral("-P") << QString::number(parent);
    arguments << QStringLiteral("--") << QLatin1Char('^') + start;
    return desktop::run(QStringLiteral("pgrep"), arguments).toLongLong();
}

bool running(qint64 pid)
{
    return pid > 0 && QDir(QStringLiteral("/proc/%1").arg(pid)).exists();
}

} // namespace

class RunScriptOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void restartFromTheTrayKeepsTheStandIn()
    {
        if (!desktop::haveDesktop() || QStandardPaths::findExecutable(QStringLiteral("pgrep")).isEmpty())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool) and pgrep");
        QTemporaryDir runDir;
        // The verbose log, for what the instances did when a step fails.
        {
            const std::unique_ptr<UserDefaults> settings = desktop::programSettings();
            settings->setBool("vantorix_verbose_logging", true);
            settings->synchronize();
        }
        QFile::remove(filelog::logFileURL());
        const auto logTail = [] {
            QFile log(filelog::logFileURL());
            return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll().right(6000)) : QString();
        };
        const quint16 apiPort = freePort(), webPort = freePort();
        QProcess script;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VANTORIX_RUN_NO_BUILD"), QStringLiteral("1"));
        env.insert(QStringLiteral("BUILD_DIR"), QStringLiteral(VANTORIX_BUILD_DIR));
        env.insert(QStringLiteral("VANTORIX_RUN_DIR"), runDir.path());
        env.insert(QStringLiteral("VANTORIX_API_PORT"), QString::number(apiPort));
        env.insert(QStringLiteral("VANTORIX_WEB_PORT"), QString::number(webPort));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        script.setProcessEnvironment(env);
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start(qEnvironmentVariable("VANTORIX_SOURCE_DIR") + QStringLiteral("/scripts/run"), {});
        QVERIFY(script.waitForStarted(5000));
        const auto ending = qScopeGuard([&script] {
            script.terminate();
            if (!script.waitForFinished(15000))
                script.kill();
        });
        QString output;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         output += QString::fromLocal8Bit(script.readAll());
                         return output.contains(QStringLiteral("Vantorix runs in the system tray"))
                             || script.state() == QProcess::NotRunning;
                     },
                     60000),
                 qPrintable(output));
        QVERIFY2(script.state() == QProcess::Running, qPrintable(output));
        const QString app = QStringLiteral(VANTORIX_APP_PATH);
        qint64 first = 0;
        QVERIFY(QTest::qWaitFor(
            [&] { return (first = processMatching(app + QStringLiteral(" --local-server"), script.processId())) > 0; },
            10000));
        QVERIFY(!desktop::waitForTrayIcon(20000).isEmpty());
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QRect icon = desktop::trayIcon();
                const QStringList ours = desktop::visibleWindowsOf(first);
                return std::any_of(ours.begin(), ours.end(), [&](const QString &id) {
                    return icon.contains(desktop::windowGeometry(id).center());
                });
            },
            20000));

        QString shown;
        QVERIFY2(desktop::pressTrayItem(first, QStringLiteral("Restart"), shown), qPrintable(shown));
        qint64 second = 0;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         second = processMatching(app + QStringLiteral(" --wait-for-pid %1( |$)").arg(first));
                         return second > 0;
                     },
                     10000),
                 qPrintable(output + QString::fromLocal8Bit(script.readAll())));
        QVERIFY(QTest::qWaitFor([&] { return !running(first); }, 15000));
        // The restarted program has its services: the script still runs, the
        // stand-in answers, the new instance's icon is in the tray.
        QTest::qWait(2000);
        output += QString::fromLocal8Bit(script.readAll());
        QVERIFY2(script.state() == QProcess::Running, qPrintable(output + QStringLiteral("\nThe log:\n") + logTail()));
        QVERIFY(running(second));
        QVERIFY(answers(apiPort));
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QRect icon = desktop::trayIcon();
                const QStringList ours = desktop::visibleWindowsOf(second);
                return std::any_of(ours.begin(), ours.end(), [&](const QString &id) {
                    return icon.contains(desktop::windowGeometry(id).center());
                });
            },
            20000));

        // The script ends with the restarted program, and its stand-in with it.
        QProcess::execute(QStringLiteral("kill"), {QString::number(second)});
        QVERIFY2(QTest::qWaitFor([&] { return script.state() == QProcess::NotRunning; }, 20000), qPrintable(output));
        QVERIFY(QTest::qWaitFor([&] { return !answers(apiPort); }, 10000));
    }
};

VANTORIX_TEST(RunScriptOnDesktop)
#include "tst_RunScriptOnDesktop.moc"

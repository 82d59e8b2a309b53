// Spoken commands in the real program on a private desktop: the dictation key
// is held with XTest while the words play into the virtual microphone, with
// no text field in front.
// - "open calculator": the transcript goes to the classification stand-in
//   (--local-router), which answers open_app, and the desktop entry
//   "Calculator" of the private data folder is launched: its program writes a
//   marker and shows its window. Nothing of voice commands is "not
//   available" in the log.
// - "search google for cheap flights": a web task goes to the browser-automation server of the
//   private home (a Python stand-in that a fake runner starts), which gets
//   the goal with its token; quitting the program ends the server.

#include "DesktopSession.h"

#include "devservice/tallyform/TallyformStandIn.h"

#include "support/TestRunner.h"

#include "Vantorix/hotkeys/x11/XTestKeyboard.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

namespace {

constexpr int kOpenStepMs = 30000;

bool writeExecutable(const QString &path, const QByteArray &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(text);
    f.close();
    return f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Says the phrase while the dictation key is held, once the microphone runs.
bool speak(desktop::App &app, const QString &phrase, const QTemporaryDir &dir)
{
    const QString voice = dir.filePath(QStringLiteral("voice.wav"));
    const QString sample = dir.filePath(QStringLiteral("take.wav"));
    if (!desktop::runToEnd(QStringLiteral("flite"), {"-voice", "kal16", "-t", phrase, "-o", voice}, kOpenStepMs,
                           kOpenStepMs)
        || !desktop::runToEnd(QStringLiteral("sox"),
                              {"-R", voice, "-r", "48000", "-c", "1", "-b", "16", sample, "pad", "0.3", "0.8"},
                              kOpenStepMs, kOpenStepMs))
        return false;
    xtest::Keyboard keys;
    if (!keys.isValid())
        return false;
    keys.press(XK_Control_R);
    const bool listening = app.waitForLog(QStringLiteral("tap callback #1:"), kOpenStepMs);
    const bool played = listening
        && desktop::runToEnd(QStringLiteral("paplay"), {"-d", "spk", sample}, kOpenStepMs, kOpenStepMs);
    keys.release(XK_Control_R);
    return played;
}

QList<QByteArray> linesOf(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = f.readAll().split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

} // namespace

class OpenAppByVoiceOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void spokenOpenLaunchesTheDesktopEntry()
    {
        if (!desktop::haveDesktop() || qEnvironmentVariable("VANTORIX_DESKTOP_MIC") != QLatin1String("1"))
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a virtual microphone)");
        if (QStandardPaths::findExecutable(QStringLiteral("xmessage")).isEmpty())
            QSKIP("needs xmessage (x11-utils) as the calculator's window");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        // The desktop entry, in the private data folder of this run.
        const QString marker = dir.filePath(QStringLiteral("calculator-opened"));
        const QString program = dir.filePath(QStringLiteral("calculator.sh"));
        QVERIFY(writeExecutable(program,
                                "#!/bin/sh\necho opened >> '" + QFile::encodeName(marker)
                                    + "'\nexec xmessage -title Calculator -center 'Calculator 0'\n"));
        const QString applications = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/applications");
        QVERIFY(QDir().mkpath(applications));
        QVERIFY(writeExecutable(applications + QStringLiteral("/vantorix-test-calculator.desktop"),
                                "[Desktop Entry]\nType=Application\nName=Calculator\nExec=" + QFile::encodeName(program)
                                    + "\nTerminal=false\n"));

        // The server's loopback port is a fixed one, so the suites that run side by side on one
        // machine (two CI runs) take turns here: the lock is held until this run's server has ended.
        QLockFile portTurn(QStringLiteral("/tmp/vantorix-tests-browser-server-port-%1.lock").arg(::getuid()));
        portTurn.setStaleLockTime(0);
        QVERIFY2(portTurn.tryLock(3 * kOpenStepMs),
                 "another run's test of the browser-automation server still held its port after 90 s");

        desktop::App app;
        app.socket().transcriber = devservice::TranscriptionSocketServer::Transcriber::Recognize;
        devservice::TallyformStandIn *router = devservice::TallyformStandIn::install(app.service());
        QVERIFY(router);
        // The classification key comes from the environment.
        qputenv("TALLYFORM_API_KEY", router->validKeys.first().toUtf8());
        QVERIFY(app.start({QStringLiteral("--local-router"), router->origin().toString()}));
        qunsetenv("TALLYFORM_API_KEY");
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), kOpenStepMs),
                 qPrintable(app.log()));

        QVERIFY2(speak(app, QStringLiteral("open calculator"), dir), qPrintable(app.log()));

        const bool opened = QTest::qWaitFor([&] { return QFile::exists(marker); }, kOpenStepMs);
        // On a failure: what the classifier was asked, and the program's log.
        QStringList asked;
        for (const auto &post : router->posts())
            asked << QString::fromUtf8(post.body.left(300));
        QVERIFY2(opened, qPrintable(asked.join('\n') + '\n' + app.log()));
        QVERIFY2(QTest::qWaitFor([] { return !desktop::visibleWindowsNamed(QStringLiteral("Calculator")).isEmpty(); },
                                 kOpenStepMs),
                 qPrintable(desktop::describeActiveWindow()));
        QVERIFY(!router->posts().isEmpty());
        // Nothing typed: the take was a command, routed once and opened once.
        // It went on the socket, or over HTTP when the socket was not ready for
        // it, or both when the socket's answer was late and the second attempt
        // went over HTTP (a busy machine); either way one transcript counts.
        const qsizetype onSocket = app.socket().takes().size();
        const qsizetype overHttp =
            app.service().state().requestsTo(QStringLiteral("POST"), QStringLiteral("/vantorix/transcribe")).size();
        QVERIFY2(onSocket + overHttp >= 1 && onSocket <= 1 && overHttp <= 1,
                 qPrintable(QStringLiteral("socket %1, HTTP %2").arg(onSocket).arg(overHttp)));
        QCOMPARE(app.log().count(QStringLiteral("[TranscriptRouter] onTranscriptionComplete called")), qsizetype(1));
        QCOMPARE(linesOf(marker).size(), qsizetype(1));
        QVERIFY(!app.log().contains(QStringLiteral("[DictationPasteController] method=")));

        // Every step of voice commands is in the program.
        static const QRegularExpression missing(
            QStringLiteral("(browser bridge|intent rout\\w*|web pages|menu actions|agent): not available"));
        const QRegularExpressionMatch found = missing.match(app.log());
        QVERIFY2(!found.hasMatch(), qPrintable(found.captured(0)));
        app.stop();
        for (const QString &window : desktop::visibleWindowsNamed(QStringLiteral("Calculator")))
            desktop::run(QStringLiteral("xdotool"), {"windowkill", window});
    }

    void spokenWebTaskGoesToTheBrowserBridge()
    {
        if (!desktop::haveDesktop() || qEnvironmentVariable("VANTORIX_DESKTOP_MIC") != QLatin1String("1"))
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a virtual microphone)");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The automation project and the runner in the private home of this run.
        const QString home = QDir::homePath();
        QVERIFY2(home.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")) && !home.isEmpty(),
                 "the home folder must be the private desktop's");
        const QString project = home + QStringLiteral("/Projects/Orvel-BrowserUse");
        QVERIFY(QDir().mkpath(project + QStringLiteral("/orvel_ultrafast")));
        QVERIFY(QDir().mkpath(home + QStringLiteral("/.local/bin")));
        QVERIFY(QFile::copy(QStringLiteral(VANTORIX_BRIDGE_SERVER),
                            project + QStringLiteral("/orvel_ultrafast/voice_server.py")));
        QFile runner(QStringLiteral(VANTORIX_BRIDGE_RUNNER));
        QVERIFY(runner.open(QIODevice::ReadOnly));
        QVERIFY(writeExecutable(home + QStringLiteral("/.local/bin/uv"), runner.readAll()));
        QFile answer(project + QStringLiteral("/answer.json"));
        QVERIFY(answer.open(QIODevice::WriteOnly));
        answer.write(R"({"status":"done","title":"GitHub","steps":[{"action":"open"},{"action":"wait"}]})");
        answer.close();

        desktop::App app;
        app.socket().transcriber = devservice::TranscriptionSocketServer::Transcriber::Recognize;
        devservice::TallyformStandIn *router = devservice::TallyformStandIn::install(app.service());
        QVERIFY(router);
        qputenv("TALLYFORM_API_KEY", router->validKeys.first().toUtf8());
        QVERIFY(app.start({QStringLiteral("--local-router"), router->origin().toString()}));
        qunsetenv("TALLYFORM_API_KEY");
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), kOpenStepMs),
                 qPrintable(app.log()));

        QVERIFY2(speak(app, QStringLiteral("search google for cheap flights"), dir), qPrintable(app.log()));
        const QString requests = project + QStringLiteral("/requests.log");
        const bool ran = QTest::qWaitFor(
            [&] {
                for (const QByteArray &line : linesOf(requests))
                    if (line.contains("\"/run\""))
                        return true;
                return false;
            },
            kOpenStepMs);
        QVERIFY2(ran, qPrintable(app.log()));
        const QList<QByteArray> starts = linesOf(project + QStringLiteral("/starts.log"));
        QCOMPARE(starts.size(), 1);
        const QJsonObject start = QJsonDocument::fromJson(starts.first()).object();
        for (const QByteArray &line : linesOf(requests)) {
            const QJsonObject r = QJsonDocument::fromJson(line).object();
            QCOMPARE(r.value("token").toString(), start.value("token").toString());
            if (r.value("path").toString() == QStringLiteral("/run"))
                QVERIFY2(r.value("body").toObject().value("goal").toString().contains(QStringLiteral("google"),
                                                                                      Qt::CaseInsensitive),
                         line.constData());
        }
        QVERIFY2(app.waitForLog(QString::fromUtf8("[RoutingDispatcher] browser → Done in 2 steps · GitHub (ok)"),
                                kOpenStepMs),
                 qPrintable(app.log()));

        // Quitting ends the server with its runner.
        const qint64 server = start.value("pid").toInteger();
        app.stop();
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(server), 0) != 0, kOpenStepMs);
    }
};

VANTORIX_TEST(OpenAppByVoiceOnDesktop)
#include "tst_OpenAppByVoiceOnDesktop.moc"

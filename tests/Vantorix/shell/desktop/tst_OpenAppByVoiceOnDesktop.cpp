// "open calculator" said into the real program on a private desktop: the
// dictation key is held with XTest while the words play into the virtual
// microphone, with no text field in front. The transcript goes to the
// classification stand-in (--local-router), which answers open_app, and the
// desktop entry "Calculator" of the private data folder is launched: its
// program writes a marker and shows its window. Nothing of voice commands is
// "not available" in the log.

#include "DesktopSession.h"

#include "devservice/tallyform/TallyformStandIn.h"

#include "support/TestRunner.h"

#include "Vantorix/hotkeys/x11/XTestKeyboard.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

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
        const QString voice = dir.filePath(QStringLiteral("voice.wav"));
        const QString sample = dir.filePath(QStringLiteral("take.wav"));
        QVERIFY(desktop::runToEnd(QStringLiteral("flite"), {"-voice", "kal16", "-t", "open calculator", "-o", voice},
                                  kOpenStepMs, kOpenStepMs));
        QVERIFY(desktop::runToEnd(QStringLiteral("sox"),
                                  {"-R", voice, "-r", "48000", "-c", "1", "-b", "16", sample, "pad", "0.3", "0.8"},
                                  kOpenStepMs, kOpenStepMs));

        // The desktop entry, in the private data folder of this run.
        const QString marker = dir.filePath(QStringLiteral("calculator-opened"));
        const QString program = dir.filePath(QStringLiteral("calculator.sh"));
        QVERIFY(writeExecutable(program, "#!/bin/sh\necho opened > '" + QFile::encodeName(marker)
                                             + "'\nexec xmessage -title Calculator -center 'Calculator 0'\n"));
        const QString applications =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications");
        QVERIFY(QDir().mkpath(applications));
        QVERIFY(writeExecutable(applications + QStringLiteral("/vantorix-test-calculator.desktop"),
                                "[Desktop Entry]\nType=Application\nName=Calculator\nExec=" + QFile::encodeName(program)
                                    + "\nTerminal=false\n"));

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

        xtest::Keyboard keys;
        QVERIFY(keys.isValid());
        keys.press(XK_Control_R);
        QVERIFY2(app.waitForLog(QStringLiteral("tap callback #1:"), kOpenStepMs), qPrintable(app.log()));
        QVERIFY(desktop::runToEnd(QStringLiteral("paplay"), {"-d", "spk", sample}, kOpenStepMs, kOpenStepMs));
        keys.release(XK_Control_R);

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
        // Nothing typed: the take was a command.
        QCOMPARE(app.socket().takes().size(), 1);

        // Every step of voice commands is in the program.
        static const QRegularExpression missing(
            QStringLiteral("(browser bridge|intent rout\\w*|web pages|menu actions|agent): not available"));
        const QRegularExpressionMatch found = missing.match(app.log());
        QVERIFY2(!found.hasMatch(), qPrintable(found.captured(0)));
        app.stop();
        for (const QString &window : desktop::visibleWindowsNamed(QStringLiteral("Calculator")))
            desktop::run(QStringLiteral("xdotool"), {"windowkill", window});
    }
};

VANTORIX_TEST(OpenAppByVoiceOnDesktop)
#include "tst_OpenAppByVoiceOnDesktop.moc"

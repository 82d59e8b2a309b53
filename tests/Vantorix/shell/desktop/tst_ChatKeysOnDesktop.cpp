// Voice chat in the real program on a private desktop: the chat keys are held
// with XTest while a spoken question plays into the virtual microphone; the
// socket stays silent, so the take goes to the service over HTTP as a chat
// message, and the service's scripted answer lands in the focused field of
// another application.

#include "DesktopSession.h"

#include "devservice/DevServiceState.h"

#include "support/FieldHelperProcess.h"
#include "support/TestRunner.h"

// Keys through XTest as a keyboard sends them.
#include "Vantorix/hotkeys/x11/XTestKeyboard.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kChatStepMs = 30000;

bool runChatToolToEnd(const QString &program, const QStringList &arguments)
{
    return desktop::runToEnd(program, arguments, kChatStepMs, kChatStepMs);
}

} // namespace

class ChatKeysOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void heldChatKeysTypeTheAnswer()
    {
        if (!desktop::haveDesktop() || qEnvironmentVariable("VANTORIX_DESKTOP_MIC") != QLatin1String("1"))
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, trayer, xdotool, a virtual microphone)");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString voice = dir.filePath(QStringLiteral("voice.wav"));
        const QString sample = dir.filePath(QStringLiteral("question.wav"));
        QVERIFY(runChatToolToEnd(QStringLiteral("flite"),
                                 {"-voice", "kal16", "-t", "what is on my calendar today", "-o", voice}));
        QVERIFY(runChatToolToEnd(QStringLiteral("sox"),
                                 {"-R", voice, "-r", "48000", "-c", "1", "-b", "16", sample, "pad", "0.3", "0.8"}));

        desktop::App app;
        app.socket().transcriber = devservice::TranscriptionSocketServer::Transcriber::Recognize;
        // The socket hears the take but never answers: the take goes over HTTP.
        app.socket().silentAfterStop = true;
        devservice::ChatScript script;
        script.reply = QStringLiteral("You have two meetings today.");
        app.service().state().scriptChat(script);
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), kChatStepMs),
                 qPrintable(app.log()));

        testsupport::FieldHelperProcess field;
        QVERIFY(field.start(QStringLiteral("vantorix-chat-field")));
        QCOMPARE(field.command("focus line"), QByteArray("ok"));
        QCOMPARE(field.command("activate"), QByteArray("ok"));
        const bool fieldInFront = QTest::qWaitFor(
            [&] {
                return desktop::run(QStringLiteral("xdotool"), {"getactivewindow", "getwindowpid"}).toLongLong()
                    == field.pid();
            },
            kChatStepMs);
        if (!fieldInFront)
            QFAIL(qPrintable(QStringLiteral("the field's window is not in front: %1\n%2")
                                 .arg(desktop::describeActiveWindow(), app.log())));

        xtest::Keyboard keys;
        QVERIFY(keys.isValid());
        keys.press(XK_Shift_L);
        keys.press(XK_Control_R);
        QVERIFY2(app.waitForLog(QStringLiteral("[TakeLifecycle] start app=vantorix-chat-field "), kChatStepMs),
                 qPrintable(app.log()));
        QVERIFY2(app.waitForLog(QStringLiteral("tap callback #1:"), kChatStepMs), qPrintable(app.log()));
        QVERIFY(runChatToolToEnd(QStringLiteral("paplay"), {"-d", "spk", sample}));
        keys.release(XK_Control_R);
        keys.release(XK_Shift_L);

        QString landed;
        QVERIFY2(QTest::qWaitFor([&] { return !(landed = field.value("line")).isEmpty(); }, 60000),
                 qPrintable(app.log()));
        QCOMPARE(landed, QStringLiteral("You have two meetings today."));
        const auto uploads = app.service().state().requestsTo("POST", "/vantorix/transcribe");
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(uploads.first().formFields.value("chat_mode"), QStringLiteral("true"));
        QVERIFY(!app.log().contains(QStringLiteral("Voice chat is not available")));
        app.stop();
    }
};

VANTORIX_TEST(ChatKeysOnDesktop)
#include "tst_ChatKeysOnDesktop.moc"

// Push-to-talk in the real program on a private desktop (Xvfb, openbox,
// trayer, the accessibility bus, a virtual microphone): the dictation key is
// held with XTest while a spoken sentence plays into the microphone; on its
// release the recognised words land in the focused field of another
// application. Each step waits for what the next one needs (the field's window
// in front, the microphone's first buffer, the landed text), never for a time.

#include "DesktopSession.h"

#include "support/FieldHelperProcess.h"
#include "support/TestRunner.h"
#include "support/WordEdits.h"

// Keys through XTest as a keyboard sends them: xdotool presses Left Ctrl
// before Right Ctrl (it adds the modifier a modifier key belongs to).
#include "Vantorix/hotkeys/x11/XTestKeyboard.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using testsupport::wordEdits;
using testsupport::wordsOf;

// How long one step may take to come about: every wait is for the step's own
// sign, and a loaded machine stretches it.
constexpr int kStepMs = 30000;

bool runToEnd(const QString &program, const QStringList &arguments, int timeoutMs = kStepMs)
{
    return desktop::runToEnd(program, arguments, timeoutMs, kStepMs);
}

// What the stand-in saw of the take, for a failure's message: the socket's
// take (stopped, answered, cancelled) and each upload with its answer's status
// (0: none yet).
QString standInView(desktop::App &app)
{
    QStringList lines;
    for (const devservice::SocketTake &take : app.socket().takes())
        lines << QStringLiteral("socket take: stopped %1, answered %2 (%3), cancelled %4")
                     .arg(take.stop.isEmpty() ? "no" : "yes", take.answered ? "yes" : "no", take.answer,
                          take.cancel.isEmpty() ? "no" : "yes");
    for (const devservice::RecordedRequest &upload :
         app.service().state().requestsTo(QStringLiteral("POST"), QStringLiteral("/vantorix/transcribe")))
        lines << QStringLiteral("upload at %1: status %2")
                     .arg(upload.at.toLocalTime().toString(QStringLiteral("hh:mm:ss.zzz")))
                     .arg(upload.status);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class PushToTalkOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void heldKeyDictatesIntoAnotherApplication()
    {
        if (!desktop::haveDesktop() || qEnvironmentVariable("VANTORIX_DESKTOP_MIC") != QLatin1String("1"))
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, trayer, xdotool, a virtual microphone)");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString sentence = QStringLiteral("please buy milk and bread on the way home");
        const QString voice = dir.filePath(QStringLiteral("voice.wav"));
        const QString sample = dir.filePath(QStringLiteral("take.wav"));
        QVERIFY(runToEnd(QStringLiteral("flite"), {"-voice", "kal16", "-t", sentence, "-o", voice}));
        QVERIFY(runToEnd(QStringLiteral("sox"),
                         {"-R", voice, "-r", "48000", "-c", "1", "-b", "16", sample, "pad", "0.3", "0.8"}));

        desktop::App app;
        app.socket().transcriber = devservice::TranscriptionSocketServer::Transcriber::Recognize;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), kStepMs),
                 qPrintable(app.log()));

        testsupport::FieldHelperProcess field;
        QVERIFY(field.start(QStringLiteral("vantorix-ptt-field")));
        QCOMPARE(field.command("focus line"), QByteArray("ok"));
        QCOMPARE(field.command("activate"), QByteArray("ok"));
        // The take reads the application in front when it starts: the field's.
        const bool fieldInFront = QTest::qWaitFor(
            [&] {
                return desktop::run(QStringLiteral("xdotool"), {"getactivewindow", "getwindowpid"}).toLongLong()
                    == field.pid();
            },
            kStepMs);
        // On a failure: what is in front instead, and what the program did meanwhile.
        if (!fieldInFront)
            QFAIL(qPrintable(QStringLiteral("the field's window (process %1) is not in front: %2\n%3")
                                 .arg(field.pid())
                                 .arg(desktop::describeActiveWindow(), app.log())));

        xtest::Keyboard keys;
        QVERIFY(keys.isValid());
        keys.press(XK_Control_R);
        QVERIFY2(app.waitForLog(QStringLiteral("[TakeLifecycle] start app=vantorix-ptt-field "), kStepMs),
                 qPrintable(app.log()));
        // The sentence plays once the microphone delivers its first buffer.
        QVERIFY2(app.waitForLog(QStringLiteral("tap callback #1:"), kStepMs), qPrintable(app.log()));
        QVERIFY(runToEnd(QStringLiteral("paplay"), {"-d", "spk", sample}));
        // The launch read no font; the first take reads them while the user
        // speaks, so its text at the release finds them read.
        bool readable = false;
        const QStringList fonts = desktop::fontFilesMappedBy(app.pid(), &readable);
        if (readable)
            QVERIFY2(!fonts.isEmpty(), "no font read while the key is held");
        keys.release(XK_Control_R);

        QString landed;
        QVERIFY2(QTest::qWaitFor([&] { return !(landed = field.value("line")).isEmpty(); }, 30000),
                 qPrintable(app.log() + QLatin1Char('\n') + standInView(app)));
        qInfo().noquote() << "landed:" << landed;
        // The recogniser may miss a word of nine.
        QVERIFY2(wordEdits(wordsOf(landed), wordsOf(sentence)) <= 1, qPrintable(landed));
        QCOMPARE(app.socket().takes().size(), 1); // one take, over the socket
        app.stop();
    }

    // The dictation key held from the program's start through its launch:
    // its press reached nobody, yet the take starts once the program listens
    // and the key's release ends it.
    void keyHeldThroughTheLaunchEndsItsTake()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer)");
        xtest::Keyboard keys;
        QVERIFY(keys.isValid());
        desktop::App app;
        QVERIFY(app.start());
        keys.press(XK_Control_R);
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), kStepMs),
                 qPrintable(app.log()));
        QVERIFY2(app.waitForLog(QStringLiteral("[HotkeyManager] Started dictation recording"), kStepMs),
                 qPrintable(app.log()));
        keys.release(XK_Control_R);
        QVERIFY2(app.waitForLog(QStringLiteral("[HotkeyManager] Hotkey released - stopping recording"), kStepMs),
                 qPrintable(app.log()));
        QVERIFY2(app.waitForLog(QStringLiteral("[TakeControl] stopRecordingAndTranscribe called"), kStepMs),
                 qPrintable(app.log()));
        app.stop();
    }
};

VANTORIX_TEST(PushToTalkOnDesktop)
#include "tst_PushToTalkOnDesktop.moc"

// A dictation shortcut chosen in the running program's settings on a private
// desktop: Shortcuts → "Dictation keys" → Ctrl+Alt+D, typed through XTest,
// reaches the editor (the click that opened it leaves the keyboard to the
// program, not to a window move of the window manager) and the hot-key
// manager takes the stored combination up; holding Ctrl+Alt+D while a spoken sentence plays into the virtual
// microphone puts the words into another application's field, and the key
// it replaced (Right Ctrl) starts nothing any more.

#include "DesktopSession.h"

#include "support/FieldHelperProcess.h"
#include "support/TestRunner.h"
#include "support/WordEdits.h"

#include "platform/desktop/linux/LinuxAccessibility.h"

// Keys through XTest as a keyboard sends them.
#include "Vantorix/hotkeys/x11/XTestKeyboard.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kShortcutStepMs = 30000;

void typeKeys(xtest::Keyboard &keys, std::initializer_list<KeySym> held)
{
    for (KeySym key : held) {
        keys.press(key);
        QTest::qWait(40);
    }
    for (auto it = std::rbegin(held); it != std::rend(held); ++it)
        keys.release(*it);
}

} // namespace

class ShortcutChangeOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chosenKeysDictateAndTheOldOnesDoNot()
    {
        if (!desktop::haveDesktop() || qEnvironmentVariable("VANTORIX_DESKTOP_MIC") != QLatin1String("1"))
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, trayer, xdotool, a virtual microphone)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        QTemporaryDir dir;
        const QString sentence = QStringLiteral("please buy milk and bread on the way home");
        const QString voice = dir.filePath(QStringLiteral("voice.wav"));
        const QString sample = dir.filePath(QStringLiteral("take.wav"));
        QVERIFY(desktop::runToEnd(QStringLiteral("flite"), {"-voice", "kal16", "-t", sentence, "-o", voice},
                                  kShortcutStepMs, kShortcutStepMs));
        QVERIFY(desktop::runToEnd(QStringLiteral("sox"),
                                  {"-R", voice, "-r", "48000", "-c", "1", "-b", "16", sample, "pad", "0.3", "0.8"},
                                  kShortcutStepMs, kShortcutStepMs));

        desktop::App app;
        app.socket().transcriber = devservice::TranscriptionSocketServer::Transcriber::Recognize;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), kShortcutStepMs),
                 qPrintable(app.log()));
        QVERIFY2(desktop::openSettingsFromTheTray(app), qPrintable(app.log()));
        const std::optional<QRect> dictationKeys = desktop::controlNamed(accessibility, app.pid(),
                                                                         QStringLiteral("Dictation keys"));
        QVERIFY(dictationKeys);
        desktop::click(dictationKeys->center());
        QVERIFY(desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Cancel"))); // the editor is open
        xtest::Keyboard keys;
        QVERIFY(keys.isValid());
        // The click on the keys leaves the keyboard to the program: the
        // editor records the combination and the manager takes it up.
        typeKeys(keys, {XK_Control_L, XK_Alt_L, XK_d});
        QVERIFY2(app.waitForLog(QStringLiteral("[HotkeyManager] Registered dictation hotkey: Ctrl+Alt+D"), 5000),
                 qPrintable(app.log().right(1500)));

        testsupport::FieldHelperProcess field;
        QVERIFY(field.start(QStringLiteral("vantorix-shortcut-field")));
        QCOMPARE(field.command("focus line"), QByteArray("ok"));
        QCOMPARE(field.command("activate"), QByteArray("ok"));
        QVERIFY2(
            QTest::qWaitFor(
                [&] {
                    return desktop::run(QStringLiteral("xdotool"), {"getactivewindow", "getwindowpid"}).toLongLong()
                        == field.pid();
                },
                kShortcutStepMs),
            qPrintable(desktop::describeActiveWindow()));

        // The replaced key first: no take.
        keys.press(XK_Control_R);
        QTest::qWait(800);
        keys.release(XK_Control_R);
        QTest::qWait(500);
        QVERIFY2(!app.log().contains(QStringLiteral("[TakeLifecycle] start")), qPrintable(app.log().right(1500)));

        keys.press(XK_Control_L);
        keys.press(XK_Alt_L);
        keys.press(XK_d);
        QVERIFY2(app.waitForLog(QStringLiteral("[TakeLifecycle] start app=vantorix-shortcut-field "), kShortcutStepMs),
                 qPrintable(app.log().right(1500)));
        QVERIFY2(app.waitForLog(QStringLiteral("tap callback #1:"), kShortcutStepMs), qPrintable(app.log()));
        QVERIFY(desktop::runToEnd(QStringLiteral("paplay"), {"-d", "spk", sample}, kShortcutStepMs, kShortcutStepMs));
        keys.release(XK_d);
        keys.release(XK_Alt_L);
        keys.release(XK_Control_L);

        QString landed;
        QVERIFY2(QTest::qWaitFor([&] { return !(landed = field.value("line")).isEmpty(); }, 30000),
                 qPrintable(app.log()));
        // The recogniser may miss a word of nine.
        QVERIFY2(testsupport::wordEdits(testsupport::wordsOf(landed), testsupport::wordsOf(sentence)) <= 1,
                 qPrintable(landed));
        app.stop();
    }
};

VANTORIX_TEST(ShortcutChangeOnDesktop)
#include "tst_ShortcutChangeOnDesktop.moc"

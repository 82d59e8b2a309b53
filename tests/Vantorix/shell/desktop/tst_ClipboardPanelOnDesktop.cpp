// The clipboard history panel as a user has it, in the real program on a
// private desktop: another application copies two lines, Super+Shift+V shows
// the panel while that application's window stays the active one, typing
// filters the rows, and Return pastes the entry into its field.

#include "DesktopSession.h"

#include "Holdwell/store/core/HoldwellConfig.h"
#include "clipboard/core/ClipboardSettings.h"

#include "platform/Platform.h"
#include "platform/UserDefaults.h"

#include "support/FieldHelperProcess.h"
#include "support/TestRunner.h"

// Keys through XTest as a keyboard sends them.
#include "Vantorix/hotkeys/x11/XTestKeyboard.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

constexpr int kPanelStepMs = 20000;

// How many rows of the shared history hold that text (the sibling's view).
QString historyRows(const QString &text)
{
    QProcess peer;
    peer.start(
        QStringLiteral("python3"),
        {QStringLiteral(HOLDWELL_PEER_SCRIPT), HoldwellConfig::historyDirectory(), QStringLiteral("find"), text});
    if (!peer.waitForFinished(30000) || peer.exitCode() != 0)
        return QStringLiteral("failed");
    return QString::fromUtf8(peer.readAllStandardOutput()).trimmed();
}

qint64 activeWindowPid()
{
    return desktop::run(QStringLiteral("xdotool"), {"getactivewindow", "getwindowpid"}).toLongLong();
}

} // namespace

class ClipboardPanelOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pickedEntryLandsInTheFieldInFront()
    {
        if (!desktop::haveDesktop() || QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("needs a private desktop and python3; scripts/with-desktop runs this");
        platform::installLinuxServices(); // the settings file the program reads
        UserDefaults &d = UserDefaults::standard();
        settings::write(d, clipboardsettings::kHistoryEnabled, true);
        settings::write(d, clipboardsettings::kClearHistoryOnQuit, true);
        d.synchronize();
        HoldwellConfig::reset();

        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("[AppDelegate] Launch: clipboard monitor"), kPanelStepMs),
                 qPrintable(app.log()));
        QVERIFY2(app.waitForLog(QStringLiteral("HotkeyHandler: Started listening"), kPanelStepMs),
                 qPrintable(app.log()));

        testsupport::FieldHelperProcess field;
        QVERIFY(field.start(QStringLiteral("vantorix-clipboard-field")));
        QCOMPARE(field.command("focus line"), QByteArray("ok"));
        QCOMPARE(field.command("activate"), QByteArray("ok"));
        QVERIFY2(QTest::qWaitFor([&] { return activeWindowPid() == field.pid(); }, kPanelStepMs),
                 qPrintable(desktop::describeActiveWindow()));

        for (const char *text : {"alpha", "beta"}) {
            QCOMPARE(field.command(QByteArray("copy text ") + text), QByteArray("ok"));
            QVERIFY2(QTest::qWaitFor([&] { return historyRows(QString::fromLatin1(text)) == "1"; }, kPanelStepMs),
                     qPrintable(app.log()));
        }

        xtest::Keyboard keys;
        QVERIFY(keys.isValid());
        keys.press(XK_Super_L);
        keys.press(XK_Shift_L);
        keys.tap(XK_v);
        keys.release(XK_Shift_L);
        keys.release(XK_Super_L);
        QVERIFY2(app.waitForLog(QStringLiteral("[ClipboardFeatureCoordinator] history panel shown"), kPanelStepMs),
                 qPrintable(app.log()));
        QVERIFY(QTest::qWaitFor(
            [] { return !desktop::visibleWindowsNamed(QStringLiteral("Clipboard History")).isEmpty(); }, kPanelStepMs));
        // The panel takes the keys without taking the active window.
        QCOMPARE(activeWindowPid(), field.pid());

        for (unsigned long key : {XK_b, XK_e, XK_t})
            keys.tap(key);
        keys.tap(XK_Return);
        QString landed;
        QVERIFY2(QTest::qWaitFor([&] { return !(landed = field.value("line")).isEmpty(); }, kPanelStepMs),
                 qPrintable(app.log()));
        QCOMPARE(landed, QStringLiteral("beta"));
        QVERIFY(app.log().contains(QStringLiteral("[ClipboardFeatureCoordinator] pasted into ")));

        app.stop();
        settings::remove(d, clipboardsettings::kHistoryEnabled);
        settings::remove(d, clipboardsettings::kClearHistoryOnQuit);
        d.synchronize();
    }
};

VANTORIX_TEST(ClipboardPanelOnDesktop)
#include "tst_ClipboardPanelOnDesktop.moc"

// The real program's floating surfaces on a private desktop, each reached
// the way a user reaches it: the bar at rest and while the dictation key is
// held, the media shelf's tile once another application copies a picture,
// the clipboard panel from its key and the preview of the row the pointer
// rests on. Each is screenshotted as xwd -root reads the screen without a
// compositing manager, then with xcompmgr: neither may show a solid black
// block, and what shows without the manager must show with it (the bar once
// showed nothing at rest with one).

#include "DesktopSession.h"
#include "ScreenComparison.h"

#include "clipboard/core/ClipboardSettings.h"
#include "Holdwell/store/core/HoldwellConfig.h"
#include "platform/UserDefaults.h"

#include "support/FieldHelperProcess.h"
#include "support/TestRunner.h"

// Keys through XTest as a keyboard sends them.
#include "Vantorix/hotkeys/x11/XTestKeyboard.h"

#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include <optional>

#include <X11/keysym.h>

namespace {

constexpr int kPanelStepMs = 20000;
// Long enough for a preview (a short text shows whole in its row).
const QString kCopied = QStringLiteral("apples and pears for the weekend, bread and cheese for the picnic on sunday");

void historyOn(bool on)
{
    const std::unique_ptr<UserDefaults> settingsFile = desktop::programSettings();
    if (on)
        settings::write(*settingsFile, clipboardsettings::kHistoryEnabled, true);
    else
        settings::remove(*settingsFile, clipboardsettings::kHistoryEnabled);
    settingsFile->synchronize();
    HoldwellConfig::reset();
}

// A window of the program that was not there before; empty when none came.
QString newWindowAfter(desktop::App &app, const QStringList &before)
{
    QString found;
    (void)QTest::qWaitFor(
        [&] {
            for (const QString &w : desktop::visibleWindowsOf(app.pid()))
                if (!before.contains(w) && desktop::isViewable(w))
                    found = w;
            return !found.isEmpty();
        },
        kPanelStepMs);
    return found;
}

} // namespace

class PanelsOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachShowsWhatItDraws()
    {
        if (!desktop::haveDesktop() || QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xsetroot")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xwd")).isEmpty())
            QSKIP("needs scripts/with-desktop, xcompmgr, xsetroot and xwd");
        desktop::run(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("#2e8b57")});
        historyOn(true);
        const auto restore = qScopeGuard([] { historyOn(false); });
        screencompare::CompositedShots shots;
        desktop::App app;
        QVERIFY(app.start({QStringLiteral("--local-web"), app.service().webBaseUrl().toString()}));
        const auto stop = qScopeGuard([&] { app.stop(); });
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), kPanelStepMs),
                 qPrintable(app.log()));
        QVERIFY2(app.waitForLog(QStringLiteral("HotkeyHandler: Started listening"), kPanelStepMs),
                 qPrintable(app.log()));
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::visibleWindowsNamed(QStringLiteral("^Vantorix bar$")).isEmpty(),
                                 kPanelStepMs);
        QString stray = shots.check(QStringLiteral("the bar at rest"));
        QVERIFY2(stray.isEmpty(), qPrintable(stray));

        // While the dictation key is held.
        xtest::Keyboard keys;
        QVERIFY(keys.isValid());
        keys.press(XK_Control_R);
        const auto release = qScopeGuard([&] { keys.release(XK_Control_R); });
        QVERIFY2(app.waitForLog(QStringLiteral("[HotkeyManager] Started dictation recording"), kPanelStepMs),
                 qPrintable(app.log()));
        stray = shots.check(QStringLiteral("the bar while recording"));
        QVERIFY2(stray.isEmpty(), qPrintable(stray));
        keys.release(XK_Control_R);
        QVERIFY2(app.waitForLog(QStringLiteral("[HotkeyManager] Hotkey released - stopping recording"), kPanelStepMs),
                 qPrintable(app.log()));

        // The media shelf's tile: another application copies a picture.
        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.start());
        QCOMPARE(helper.command("activate"), QByteArray("ok"));
        QCOMPARE(helper.command("copy text " + QUrl::toPercentEncoding(kCopied)), QByteArray("ok"));
        // The text is kept before the picture takes its place on the clipboard.
        QVERIFY2(app.waitForLog(QStringLiteral("gave 1 items"), kPanelStepMs), qPrintable(app.log().right(2000)));
        QCOMPARE(helper.command("copy image 400 300"), QByteArray("ok"));
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::visibleWindowsNamed(QStringLiteral("^Recent media$")).isEmpty(),
                                 kPanelStepMs);
        stray = shots.check(QStringLiteral("the media shelf"));
        QVERIFY2(stray.isEmpty(), qPrintable(stray));

        // The clipboard panel, from its key.
        keys.press(XK_Super_L);
        keys.press(XK_Shift_L);
        keys.tap(XK_v);
        keys.release(XK_Shift_L);
        keys.release(XK_Super_L);
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::visibleWindowsNamed(QStringLiteral("Clipboard History")).isEmpty(),
                                 kPanelStepMs);
        stray = shots.check(QStringLiteral("the clipboard panel"));
        QVERIFY2(stray.isEmpty(), qPrintable(stray));

        // The preview of the copied text's row, with the pointer resting on it.
        const QString panel = desktop::visibleWindowsNamed(QStringLiteral("Clipboard History")).first();
        // Read from the screen until the rows are drawn (a busy machine paints
        // the panel's rows a while after its window shows).
        std::optional<QPoint> row;
        QString lines;
        (void)QTest::qWaitFor(
            [&] {
                const QList<std::pair<QString, QRect>> shown = desktop::linesShownIn(panel);
                lines = desktop::joined(shown);
                for (const auto &[line, where] : shown)
                    if (line.contains(QStringLiteral("pears"), Qt::CaseInsensitive))
                        row = where.center();
                return row.has_value();
            },
            kPanelStepMs);
        QVERIFY2(row, qPrintable(QStringLiteral("no row of the copied text in the panel, which reads: ") + lines));
        const QStringList before = desktop::visibleWindowsOf(app.pid());
        // The pointer comes onto the row as a hand moves it, in steps.
        for (int step = 4; step >= 0; --step) {
            desktop::run(
                QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(row->x() + 6 * step), QString::number(row->y())});
            QTest::qWait(30);
        }
        QVERIFY2(!newWindowAfter(app, before).isEmpty(), "no preview of the row the pointer rests on");
        stray = shots.check(QStringLiteral("the clipboard preview"));
        QVERIFY2(stray.isEmpty(), qPrintable(stray));
        keys.tap(XK_Escape);
    }
};

VANTORIX_TEST(PanelsOnDesktop)
#include "tst_PanelsOnDesktop.moc"

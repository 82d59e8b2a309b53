// The real program's floating surfaces on a private desktop, each reached
// the way a user reaches it: the bar at rest and while the dictation key is
// held, the clipboard panel from its key. Each is screenshotted as xwd -root
// reads the screen without a compositing manager, then with xcompmgr: neither
// may show a solid black block, and what shows without the manager must show
// with it (the bar once showed nothing at rest with one).

#include "DesktopSession.h"
#include "ScreenComparison.h"

#include "clipboard/core/ClipboardSettings.h"
#include "Holdwell/store/core/HoldwellConfig.h"
#include "platform/UserDefaults.h"

#include "support/TestRunner.h"

// Keys through XTest as a keyboard sends them.
#include "Vantorix/hotkeys/x11/XTestKeyboard.h"

#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <X11/keysym.h>

namespace {

constexpr int kPanelStepMs = 20000;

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
        keys.tap(XK_Escape);
    }
};

VANTORIX_TEST(PanelsOnDesktop)
#include "tst_PanelsOnDesktop.moc"

// What the whole screen shows of the real program on a private desktop,
// with and without a compositing manager: the root painted one colour, the
// program started as scripts/run starts it while xcompmgr runs, and for each
// of its surfaces (the bar at rest, the popover, the profile menu, the
// workspace switcher, the clipboard panel, the Ask AI panel, a toast) a
// screenshot of the whole screen with xcompmgr and one after it has ended
// (and the popover once the other way round). The composited screenshot is
// what the program draws: its transparent pixels show the root there. Without
// the compositing manager no pixel outside that may differ from the root (a
// window that shows pixels it did not draw shows them black). A first start
// on these screens (no notch) stores the Floating design, the one that shows;
// the bar is checked started with the compositing manager and without it,
// and with the manager gone after the start.

#include "DesktopSession.h"
#include "ScreenComparison.h"

#include "Holdwell/store/core/HoldwellConfig.h"
#include "clipboard/core/ClipboardSettings.h"
#include "floatingbar/FloatingBarSettings.h"
#include "settings/core/SettingsPagesSettings.h"

#include "platform/desktop/linux/LinuxAccessibility.h"
#include "platform/UserDefaults.h"

#include "support/TestRunner.h"

// Keys through XTest as a keyboard sends them.
#include "Vantorix/hotkeys/x11/XTestKeyboard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <vector>

#include <X11/Xlib.h>

namespace {
using screencompare::blackBlocks;
using screencompare::compositorRuns;
using screencompare::strayPixels;

constexpr int kStepMs = 20000;
// How long the program may take to give its windows their outlines once the
// compositing manager has gone (its note of the change, then a shape each).
constexpr int kReshapeMs = 5000;
const QString kFloatingStored = QStringLiteral("[FloatingBarWiring] bar design: Floating, the one these screens show");
// The root's colour: one no surface of the program draws.
const QColor kRootColour(0x2e, 0x8b, 0x57);

void paintRoot(const QColor &colour)
{
    desktop::run(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), colour.name()});
}

// The history switched on (and emptied at quit), the workspace switcher shown.
void prepareSettings(bool on)
{
    // The settings file the program reads.
    const std::unique_ptr<UserDefaults> settingsFile = desktop::programSettings();
    UserDefaults &d = *settingsFile;
    // The design is the program's to choose at this first start.
    settings::remove(d, floatingbarsettings::kPlacement);
    if (on) {
        settings::write(d, clipboardsettings::kHistoryEnabled, true);
        settings::write(d, clipboardsettings::kClearHistoryOnQuit, true);
        settings::write(d, settingspagessettings::kShowWorkspaceSwitcher, true);
    } else {
        settings::remove(d, clipboardsettings::kHistoryEnabled);
        settings::remove(d, clipboardsettings::kClearHistoryOnQuit);
        settings::remove(d, settingspagessettings::kShowWorkspaceSwitcher);
    }
    d.synchronize();
    HoldwellConfig::reset();
}

void pressWithSuperShift(xtest::Keyboard &keys, unsigned long key)
{
    keys.press(XK_Super_L);
    keys.press(XK_Shift_L);
    keys.tap(key);
    keys.release(XK_Shift_L);
    keys.release(XK_Super_L);
}

// A window of the program that was not there before.
QString newWindowOf(desktop::App &app, const QStringList &before, int timeoutMs = 10000)
{
    QString found;
    // No new window leaves found empty, which the caller checks.
    (void)QTest::qWaitFor(
        [&] {
            for (const QString &w : desktop::visibleWindowsOf(app.pid()))
                if (!before.contains(w) && desktop::isViewable(w))
                    found = w;
            return !found.isEmpty();
        },
        timeoutMs);
    return found;
}

} // namespace

#define VERIFY_DRAWN(surface, ...)                                                                                     \
    do {                                                                                                               \
        const QString stray = strayShown(surface __VA_OPT__(, ) __VA_ARGS__);                                          \
        QVERIFY2(stray.isEmpty(), qPrintable(stray));                                                                  \
    } while (false)

#define VERIFY_DRAWN_WITHOUT_COMPOSITOR(surface)                                                                       \
    do {                                                                                                               \
        const QString stray = strayShownWithoutCompositor(surface);                                                    \
        QVERIFY2(stray.isEmpty(), qPrintable(stray));                                                                  \
    } while (false)

class DrawnPixelsOnDesktop : public QObject {
    Q_OBJECT

    QProcess m_compositor;

    bool startCompositor()
    {
        m_compositor.start(QStringLiteral("xcompmgr"), {});
        if (!m_compositor.waitForStarted(5000) || !QTest::qWaitFor(compositorRuns, 5000))
            return false;
        QTest::qWait(800); // the screen composited, the program told
        return true;
    }
    void stopCompositor()
    {
        m_compositor.terminate();
        m_compositor.waitForFinished(5000);
        QVERIFY(QTest::qWaitFor([] { return !compositorRuns(); }, 5000));
        QTest::qWait(800); // drawn again without it, the program told
    }

    // What shows now, composited and then without the compositing manager
    // (which is started again afterwards when `thenComposited`); empty when
    // no pixel shows that was not drawn, else what showed (the pictures are
    // kept).
    QString strayShown(const QString &surface, bool thenComposited = true)
    {
        // Shown, its entrance eased in and the compositing manager's picture
        // of it painted: the screen no longer changes.
        const QImage composited = screencompare::settledShot();
        stopCompositor();
        const QImage plain = plainShotOnceShaped(composited);
        if (thenComposited && !startCompositor())
            return QStringLiteral("xcompmgr did not start again");
        if (plain.isNull() || composited.isNull())
            return QStringLiteral("no screenshot");
        return compare(surface, plain, composited);
    }
    // The screen without the compositing manager once the program has had
    // its time to shape its windows: the first screenshot that shows no
    // stray pixel, else the last one of kReshapeMs. (Between the manager's
    // end and the program's new outlines the X server shows the windows
    // unshaped; a slab that stays is what this finds.)
    static QImage plainShotOnceShaped(const QImage &composited)
    {
        QImage plain;
        QElapsedTimer waited;
        waited.start();
        do {
            plain = desktop::screenshot();
            if (!plain.isNull() && !composited.isNull() && strayPixels(plain, composited).first == 0
                && blackBlocks(plain).first == 0)
                break;
            QTest::qWait(100);
        } while (waited.elapsed() < kReshapeMs);
        return plain;
    }
    // The same for a surface shown without a compositing manager: plain
    // first, then composited.
    QString strayShownWithoutCompositor(const QString &surface)
    {
        const QImage plain = screencompare::settledShot();
        if (!startCompositor())
            return QStringLiteral("xcompmgr did not start");
        // Under load the compositing manager paints the windows it has just
        // redirected a while after it owns the screen.
        const QImage composited = screencompare::settledShot();
        if (plain.isNull() || composited.isNull())
            return QStringLiteral("no screenshot");
        return compare(surface, plain, composited);
    }
    static QString compare(const QString &surface, const QImage &plain, const QImage &composited)
    {
        return screencompare::compare(surface, plain, composited);
    }

private Q_SLOTS:
    void noPixelShowsThatWasNotDrawn()
    {
        if (!desktop::haveDesktop() || QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xsetroot")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xwd")).isEmpty())
            QSKIP("needs scripts/with-desktop, xcompmgr, xsetroot and xwd");
        paintRoot(kRootColour);
        prepareSettings(true);
        const auto restore = qScopeGuard([this] {
            prepareSettings(false);
            m_compositor.terminate();
            m_compositor.waitForFinished(5000);
        });
        // A desktop whose compositing manager runs when the program starts,
        // and goes and comes while it runs.
        QVERIFY(startCompositor());
        desktop::App app;
        QVERIFY(app.start({QStringLiteral("--local-web"), app.service().webBaseUrl().toString()}));
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), kStepMs),
                 qPrintable(app.log()));
        QVERIFY2(app.waitForLog(QStringLiteral("HotkeyHandler: Started listening"), kStepMs), qPrintable(app.log()));
        QVERIFY(!desktop::waitForTrayIcon().isEmpty());
        QVERIFY2(app.log().contains(kFloatingStored), qPrintable(app.log()));
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::visibleWindowsNamed(QStringLiteral("^Vantorix bar$")).isEmpty(), kStepMs);

        VERIFY_DRAWN(QStringLiteral("the bar at rest"));

        // The popover, then the desktop window from it.
        QStringList before = desktop::visibleWindowsOf(app.pid());
        desktop::click(desktop::trayIcon().center());
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::visibleWindowsNamed(QStringLiteral("Vantorix Panel")).isEmpty(), kStepMs);
        VERIFY_DRAWN(QStringLiteral("the popover"));
        const QString panel = desktop::visibleWindowsNamed(QStringLiteral("Vantorix Panel")).first();
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), panel});
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+o")});
        QStringList windows;
        QTRY_VERIFY_WITH_TIMEOUT(!(windows = desktop::visibleWindowsNamed(QStringLiteral("^Vantorix$"))).isEmpty(),
                                 kStepMs);
        const QString main = windows.first();
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), main});
        QTest::qWait(500);
        const QRect frame = desktop::windowGeometry(main);

        // The profile menu, from the account row at the sidebar's foot; after
        // Escape it opens again.
        const QPoint account(frame.left() + 60, frame.bottom() - 30);
        for (int opening = 0; opening < 2; ++opening) {
            before = desktop::visibleWindowsOf(app.pid());
            desktop::click(account);
            const QString menu = newWindowOf(app, before);
            QVERIFY2(!menu.isEmpty(), qPrintable(QStringLiteral("opening %1: no profile menu").arg(opening + 1)));
            VERIFY_DRAWN(QStringLiteral("the profile menu"));
            desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
            QTRY_VERIFY_WITH_TIMEOUT(!desktop::isViewable(menu), kStepMs);
        }

        // The workspace switcher, below the brand at the sidebar's top.
        LinuxAccessibility accessibility;
        QVERIFY(accessibility.waitForProbe(10000));
        const std::optional<QRect> picker = desktop::controlNamed(accessibility, app.pid(),
                                                                  QStringLiteral("Workspace"));
        QVERIFY2(picker, "no workspace picker");
        before = desktop::visibleWindowsOf(app.pid());
        desktop::click(picker->center());
        const QString switcher = newWindowOf(app, before);
        QVERIFY2(!switcher.isEmpty(), "no workspace switcher");
        VERIFY_DRAWN(QStringLiteral("the workspace switcher"));
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::isViewable(switcher), kStepMs);
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), main});

        // The clipboard panel and the Ask AI panel, from their keys.
        xtest::Keyboard keys;
        QVERIFY(keys.isValid());
        pressWithSuperShift(keys, XK_v);
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::visibleWindowsNamed(QStringLiteral("Clipboard History")).isEmpty(), kStepMs);
        VERIFY_DRAWN(QStringLiteral("the clipboard panel"));
        keys.tap(XK_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(desktop::visibleWindowsNamed(QStringLiteral("Clipboard History")).isEmpty(), kStepMs);
        pressWithSuperShift(keys, XK_c);
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::visibleWindowsNamed(QStringLiteral("Ask AI")).isEmpty(), kStepMs);
        VERIFY_DRAWN(QStringLiteral("the Ask AI panel"));
        keys.tap(XK_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(desktop::visibleWindowsNamed(QStringLiteral("Ask AI")).isEmpty(), kStepMs);

        // A toast: command mode asked for without its routing.
        before = desktop::visibleWindowsOf(app.pid());
        QString shown;
        QVERIFY2(desktop::pressTrayItem(app, QStringLiteral("Command Mode"), shown), qPrintable(shown));
        const QString toast = newWindowOf(app, before);
        QVERIFY2(!toast.isEmpty(), "no toast");
        VERIFY_DRAWN(QStringLiteral("a toast"));

        // At rest again once the toast has gone (it shows for 10 s, which
        // under load is not yet over when the popover opens); then the
        // popover opened without a compositing manager.
        QTRY_VERIFY2_WITH_TIMEOUT(!desktop::isViewable(toast), "the toast stayed", kStepMs);
        VERIFY_DRAWN(QStringLiteral("the bar at rest again"), false);
        desktop::click(desktop::trayIcon().center());
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::visibleWindowsNamed(QStringLiteral("Vantorix Panel")).isEmpty(), kStepMs);
        const QString stray = strayShownWithoutCompositor(QStringLiteral("the popover without a compositor"));
        QVERIFY2(stray.isEmpty(), qPrintable(stray));
        app.stop();
    }

    // The Floating bar of a program started on a desktop without a
    // compositing manager: plain, then once a manager has come, then once it
    // has gone again after the start.
    void floatingBarStartedWithoutCompositor()
    {
        if (!desktop::haveDesktop() || QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xsetroot")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xwd")).isEmpty())
            QSKIP("needs scripts/with-desktop, xcompmgr, xsetroot and xwd");
        paintRoot(kRootColour);
        prepareSettings(false);
        const auto restore = qScopeGuard([this] {
            prepareSettings(false);
            m_compositor.terminate();
            m_compositor.waitForFinished(5000);
        });
        QVERIFY(!compositorRuns());
        desktop::App app;
        QVERIFY(app.start({QStringLiteral("--local-web"), app.service().webBaseUrl().toString()}));
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), kStepMs),
                 qPrintable(app.log()));
        QVERIFY2(app.log().contains(kFloatingStored), qPrintable(app.log()));
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::visibleWindowsNamed(QStringLiteral("^Vantorix bar$")).isEmpty(), kStepMs);

        // Started plain, then composited: the composited screenshot shows
        // what it draws.
        VERIFY_DRAWN_WITHOUT_COMPOSITOR(QStringLiteral("the Floating bar started without a compositor"));
        // The manager goes after the start.
        VERIFY_DRAWN(QStringLiteral("the Floating bar once the compositor went"), false);
        app.stop();
    }
};

VANTORIX_TEST(DrawnPixelsOnDesktop)
#include "tst_DrawnPixelsOnDesktop.moc"

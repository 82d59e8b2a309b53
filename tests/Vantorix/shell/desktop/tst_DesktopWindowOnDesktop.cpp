// The desktop window of the running program on a desktop with panels (Xvfb,
// openbox, trayer holding a strut): opened from the tray's popover it lies
// inside the work area and clear of the tray; Ctrl+W unmaps it, and the tray
// opens it again at the same frame; Ctrl+, shows the Settings page. Its own
// buttons: Shift+green fills the work area and restores, green enters full
// screen and close from there unmaps it after the exit, yellow iconifies.

#include "DesktopSession.h"

#include "support/TestRunner.h"

#include <QTest>

namespace {

// The work area the window manager announces for the first desktop.
QRect workArea()
{
    const QString out = desktop::run(QStringLiteral("xprop"),
                                     {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
    const QString values = out.section(QLatin1Char('='), 1).trimmed();
    const QStringList n = values.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (n.size() < 4)
        return {};
    return QRect(n[0].trimmed().toInt(), n[1].trimmed().toInt(), n[2].trimmed().toInt(), n[3].trimmed().toInt());
}

QString windowState(const QString &window)
{
    return desktop::run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")});
}

QString shownDesktopWindow()
{
    const QStringList windows = desktop::visibleWindowsNamed(QStringLiteral("^Vantorix$"));
    return windows.isEmpty() ? QString() : windows.first();
}

} // namespace

class DesktopWindowOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openHideReopenAndSettings()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!")), qPrintable(app.log()));
        const QRect icon = desktop::waitForTrayIcon();
        QVERIFY(!icon.isEmpty());
        // The popover's "Open Vantorix" key.
        const auto openFromTray = [&icon] {
            desktop::click(icon.center());
            QStringList panels;
            if (!QTest::qWaitFor(
                    [&panels] {
                        panels = desktop::visibleWindowsNamed(QStringLiteral("Vantorix Panel"));
                        return !panels.isEmpty();
                    },
                    5000))
                return false;
            // The key goes to the popover once it has the keyboard.
            desktop::run(QStringLiteral("xdotool"),
                         {QStringLiteral("windowactivate"), QStringLiteral("--sync"), panels.first()});
            desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+o")});
            return QTest::qWaitFor([] { return !shownDesktopWindow().isEmpty(); }, 5000);
        };
        QVERIFY2(openFromTray(), qPrintable(desktop::describeActiveWindow()));
        const QString window = shownDesktopWindow();
        QVERIFY2(app.waitForLog(QStringLiteral("[DesktopWindow] Page: Home")), qPrintable(app.log()));
        const QRect frame = desktop::windowGeometry(window);
        const QRect work = workArea();
        QVERIFY2(!work.isEmpty(), "no _NET_WORKAREA");
        QVERIFY2(work.contains(frame),
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4 outside the work area %5,%6 %7x%8")
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())
                                .arg(work.x())
                                .arg(work.y())
                                .arg(work.width())
                                .arg(work.height())));
        QVERIFY(!frame.intersects(icon));

        // Ctrl+W hides the window; the tray brings back the same one, where it was.
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+w")});
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::isViewable(window), 5000);
        QVERIFY(openFromTray());
        QCOMPARE(shownDesktopWindow(), window);
        QCOMPARE(desktop::windowGeometry(window), frame);

        // Ctrl+, opens Settings.
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+comma")});
        QVERIFY2(app.waitForLog(QStringLiteral("[DesktopWindow] Page: Settings"), 5000), qPrintable(app.log()));

        // The buttons: 12 px circles 8 apart, 14 px from the top-left corner.
        const QPoint close = frame.topLeft() + QPoint(20, 20);
        const QPoint minimise = close + QPoint(20, 0);
        const QPoint green = close + QPoint(40, 0);
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("shift")});
        desktop::click(green);
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("shift")});
        QTRY_COMPARE_WITH_TIMEOUT(desktop::windowGeometry(window), work, 5000);
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("shift")});
        desktop::click(work.topLeft() + QPoint(60, 20));
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("shift")});
        QTRY_COMPARE_WITH_TIMEOUT(desktop::windowGeometry(window), frame, 5000);

        desktop::click(green);
        QTRY_VERIFY_WITH_TIMEOUT(windowState(window).contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN")), 5000);
        desktop::click(QPoint(20, 20)); // close, at the screen's corner now
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::isViewable(window), 5000);
        QVERIFY(openFromTray());
        QVERIFY(!windowState(window).contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN")));
        QTRY_COMPARE_WITH_TIMEOUT(desktop::windowGeometry(window), frame, 5000);

        desktop::click(minimise);
        QTRY_VERIFY_WITH_TIMEOUT(windowState(window).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")), 5000);
        app.stop();
    }
};

VANTORIX_TEST(DesktopWindowOnDesktop)
#include "tst_DesktopWindowOnDesktop.moc"

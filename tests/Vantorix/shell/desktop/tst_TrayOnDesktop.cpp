// The tray application on a desktop with a system tray (Xvfb, openbox,
// trayer): clicks on the icon open the popover and the status menu, a click
// in another application closes the popover (its monitor connects to the X
// server only while the popover is shown), a second start hands over and
// exits, and quitting cleans up once. At rest the program has read no font.

#include "DesktopSession.h"

#include "support/TestRunner.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

class TrayOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clicksOnTheIcon()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!")), qPrintable(app.log()));
        QVERIFY(app.log().contains(QStringLiteral("✅ Status item configured successfully")));
        const QRect icon = desktop::waitForTrayIcon();
        QVERIFY(!icon.isEmpty());
        // The meeting detector's first rest makes the connection it keeps for
        // the active window's changes; the connections are counted after it.
        QVERIFY2(app.waitForLog(QStringLiteral("[MeetingDetector] resting until a change is announced"), 30000),
                 qPrintable(app.log()));

        // Another application in front, off the accessibility bus: the program
        // watches the keys typed into it (a terminal or editor it cannot read
        // takes a take once the user types there), on a connection of its own.
        QProcess other;
        other.start(
            QStringLiteral("xmessage"),
            {QStringLiteral("-geometry"), QStringLiteral("300x120+100+500"), QStringLiteral("another application")});
        QVERIFY(other.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::visibleWindowsNamed(QStringLiteral("xmessage")).isEmpty(), 5000);
        const QRect otherWindow = desktop::windowGeometry(
            desktop::visibleWindowsNamed(QStringLiteral("xmessage")).first());
        desktop::click(otherWindow.center() - QPoint(0, 30));
        // The program's connections once it has followed that window to the front.
        int connections = desktop::xConnectionsOf(app.pid());
        QElapsedTimer steady;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const int now = desktop::xConnectionsOf(app.pid());
                if (now != connections || !steady.isValid()) {
                    connections = now;
                    steady.start();
                }
                return steady.elapsed() >= 1000;
            },
            10000));
        QVERIFY(connections >= 1);

        // Nothing reads the desktop's clicks until the popover opens: its
        // monitor is a connection of its own to the X server, made before the
        // popover shows and closed with it.
        // Left click: the popover.
        desktop::click(icon.center());
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::visibleWindowsNamed(QStringLiteral("Vantorix Panel")).isEmpty(), 5000);
        const QRect panel = desktop::windowGeometry(
            desktop::visibleWindowsNamed(QStringLiteral("Vantorix Panel")).first());
        QVERIFY2(panel.top() >= icon.bottom() - 2, "the popover hangs below the icon");
        QTRY_COMPARE_WITH_TIMEOUT(desktop::xConnectionsOf(app.pid()), connections + 1, 5000);

        // A click in another application closes it.
        desktop::click(otherWindow.center() - QPoint(0, 30));
        QTRY_VERIFY_WITH_TIMEOUT(desktop::visibleWindowsNamed(QStringLiteral("Vantorix Panel")).isEmpty(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(desktop::xConnectionsOf(app.pid()), connections, 5000);

        // Right click: the status menu, a fresh one at the icon.
        const QStringList before = desktop::visibleWindowsOf(app.pid());
        desktop::click(icon.center(), 3);
        QStringList menus;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                menus.clear();
                for (const QString &w : desktop::visibleWindowsOf(app.pid()))
                    if (!before.contains(w) && desktop::windowGeometry(w).height() > 200)
                        menus << w;
                return !menus.isEmpty();
            }(),
            5000);
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        // The menu holds the pointer until the program has read the Escape: a
        // click sent before its window is gone is the open menu's (a click
        // outside it, which only closes it), so the next click waits for that.
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::isViewable(menus.first()), 5000);
        // The next left click reaches the popover again (the menu was not left attached).
        desktop::click(icon.center());
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::visibleWindowsNamed(QStringLiteral("Vantorix Panel")).isEmpty(), 5000);
        other.kill();
        other.waitForFinished();

        // A second start hands over and exits at once.
        QProcess second;
        second.start(QStringLiteral(VANTORIX_APP_PATH),
                     {QStringLiteral("vantorix://connect?connect_token=t&email=x%40y.z")});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(app.process().state() == QProcess::Running);
        QVERIFY(!app.log().contains(QStringLiteral("connect_token"))); // the link's query is never logged

        app.stop();
        QVERIFY(app.log().contains(QStringLiteral("✅ Cleanup completed")));
        QCOMPARE(app.log().count(QStringLiteral("Application terminating - cleaning up...")), 1);
    }

    // A launch that draws no text reads no font: the bar at rest is its
    // handle, the tray an icon; the first surface with text (the popover)
    // reads them and shows its text.
    void noFontUntilATextShows()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("Launch: memory at rest")), qPrintable(app.log()));
        const QRect icon = desktop::waitForTrayIcon();
        QVERIFY(!icon.isEmpty());
        QTest::qWait(1000); // at rest
        bool readable = false;
        const QStringList atRest = desktop::fontFilesMappedBy(app.pid(), &readable);
        if (!readable)
            QSKIP("the program's memory map is not readable here (the process is not dumpable)");
        QVERIFY2(atRest.isEmpty(), qPrintable(atRest.join(QLatin1Char('\n'))));

        desktop::click(icon.center());
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::visibleWindowsNamed(QStringLiteral("Vantorix Panel")).isEmpty(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::fontFilesMappedBy(app.pid(), &readable).isEmpty(), 5000);
        app.stop();
    }
};

VANTORIX_TEST(TrayOnDesktop)
#include "tst_TrayOnDesktop.moc"

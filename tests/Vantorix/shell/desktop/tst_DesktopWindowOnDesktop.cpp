// The desktop window of the running program on a desktop with panels (Xvfb,
// openbox, trayer holding a strut): opened from the tray's popover it lies
// inside the work area and clear of the tray; Ctrl+W unmaps it, and the tray
// opens it again at the same frame; Ctrl+, shows the Settings page.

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
        QRect icon;
        QVERIFY(QTest::qWaitFor(
            [&] {
                icon = desktop::trayIcon();
                return icon.width() >= 20;
            },
            5000));
        // The popover's "Open Vantorix" key.
        const auto openFromTray = [&icon] {
            desktop::click(icon.center());
            if (!QTest::qWaitFor(
                    [] { return !desktop::visibleWindowsNamed(QStringLiteral("Vantorix Panel")).isEmpty(); }, 5000))
                return false;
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
        app.stop();
    }
};

VANTORIX_TEST(DesktopWindowOnDesktop)
#include "tst_DesktopWindowOnDesktop.moc"

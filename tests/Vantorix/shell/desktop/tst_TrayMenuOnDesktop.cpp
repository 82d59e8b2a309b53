// The tray menu's voice-command items in the real program on a private
// desktop, pressed as a user does: a right click on the tray icon through
// XTest, then a click on the item where the menu draws it. Qt leaves popup
// menus out of the accessibility tree, so the items (and the actions panel's
// lines) are found on screen by text recognition of the window's pixels.
// - "What can I say here?": the actions panel shows the menus of the
//   application in front (the menu helper).
// - "Command Mode (hands-free)": command mode starts and its card shows.
// - Ctrl+Q with the menu open quits the program.

#include "DesktopSession.h"

#include "devservice/tallyform/TallyformStandIn.h"

#include "support/TestRunner.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTest>

class TrayMenuOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void voiceCommandItems()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        // The application in front: the menu helper, its tree on the bus.
        QProcess helper;
        const auto ending = qScopeGuard([&helper] {
            helper.kill();
            helper.waitForFinished(5000);
        });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        helper.setProcessEnvironment(env);
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper.start(QString::fromLocal8Bit(qgetenv("VANTORIX_MENU_HELPER")), {});
        QVERIFY(helper.waitForStarted(5000));
        QVERIFY(QTest::qWaitFor([&] { return helper.canReadLine(); }, 30000));
        QVERIFY(helper.readLine().startsWith("ready "));

        desktop::App app;
        devservice::TallyformStandIn *router = devservice::TallyformStandIn::install(app.service());
        QVERIFY(router);
        qputenv("TALLYFORM_API_KEY", router->validKeys.first().toUtf8());
        QVERIFY(app.start({QStringLiteral("--local-router"), router->origin().toString()}));
        qunsetenv("TALLYFORM_API_KEY");
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), 30000), qPrintable(app.log()));

        helper.write("activate\n");
        QVERIFY(QTest::qWaitFor([&] { return helper.canReadLine(); }, 5000));
        helper.readLine();
        QTRY_VERIFY_WITH_TIMEOUT(desktop::describeActiveWindow().contains(QStringLiteral("Menu helper")), 10000);

        // "What can I say here?": the panel lists the helper's menus.
        QString shown;
        // The recogniser may read the "I" as "|".
        QVERIFY2(desktop::pressTrayItem(app, QStringLiteral("say here"), shown), qPrintable(shown));
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::visibleWindowsNamed(QStringLiteral("What can I say here")).isEmpty(), 10000);
        const QString panel = desktop::visibleWindowsNamed(QStringLiteral("What can I say here")).first();
        QString panelText;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         panelText = desktop::joined(desktop::linesShownIn(panel));
                         return panelText.contains(QStringLiteral("New Note"));
                     },
                     15000),
                 qPrintable(panelText));
        QVERIFY2(panelText.contains(QStringLiteral("Say it in vantorix_menu_helper")), qPrintable(panelText));
        QVERIFY2(panelText.contains(QStringLiteral("vantorix_menu_helper > Edit")), qPrintable(panelText));
        QVERIFY2(!panelText.contains(QStringLiteral("About")), qPrintable(panelText)); // the Help menu is skipped
        // Each row whole, the longest built-in one to its last words (on
        // two lines where the panel's width needs).
        QVERIFY2(panelText.simplified().contains(QStringLiteral("lock my screen, take a screenshot, dark mode")),
                 qPrintable(panelText));
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});

        // "Command Mode (hands-free)": command mode starts and its card shows.
        const QStringList before = desktop::visibleWindowsOf(app.pid());
        QVERIFY2(desktop::pressTrayItem(app, QStringLiteral("Command Mode"), shown), qPrintable(shown));
        QVERIFY2(app.waitForLog(QStringLiteral("[CommandModeController] Started"), 10000), qPrintable(app.log()));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         for (const QString &w : desktop::visibleWindowsOf(app.pid()))
                             if (!before.contains(w) && desktop::isViewable(w))
                                 return true;
                         return false;
                     },
                     10000),
                 qPrintable(app.log().right(2000)));
        QVERIFY(!app.log().contains(QStringLiteral("Command mode needs")));

        app.stop();
    }

    // Ctrl+Q, which the menu shows beside "Quit Vantorix", quits the program
    // while the menu is open: typed through XTest to the menu's window.
    void ctrlQQuitsWithTheMenuOpen()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), 30000), qPrintable(app.log()));
        QRect icon;
        QVERIFY(QTest::qWaitFor(
            [&] {
                icon = desktop::trayIcon();
                return icon.width() >= 20;
            },
            15000));
        const QStringList before = desktop::visibleWindowsOf(app.pid());
        desktop::click(icon.center(), 3);
        QString menu;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         for (const QString &w : desktop::visibleWindowsOf(app.pid()))
                             if (!before.contains(w) && desktop::windowGeometry(w).height() > 200)
                                 menu = w;
                         return !menu.isEmpty();
                     },
                     15000),
                 "the status menu never opened");
        // The menu's own text says the key it answers.
        QVERIFY(QTest::qWaitFor(
            [&] { return desktop::joined(desktop::linesShownIn(menu)).contains(QStringLiteral("Quit")); }, 15000));
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+q")});
        // The stand-in answers in this process: its loop turns while the program quits.
        QVERIFY2(QTest::qWaitFor([&] { return app.process().state() == QProcess::NotRunning; }, 20000),
                 qPrintable(app.log().right(2000)));
        QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
        QVERIFY2(app.log().contains(QStringLiteral("Quit: ")), qPrintable(app.log().right(2000)));
    }
};

VANTORIX_TEST(TrayMenuOnDesktop)
#include "tst_TrayMenuOnDesktop.moc"

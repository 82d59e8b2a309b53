// The tray menu's voice-command items in the real program on a private
// desktop, pressed as a user does: a right click on the tray icon through
// XTest, then a click on the item where the menu draws it. Qt leaves popup
// menus out of the accessibility tree, so the items (and the actions panel's
// lines) are found on screen by text recognition of the window's pixels.
// - "What can I say here?": the actions panel shows the menus of the
//   application in front (the menu helper).
// - "Command Mode (hands-free)": command mode starts and its card shows.

#include "DesktopSession.h"

#include "devservice/tallyform/TallyformStandIn.h"

#include "platform/desktop/linux/TesseractRecognizer.h"
#include "platform/desktop/linux/XcbScreenCapture.h"

#include "support/TestRunner.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <functional>

namespace {

// Runs the job on a thread of its own while this thread's event loop (the
// stand-in) keeps running.
void offThread(const std::function<void()> &job)
{
    std::unique_ptr<QThread> thread(QThread::create(job));
    thread->start();
    while (!thread->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    thread->wait();
}

// The lines of text a window draws, each with where it lies on screen.
QList<std::pair<QString, QRect>> linesShownIn(const QString &windowId)
{
    QList<std::pair<QString, QRect>> out;
    const QRect g = desktop::windowGeometry(windowId);
    if (g.isEmpty())
        return out;
    offThread([&] {
        XcbScreenCapture capture;
        const auto content = capture.shareableContent();
        const auto *c = std::get_if<ShareableContent>(&content);
        if (!c || !c->mainDisplay)
            return;
        ShareableWindow window;
        window.frame = g;
        const auto frame = capture.captureFrame({window}, *c->mainDisplay);
        const QImage *image = std::get_if<QImage>(&frame);
        if (!image)
            return;
        // Twice the size: menu text is small for the recogniser.
        const QImage shown = image->copy(g).scaled(g.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        TesseractRecognizer recognizer;
        for (const TextObservation &o : recognizer.recognize(shown, 0.005).observations) {
            if (!o.candidate)
                continue;
            // Normalised with the origin at the bottom left.
            const QRectF box = o.box;
            const QRect onScreen(int(g.left() + box.left() * g.width()),
                                 int(g.top() + (1 - box.top() - box.height()) * g.height()),
                                 int(box.width() * g.width()), int(box.height() * g.height()));
            out.append({*o.candidate, onScreen});
        }
    });
    return out;
}

QString joined(const QList<std::pair<QString, QRect>> &lines)
{
    QStringList texts;
    for (const auto &line : lines)
        texts << line.first;
    return texts.join(QLatin1Char('\n'));
}

// Opens the tray's menu and clicks the item that reads `item`; false (with
// what the menu showed) when it is not found.
bool pressTrayItem(desktop::App &app, const QString &item, QString &shown)
{
    const QRect icon = desktop::trayIcon();
    if (icon.width() < 20)
        return false;
    const QStringList before = desktop::visibleWindowsOf(app.pid());
    desktop::click(icon.center(), 3);
    QString menu;
    const bool opened = QTest::qWaitFor(
        [&] {
            for (const QString &w : desktop::visibleWindowsOf(app.pid()))
                if (!before.contains(w) && desktop::windowGeometry(w).height() > 200)
                    menu = w;
            return !menu.isEmpty();
        },
        5000);
    if (!opened)
        return false;
    QTest::qWait(300); // drawn
    const QList<std::pair<QString, QRect>> lines = linesShownIn(menu);
    shown = joined(lines);
    for (const auto &[text, where] : lines)
        if (text.contains(item)) {
            // The item's row: the text's height, anywhere along the row.
            desktop::click(where.center());
            return true;
        }
    desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    return false;
}

} // namespace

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
        QVERIFY2(pressTrayItem(app, QStringLiteral("say here"), shown), qPrintable(shown));
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::visibleWindowsNamed(QStringLiteral("What can I say here")).isEmpty(), 10000);
        const QString panel = desktop::visibleWindowsNamed(QStringLiteral("What can I say here")).first();
        QString panelText;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         panelText = joined(linesShownIn(panel));
                         return panelText.contains(QStringLiteral("New Note"));
                     },
                     15000),
                 qPrintable(panelText));
        QVERIFY2(panelText.contains(QStringLiteral("Say it in vantorix_menu_helper")), qPrintable(panelText));
        QVERIFY2(panelText.contains(QStringLiteral("vantorix_menu_helper > Edit")), qPrintable(panelText));
        QVERIFY2(!panelText.contains(QStringLiteral("About")), qPrintable(panelText)); // the Help menu is skipped
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});

        // "Command Mode (hands-free)": command mode starts and its card shows.
        const QStringList before = desktop::visibleWindowsOf(app.pid());
        QVERIFY2(pressTrayItem(app, QStringLiteral("Command Mode"), shown), qPrintable(shown));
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
};

VANTORIX_TEST(TrayMenuOnDesktop)
#include "tst_TrayMenuOnDesktop.moc"

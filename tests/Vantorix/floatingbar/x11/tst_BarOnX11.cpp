// The floating bar on a real X server with a window manager (run under
// Xvfb and openbox by CTest): it never takes the keyboard from the window of
// another process, clicks outside its pill reach that window, a click on the
// signed-out pill opens the sign-in prompt, and a pending web command takes
// typed text.

#include "floatingbar/FloatingBarController.h"
#include "floatingbar/FloatingBarFocusCoordinator.h"
#include "floatingbar/views/RecordingWindow.h"

#include "../SurfaceRig.h"
#include "OtherProcessWindow.h"
#include "support/TestRunner.h"

#include "platform/linux/QtScreenProvider.h"
#include <linux/X11WindowSurfaces.h>

#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {
bool run(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(5000) && p.exitCode() == 0;
}
} // namespace

class tst_BarOnX11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void barLeavesTheKeyboardAndClicksAlone();
};

void tst_BarOnX11::barLeavesTheKeyboardAndClicksAlone()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xmessage")).isEmpty())
        QSKIP("xdotool or xmessage is not installed");
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        QSKIP("needs the xcb platform (run by CTest under Xvfb)");

    // A window of another process, covering the screen, with the keyboard.
    OtherProcessWindow other;
    QVERIFY(other.start(QStringLiteral("behind"), QStringLiteral("1440x900+0+0")));
    const QString otherId = QString::number(other.id);
    QVERIFY(run({QStringLiteral("windowactivate"), QStringLiteral("--sync"), otherId}));
    X11WindowSurfaces surfaces;
    QTRY_COMPARE_WITH_TIMEOUT(QString::number(surfaces.activeWindow()), otherId, 5000);

    SurfaceRig r;
    r.defaults.remove(floatingbarsettings::kConnectedUserEmail);
    QtScreenProvider screens;
    FloatingBarFocusCoordinator focus;
    int signIns = 0;
    FloatingBarController::Services s;
    s.viewModel = r.vm.get();
    s.status = r.status.get();
    s.focus = &focus;
    s.screens = &screens;
    s.clock = &Clock::shared();
    s.scheduler = &Scheduler::shared();
    s.showSignInPrompt = [&] { ++signIns; };
    FloatingBarController controller(s);
    RecordingWindow::Services w;
    w.controller = &controller;
    w.viewModel = r.vm.get();
    w.status = r.status.get();
    w.focus = &focus;
    w.screens = &screens;
    w.surfaces = &surfaces;
    w.clock = &Clock::shared();
    RecordingWindow bar(w);
    controller.showBar();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QTest::qWait(300);
    QVERIFY(r.status->isSignedOut());

    // Showing the bar left the keyboard with the other window.
    QCOMPARE(QString::number(surfaces.activeWindow()), otherId);

    // A click on the bar's transparent corner reaches the window behind.
    const QRect g = bar.geometry();
    QVERIFY(run({QStringLiteral("mousemove"), QString::number(g.x() + 6), QString::number(g.y() + 6),
                 QStringLiteral("click"), QStringLiteral("1")}));
    QTest::qWait(300);
    QCOMPARE(signIns, 0);
    QVERIFY(!controller.isDragging());
    QCOMPARE(QString::number(surfaces.activeWindow()), otherId);

    // A click on the signed-out pill opens the sign-in prompt.
    const QPoint pill = g.topLeft() + controller.visiblePillRect().center().toPoint();
    QVERIFY(run({QStringLiteral("mousemove"), QString::number(pill.x()), QString::number(pill.y())}));
    QTest::qWait(200);
    QVERIFY(run({QStringLiteral("click"), QStringLiteral("1")}));
    QTRY_COMPARE_WITH_TIMEOUT(signIns, 1, 3000);

    // A pending web command takes the keyboard; typed text lands in its field.
    VoiceCommand command;
    command.id = QStringLiteral("search");
    r.vm->presentPendingWebCommand(command);
    QTRY_VERIFY_WITH_TIMEOUT(bar.webCommandField()->hasFocus(), 5000);
    QVERIFY(run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("hello")}));
    QTRY_COMPARE_WITH_TIMEOUT(r.vm->pendingWebCommandInput(), QStringLiteral("hello"), 5000);
    r.vm->dismissPendingWebCommand();
    QVERIFY(run({QStringLiteral("windowactivate"), QStringLiteral("--sync"), otherId}));
    QTRY_COMPARE_WITH_TIMEOUT(QString::number(surfaces.activeWindow()), otherId, 5000);
}

VANTORIX_TEST(tst_BarOnX11)
#include "tst_BarOnX11.moc"

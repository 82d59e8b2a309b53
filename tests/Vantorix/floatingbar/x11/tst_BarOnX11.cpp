// The floating bar on a real X server with a window manager (run under
// Xvfb and openbox by CTest): it never takes the keyboard from the window of
// another process, clicks outside its pill reach that window, a click on the
// signed-out pill opens the sign-in prompt, resting on it grows the bar, a
// pending web command takes typed text, and the screen glow takes no click.

#include "floatingbar/FloatingBarController.h"

#include "foundation/FoundationSettings.h"
#include "floatingbar/FloatingBarFocusCoordinator.h"
#include "floatingbar/ScreenGlowController.h"
#include "floatingbar/views/GlowWindow.h"
#include "floatingbar/views/RecordingWindow.h"

#include "../SurfaceRig.h"
#include "support/TakeStateDriver.h"
#include "OtherProcessWindow.h"
#include "support/DesktopNeeds.h"
#include "support/TestRunner.h"

#include "platform/desktop/linux/QtScreenProvider.h"
#include "platform/desktop/linux/X11WindowSurfaces.h"

#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <cmath>

namespace {
const testsupport::DesktopNeeds kBarNeeds{.tools = {"xdotool", "xmessage"}, .xcb = true, .runBy = "CTest under Xvfb"};

bool run(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(5000) && p.exitCode() == 0;
}
// The top-level window (the window manager's frame) the X server puts the
// pointer in at a point; input shapes count.
quintptr windowAt(QPoint point)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
             QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("getmouselocation"),
             QStringLiteral("--shell")});
    p.waitForFinished(5000);
    for (const QString &line : QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("WINDOW=")))
            return line.mid(7).toULongLong();
    return 0;
}
} // namespace

class tst_BarOnX11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void barLeavesTheKeyboardAndClicksAlone();
    void glowTakesNoClick();
};

void tst_BarOnX11::barLeavesTheKeyboardAndClicksAlone()
{
    VANTORIX_SKIP_UNLESS(kBarNeeds);

    // A window of another process, covering the screen, with the keyboard.
    OtherProcessWindow other;
    QVERIFY(other.start(QStringLiteral("behind"), QStringLiteral("1440x900+0+0")));
    const QString otherId = QString::number(other.id);
    QVERIFY(run({QStringLiteral("windowactivate"), QStringLiteral("--sync"), otherId}));
    X11WindowSurfaces surfaces;
    QTRY_COMPARE_WITH_TIMEOUT(QString::number(surfaces.activeWindow()), otherId, 5000);

    SurfaceRig r;
    r.defaults.remove(foundationsettings::kConnectedUserEmail.name);
    QtScreenProvider screens;
    SystemClock systemClock;
    QtScheduler timers;
    FloatingBarFocusCoordinator focus;
    int signIns = 0;
    FloatingBarController::Services s;
    s.viewModel = r.vm.get();
    s.status = r.status.get();
    s.focus = &focus;
    s.screens = &screens;
    s.clock = &systemClock;
    s.scheduler = &timers;
    s.showSignInPrompt = [&] { ++signIns; };
    FloatingBarController controller(s);
    RecordingWindow::Services w;
    w.controller = &controller;
    w.viewModel = r.vm.get();
    w.status = r.status.get();
    w.focus = &focus;
    w.screens = &screens;
    w.surfaces = &surfaces;
    w.clock = &systemClock;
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

    // The pointer over the corner is over the other window, as the server sees it.
    const quintptr behind = windowAt(QPoint(5, 5));
    QVERIFY(behind);
    QCOMPARE(windowAt(g.topLeft() + QPoint(6, 6)), behind);

    // A click on the signed-out pill opens the sign-in prompt.
    const QPoint pill = g.topLeft() + controller.visiblePillRect().center().toPoint();
    QVERIFY(windowAt(pill) != behind);
    QVERIFY(run({QStringLiteral("click"), QStringLiteral("1")}));
    QTRY_COMPARE_WITH_TIMEOUT(signIns, 1, 3000);
    windowAt(QPoint(5, 5)); // the press ended any hover; come back to the pill
    QTRY_VERIFY_WITH_TIMEOUT(!controller.isHovering(), 3000);
    windowAt(pill);

    // Resting on the pill for 0.8 s grows the bar by 5 %.
    const QSize before = bar.size();
    QTRY_VERIFY_WITH_TIMEOUT(controller.isHoverExpanded(), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(bar.width() - before.width() * 1.05) <= 1.5, 3000);
    QVERIFY(std::abs(bar.height() - before.height() * 1.05) <= 1.5);
    QVERIFY(run({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("5")}));
    QTRY_VERIFY_WITH_TIMEOUT(!controller.isHoverExpanded(), 3000);

    // A pending web command takes the keyboard; typed text lands in its field.
    VoiceCommand command;
    command.id = QStringLiteral("search");
    r.vm->presentPendingWebCommand(command);
    QTRY_VERIFY_WITH_TIMEOUT(bar.webCommandField()->hasFocus(), 5000);
    QVERIFY(run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("hello")}));
    QTRY_COMPARE_WITH_TIMEOUT(r.vm->pendingWebCommandInput(), QStringLiteral("hello"), 5000);
    // A click into the field makes it again the field the bar keeps focused.
    focus.setLastFocusedField(std::nullopt);
    bar.webCommandField()->clearFocus();
    const QPoint field = bar.webCommandField()->mapToGlobal(bar.webCommandField()->rect().center());
    QVERIFY(run({QStringLiteral("mousemove"), QString::number(field.x()), QString::number(field.y()),
                 QStringLiteral("click"), QStringLiteral("1")}));
    QTRY_VERIFY_WITH_TIMEOUT(focus.isFocused(FloatingBarFocusCoordinator::Field::WebCommandInput), 5000);
    QVERIFY(bar.webCommandField()->hasFocus());
    r.vm->dismissPendingWebCommand();
    QVERIFY(run({QStringLiteral("windowactivate"), QStringLiteral("--sync"), otherId}));
    QTRY_COMPARE_WITH_TIMEOUT(QString::number(surfaces.activeWindow()), otherId, 5000);
}

void tst_BarOnX11::glowTakesNoClick()
{
    VANTORIX_SKIP_UNLESS(kBarNeeds);
    OtherProcessWindow other;
    QVERIFY(other.start(QStringLiteral("underglow"), QStringLiteral("1440x900+0+0")));
    QVERIFY(run({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(other.id)}));

    SurfaceRig r(QStringLiteral("glow"));
    X11WindowSurfaces surfaces;
    QtScreenProvider screens;
    SystemClock systemClock;
    QtScheduler timers;
    ScreenGlowController::Services s;
    s.status = r.status.get();
    s.screens = &screens;
    s.defaults = &r.defaults;
    s.clock = &systemClock;
    s.scheduler = &timers;
    GlowWindow *window = nullptr;
    s.makePanel = [&](ScreenGlowController &c) -> std::unique_ptr<FloatingPanel> {
        GlowWindow::Services g;
        g.model = &c.model();
        g.screens = &screens;
        g.surfaces = &surfaces;
        g.clock = &systemClock;
        auto w = std::make_unique<GlowWindow>(g);
        window = w.get();
        return w;
    };
    ScreenGlowController glow(s);
    glow.attach(r.vm.get());
    const quintptr behind = windowAt(QPoint(720, 450));
    QVERIFY(behind);
    TakeStateDriver(*r.vm).setIsRecording(true);
    QTRY_VERIFY_WITH_TIMEOUT(window && window->isVisible(), 5000);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::qWait(300);
    // The band along the edge and the middle: both belong to the window below.
    for (const QPoint &p : {QPoint(4, 450), QPoint(720, 450)})
        QCOMPARE(windowAt(p), behind);
    QCOMPARE(surfaces.activeWindow(), other.id);
    TakeStateDriver(*r.vm).setIsRecording(false);
}

VANTORIX_TEST(tst_BarOnX11)
#include "tst_BarOnX11.moc"

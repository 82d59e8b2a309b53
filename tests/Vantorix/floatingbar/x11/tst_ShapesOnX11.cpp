// The floating surfaces on an X server without a compositing manager (Xvfb and
// openbox, run by CTest): nothing blends their transparent pixels there, so
// each window is cut to what it draws. Every pixel the surface leaves less than
// half opaque shows the window behind it unchanged; what it draws shows.

#include "floatingbar/FloatingBarController.h"

#include "floatingbar/FloatingBarFocusCoordinator.h"
#include "floatingbar/ScreenGlowController.h"
#include "floatingbar/NotchIslandModel.h"
#include "floatingbar/views/GlowWindow.h"
#include "floatingbar/views/IslandWindow.h"
#include "floatingbar/views/RecordingWindow.h"
#include "foundation/FoundationSettings.h"

#include "../SurfaceRig.h"
#include "OtherProcessWindow.h"
#include "support/DesktopNeeds.h"
#include "support/TakeStateDriver.h"
#include "support/TestRunner.h"

#include "platform/desktop/linux/QtScreenProvider.h"
#include "platform/desktop/linux/X11WindowSurfaces.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

namespace {
const testsupport::DesktopNeeds kShapeNeeds{.tools = {"xmessage", "xdotool"}, .xcb = true, .runBy = "CTest under Xvfb"};
const testsupport::DesktopNeeds kCompositedNeeds{
    .tools = {"xmessage", "xdotool", "xcompmgr"}, .xcb = true, .runBy = "CTest under Xvfb"};

QImage screenNow()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

struct ShapeCount {
    int leaked = 0; // left transparent by the surface, yet not the window behind
    int shown = 0; // drawn by the surface and on the screen
    int clear = 0; // not drawn at all, yet not the window behind
    int blended = 0; // drawn less than half opaque and on the screen
};

// Compares the screen with the picture behind, over the surface's window,
// pixel by pixel; `drawn` is the surface's own picture of itself.
ShapeCount compare(const QImage &behind, const QImage &now, const QImage &drawn, const QRect &geometry)
{
    ShapeCount c;
    for (int y = 0; y < geometry.height(); ++y) {
        for (int x = 0; x < geometry.width(); ++x) {
            const QPoint at = geometry.topLeft() + QPoint(x, y);
            if (!behind.rect().contains(at))
                continue;
            const bool differs = behind.pixel(at) != now.pixel(at);
            const int alpha = qAlpha(drawn.pixel(x, y));
            if (alpha < 128)
                c.leaked += differs ? 1 : 0;
            else
                c.shown += differs ? 1 : 0;
            if (alpha == 0)
                c.clear += differs ? 1 : 0;
            else if (alpha < 128)
                c.blended += differs ? 1 : 0;
        }
    }
    return c;
}
} // namespace

class tst_ShapesOnX11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void barShowsOnlyWhatItDraws_data();
    void barShowsOnlyWhatItDraws();
    void islandShowsOnlyWhatItDraws();
    void glowShowsAThinBand();
    void withACompositingManagerTheBarIsShapedToo();
};

void tst_ShapesOnX11::barShowsOnlyWhatItDraws_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("resting handle") << "idle";
    QTest::newRow("sign-in prompt") << "signedOut";
    QTest::newRow("recording capsule") << "recording";
}

void tst_ShapesOnX11::barShowsOnlyWhatItDraws()
{
    VANTORIX_SKIP_UNLESS(kShapeNeeds);
    QFETCH(QString, state);
    X11WindowSurfaces surfaces;
    if (surfaces.hasCompositingManager())
        QSKIP("a compositing manager blends the bar here");
    OtherProcessWindow other;
    QVERIFY(other.start(QStringLiteral("behindbar"), QStringLiteral("1440x900+0+0")));
    QTest::qWait(300);
    const QImage behind = screenNow();

    SurfaceRig r;
    if (state == "signedOut") {
        r.defaults.remove(foundationsettings::kConnectedUserEmail.name);
        r.status->refresh();
    }
    QtScreenProvider screens;
    SystemClock systemClock;
    QtScheduler timers;
    FloatingBarFocusCoordinator focus;
    FloatingBarController::Services s = r.barServices(focus);
    s.screens = &screens;
    s.clock = &systemClock;
    s.scheduler = &timers;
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
    if (state == "recording") {
        TakeStateDriver(*r.vm).setIsRecording(true);
        SurfaceRig::deliver();
        QTRY_COMPARE(controller.displayMode(), BarDisplayMode::Recording);
    }
    QTest::qWait(500); // the content's fade-in
    auto leaked = [&] { return compare(behind, screenNow(), bar.grab().toImage(), bar.geometry()).leaked; };
    // The window behind repaints what the cut uncovers.
    QTRY_COMPARE_WITH_TIMEOUT(leaked(), 0, 5000);
    QVERIFY(compare(behind, screenNow(), bar.grab().toImage(), bar.geometry()).shown > 100);
    TakeStateDriver(*r.vm).setIsRecording(false);
}

void tst_ShapesOnX11::islandShowsOnlyWhatItDraws()
{
    VANTORIX_SKIP_UNLESS(kShapeNeeds);
    X11WindowSurfaces surfaces;
    if (surfaces.hasCompositingManager())
        QSKIP("a compositing manager blends the island here");
    OtherProcessWindow other;
    QVERIFY(other.start(QStringLiteral("behindisland"), QStringLiteral("1440x900+0+0")));
    QTest::qWait(300);
    const QImage behind = screenNow();

    // A faked notch at the top of a screen that fits this one.
    SurfaceRig r(QStringLiteral("notch"), true);
    NotchIslandModel model(r.clock.now());
    model.setNotch(NotchGeometry{QRectF(0, 0, 1512, 982), 185, 32});
    model.setPhase(NotchIslandPhase::Listening);
    IslandWindow::Services s;
    s.model = &model;
    s.viewModel = r.vm.get();
    s.status = r.status.get();
    s.screens = &r.screens;
    s.surfaces = &surfaces;
    s.clock = &r.clock;
    IslandWindow island(s);
    island.setFrame(QRectF(1440 / 2.0 - 202.5, 982 - 48, 405, 48));
    island.orderFrontRegardless();
    QVERIFY(QTest::qWaitForWindowExposed(&island));
    model.setOpen(true);
    r.clock.advance(2000); // opened
    QCOMPARE(island.openness(), 1.0);
    island.update();
    auto leaked = [&] { return compare(behind, screenNow(), island.grab().toImage(), island.geometry()).leaked; };
    QTRY_COMPARE_WITH_TIMEOUT(leaked(), 0, 5000);
    QVERIFY(compare(behind, screenNow(), island.grab().toImage(), island.geometry()).shown > 100);
}

void tst_ShapesOnX11::glowShowsAThinBand()
{
    VANTORIX_SKIP_UNLESS(kShapeNeeds);
    X11WindowSurfaces surfaces;
    if (surfaces.hasCompositingManager())
        QSKIP("a compositing manager blends the glow here");
    OtherProcessWindow other;
    QVERIFY(other.start(QStringLiteral("behindglow"), QStringLiteral("1440x900+0+0")));
    QTest::qWait(300);
    const QImage behind = screenNow();

    SurfaceRig r(QStringLiteral("glow"));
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
        auto made = std::make_unique<GlowWindow>(g);
        window = made.get();
        return made;
    };
    ScreenGlowController glow(s);
    glow.attach(r.vm.get());
    TakeStateDriver(*r.vm).setIsRecording(true);
    QTRY_VERIFY_WITH_TIMEOUT(window && window->isVisible(), 5000);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::qWait(500); // the fade-in
    // Inside the band's first pixels the glow's colours, everywhere else the
    // window behind, black nowhere.
    const QRect g = window->geometry();
    auto count = [&] {
        const QImage now = screenNow();
        int leaked = 0, band = 0, black = 0;
        for (int y = 0; y < g.height(); y += 3) {
            for (int x = 0; x < g.width(); x += 3) {
                const QPoint at = g.topLeft() + QPoint(x, y);
                const bool edge = x < 6 || y < 6 || x >= g.width() - 6 || y >= g.height() - 6;
                const bool differs = behind.pixel(at) != now.pixel(at);
                if (edge)
                    band += differs ? 1 : 0;
                else
                    leaked += differs ? 1 : 0;
                black += differs && (now.pixel(at) & 0xffffff) == 0 ? 1 : 0;
            }
        }
        return QList<int>{leaked, band > 0 ? 1 : 0, black};
    };
    QTRY_COMPARE_WITH_TIMEOUT(count(), (QList<int>{0, 1, 0}), 5000);
    TakeStateDriver(*r.vm).setIsRecording(false);
}

// With a compositing manager the bar is shaped as well (its window has no
// alpha channel where the program keeps outlines, and a screenshot reads an
// ARGB window's transparent pixels black): what it draws shows, nothing
// shows where it draws nothing.
void tst_ShapesOnX11::withACompositingManagerTheBarIsShapedToo()
{
    VANTORIX_SKIP_UNLESS(kCompositedNeeds);
    OtherProcessWindow other;
    QVERIFY(other.start(QStringLiteral("behindblend"), QStringLiteral("1440x900+0+0")));
    QTest::qWait(300);
    const QImage behind = screenNow();
    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), {});
    QVERIFY(compositor.waitForStarted(5000));
    X11WindowSurfaces surfaces;
    QTRY_VERIFY_WITH_TIMEOUT(surfaces.hasCompositingManager(), 5000);

    SurfaceRig r;
    QtScreenProvider screens;
    SystemClock systemClock;
    QtScheduler timers;
    FloatingBarFocusCoordinator focus;
    FloatingBarController::Services s = r.barServices(focus);
    s.screens = &screens;
    s.clock = &systemClock;
    s.scheduler = &timers;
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
    TakeStateDriver(*r.vm).setIsRecording(true);
    SurfaceRig::deliver();
    QTest::qWait(500);
    auto count = [&] { return compare(behind, screenNow(), bar.grab().toImage(), bar.geometry()); };
    QTRY_VERIFY_WITH_TIMEOUT(count().shown > 100, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(count().leaked, 0, 5000);
    QCOMPARE(count().clear, 0);
    TakeStateDriver(*r.vm).setIsRecording(false);
    compositor.terminate();
    compositor.waitForFinished(3000);
}

VANTORIX_TEST(tst_ShapesOnX11)
#include "tst_ShapesOnX11.moc"

// The window manager over memory windows: the desktop window and the Chat Hub
// made once and kept, fitted to the screen, hidden by their close command; the
// compact sign-in panel's life; the debugging panels; and the floating chat's
// modes, notifications, drag, throw and trash.

#include "WindowRig.h"
#include "support/TestRunner.h"

#include <QSignalSpy>
#include <QTest>

class tst_WindowManager : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void desktopWindowIsMadeOnceAndFitted();
    void closeCommandHides();
    void desktopWindowFollowsTheScreens();
    void desktopWindowFollowsTheWorkAreaAlone();
    void chatHubSize_data();
    void chatHubSize();
    void nothingOpensWithoutAViewModel();
    void signInPanelLife();
    void signInWatchNeedsEmailAndToken();
    void debugPanels();
    void floatingChatOpensDocked();
    void floatingChatNotifications();
    void collapseEdge_data();
    void collapseEdge();
    void throwTarget_data();
    void throwTarget();
    void releaseVelocity();
    void dragEndsOnTrashOrSettles();
    void pressWithoutMoveEndsTracking();
    void closeAllTakesEverythingDown();
};

void tst_WindowManager::desktopWindowIsMadeOnceAndFitted()
{
    WindowRig r(QRectF(0, 0, 1440, 900));
    r.wm->showMainWindow();
    QCOMPARE(r.desktops.size(), 1);
    MemoryManagedWindow *w = r.desktops.first();
    // 1280 x 800, at most 90 % of the visible frame (0, 0, 1440, 875), centred in it.
    QCOMPARE(w->frame(), QRectF(80, 43.75, 1280, 787.5));
    QCOMPARE(w->minimumContentSize, QSizeF(1040, 680));
    QVERIFY(w->isVisible());
    QCOMPARE(w->madeKey, 1);

    // Partly off screen: pulled back and shrunk; the same window.
    w->setFrame(QRectF(1000, -100, 1600, 700));
    r.wm->showMainWindow();
    QCOMPARE(r.desktops.size(), 1);
    QCOMPARE(w->frame(), QRectF(0, 0, 1440, 700));
    QCOMPARE(w->madeKey, 2);

    // Full screen: left alone.
    w->fullScreen = true;
    w->setFrame(QRectF(-50, -50, 2000, 2000));
    r.wm->showMainWindow();
    QCOMPARE(w->frame(), QRectF(-50, -50, 2000, 2000));

    // A screen smaller than the window: 90 % of its work area, centred, and
    // a minimum the window fits in; the next request keeps it.
    WindowRig small(QRectF(0, 0, 1024, 600), 0);
    small.wm->showMainWindow();
    QCOMPARE(small.desktops.first()->frame(), QRectF(51.2, 30, 921.6, 540));
    QCOMPARE(small.desktops.first()->minimumContentSize, QSizeF(921.6, 540));
    small.wm->showMainWindow();
    QCOMPARE(small.desktops.first()->frame(), QRectF(51.2, 30, 921.6, 540));
}

void tst_WindowManager::desktopWindowFollowsTheScreens()
{
    WindowRig r(QRectF(0, 0, 1440, 900));
    r.wm->showMainWindow();
    MemoryManagedWindow *w = r.desktops.first();
    // The screen shrinks: the window is pulled inside the new work area and
    // its minimum fits 90 % of it.
    r.screens.setScreens({MemoryScreenProvider::plainScreen("Screen", QRectF(0, 0, 1024, 600), 0)});
    r.wm->screensChanged();
    QCOMPARE(w->frame(), QRectF(0, 0, 1024, 600));
    QCOMPARE(w->minimumContentSize, QSizeF(921.6, 540));
    // Grown again: the frame stays, the minimum is the usual one.
    r.screens.setScreens({MemoryScreenProvider::plainScreen("Screen", QRectF(0, 0, 1920, 1080), 0)});
    r.wm->screensChanged();
    QCOMPARE(w->frame(), QRectF(0, 0, 1024, 600));
    QCOMPARE(w->minimumContentSize, QSizeF(1040, 680));
    // In full screen nothing moves.
    w->fullScreen = true;
    w->setFrame(QRectF(0, 0, 1920, 1080));
    r.screens.setScreens({MemoryScreenProvider::plainScreen("Screen", QRectF(0, 0, 800, 600), 0)});
    r.wm->screensChanged();
    QCOMPARE(w->frame(), QRectF(0, 0, 1920, 1080));
}

void tst_WindowManager::closeCommandHides()
{
    WindowRig r;
    r.wm->showMainWindow();
    r.wm->showChatHub();
    MemoryManagedWindow *desktop = r.desktops.first();
    MemoryManagedWindow *hub = r.hubs.first();
    QVERIFY(!desktop->close());
    QVERIFY(!desktop->isVisible());
    QVERIFY(!r.wm->isMainWindowVisible());
    QVERIFY(!hub->close());
    QVERIFY(!hub->isVisible());
    r.wm->showMainWindow();
    r.wm->showChatHub();
    QCOMPARE(r.desktops.size(), 1);
    QCOMPARE(r.hubs.size(), 1);
    QVERIFY(desktop->isVisible() && hub->isVisible());
    // A window the manager does not know may close.
    MemoryManagedWindow other;
    other.setDelegate(r.wm.get());
    QVERIFY(other.close());
}

void tst_WindowManager::chatHubSize_data()
{
    QTest::addColumn<QRectF>("screen");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("no screen: 1440 x 900") << QRectF() << QRectF(108, 90, 1224, 720);
    QTest::newRow("small screen: the minimums") << QRectF(0, 0, 1000, 700) << QRectF(50, 30, 900, 640);
    QTest::newRow("large screen") << QRectF(0, 0, 2000, 1000) << QRectF(150, 100, 1700, 800);
}

void tst_WindowManager::chatHubSize()
{
    QFETCH(QRectF, screen);
    QFETCH(QRectF, expected);
    WindowRig r(screen, 0);
    r.wm->showChatHub();
    QCOMPARE(r.hubs.size(), 1);
    QCOMPARE(r.hubs.first()->frame(), expected);
    QVERIFY(!r.hubs.first()->minimumContentSize.isValid()); // no minimum size
}

void tst_WindowManager::nothingOpensWithoutAViewModel()
{
    WindowRig r;
    r.wm->setViewModel(nullptr);
    r.wm->showMainWindow();
    r.wm->showChatHub();
    r.wm->showCompactSignIn(QStringLiteral("Sign in"), {});
    r.wm->showFloatingChat(QStringLiteral("e1"));
    QVERIFY(r.desktops.isEmpty() && r.hubs.isEmpty() && r.panels.isEmpty() && !r.chat);
    QVERIFY(!r.employees.selectedEmployeeId());
}

void tst_WindowManager::signInPanelLife()
{
    WindowRig r;
    r.wm->showCompactSignIn(QStringLiteral("first"), {});
    QCOMPARE(r.panels.size(), 1);
    auto first = r.panels.first();
    QCOMPARE(first->presented, 1);
    // Up and not closing: presented again, the new message unused.
    r.wm->showCompactSignIn(QStringLiteral("second"), {});
    QCOMPARE(r.panels.size(), 1);
    QCOMPARE(first->presented, 2);
    // Closing: a new panel replaces it; the old one's close leaves the new one.
    first->dismiss();
    r.wm->showCompactSignIn(QStringLiteral("third"), {});
    QCOMPARE(r.panels.size(), 2);
    auto second = r.panels.last();
    QCOMPARE(second->message, QStringLiteral("third"));
    first->finishClosing();
    QCOMPARE(r.wm->signInPanel(), second.get());
    QVERIFY(r.wm->isWatchingSignIn());
    // The current panel's close clears the panel and the watch.
    second->dismiss();
    second->finishClosing();
    QVERIFY(!r.wm->signInPanel());
    QVERIFY(!r.wm->isWatchingSignIn());
    WindowRig::deliver();
}

void tst_WindowManager::signInWatchNeedsEmailAndToken()
{
    WindowRig r;
    r.vm->setUserEmail(QStringLiteral("before@example.com"));
    r.wm->showCompactSignIn(QStringLiteral("Sign in"), {});
    auto panel = r.panels.first();
    WindowRig::deliver();
    QVERIFY(!panel->closing); // the value current at opening is skipped
    r.token.reset();
    r.vm->setUserEmail(QStringLiteral("a@example.com"));
    WindowRig::deliver();
    QVERIFY(!panel->closing); // an e-mail without a token leaves it up
    r.token = QStringLiteral("tok");
    r.vm->setUserEmail(QString());
    WindowRig::deliver();
    QVERIFY(!panel->closing); // an empty e-mail
    r.vm->setUserEmail(QStringLiteral("b@example.com"));
    WindowRig::deliver();
    QVERIFY(panel->closing);
}

namespace {
struct FakeScreenContext : ScreenContextTool {
    int captures = 0;
    std::optional<bool> showDebug;
    void captureContext(bool fullPage) override
    {
        QVERIFY(!fullPage);
        ++captures;
    }
    void setShowDebugWindow(bool show) override { showDebug = show; }
};
struct FakeInspector : HoverInspectorTool {
    bool on = false;
    int starts = 0, stops = 0;
    bool enabled() const override { return on; }
    void start() override
    {
        ++starts;
        on = true;
    }
    void stop() override
    {
        ++stops;
        on = false;
    }
};
} // namespace

void tst_WindowManager::debugPanels()
{
    WindowRig r;
    FakeScreenContext context;
    FakeInspector inspector;
    QList<MemoryManagedWindow *> made;
    // Rebuild with panel factories.
    WindowManager::Services s;
    s.screens = &r.screens;
    s.defaults = &r.defaults;
    s.notifications = &r.center;
    s.clock = &r.clock;
    s.scheduler = &r.clock;
    s.surfaces = &r.surfaces;
    auto make = [&made] {
        auto w = std::make_unique<MemoryManagedWindow>();
        made << w.get();
        return w;
    };
    s.makeScreenContextDebugPanel = [&](ScreenContextTool &) { return make(); };
    s.makeHoverOverlay = [&](HoverInspectorTool &, const QRectF &) { return make(); };
    s.makeHoverInfoPanel = [&](HoverInspectorTool &) { return make(); };
    WindowManager wm(s);
    wm.setScreenContextTool(&context);
    wm.setHoverInspectorTool(&inspector);

    wm.showScreenContextDebug();
    wm.showScreenContextDebug();
    QCOMPARE(made.size(), 1);
    QCOMPARE(made[0]->frame(), QRectF(1440 - 520, 875 - 400, 500, 300));
    r.clock.advance(500);
    QCOMPARE(context.captures, 2); // the manager itself ignores one while the first runs
    QVERIFY(!static_cast<MemoryManagedWindow *>(wm.screenContextDebugWindow())->close());
    QVERIFY(!wm.screenContextDebugWindow());
    QCOMPARE(context.showDebug, std::optional<bool>(false));

    // Two displays: the overlay covers the one at (0, 0), not the main one.
    r.screens.setScreens({MemoryScreenProvider::plainScreen("Left", QRectF(-1920, 0, 1920, 1080)),
                          MemoryScreenProvider::plainScreen("Primary", QRectF(0, 0, 1440, 900), 25)});
    r.screens.setMainScreenIndex(0);
    wm.showHoverInspector();
    QCOMPARE(inspector.starts, 1);
    QCOMPARE(wm.hoverInspectorOverlayPanel()->frame(), QRectF(0, 0, 1440, 900));
    QCOMPARE(wm.hoverInspectorInfoPanel()->frame(), QRectF(1440 - 380, 40, 360, 560));
    // The primary display changes: the overlay follows, the information panel stays.
    r.screens.setScreens({MemoryScreenProvider::plainScreen("Primary", QRectF(0, 0, 1920, 1080), 25)});
    wm.screensChanged();
    QCOMPARE(wm.hoverInspectorOverlayPanel()->frame(), QRectF(0, 0, 1920, 1080));
    QCOMPARE(wm.hoverInspectorInfoPanel()->frame(), QRectF(1440 - 380, 40, 360, 560));
    // The information view's close button (the wiring calls this).
    wm.closeHoverInspector();
    WindowRig::deliver();
    QVERIFY(!wm.hoverInspectorOverlayPanel() && !wm.hoverInspectorInfoPanel());
    QCOMPARE(inspector.stops, 1);
    // Closing when nothing is shown only stops the manager.
    wm.closeHoverInspector();
    QCOMPARE(inspector.stops, 2);
}

void tst_WindowManager::desktopWindowFollowsTheWorkAreaAlone()
{
    WindowRig r(QRectF(0, 0, 1440, 900), 0);
    FakeInspector inspector;
    WindowManager::Services s;
    s.screens = &r.screens;
    s.defaults = &r.defaults;
    s.notifications = &r.center;
    s.clock = &r.clock;
    s.scheduler = &r.clock;
    s.surfaces = &r.surfaces;
    QList<MemoryManagedWindow *> desktops;
    s.makeDesktopWindow = [&desktops](std::function<void()>) {
        auto w = std::make_unique<MemoryManagedWindow>();
        desktops << w.get();
        return w;
    };
    s.makeHoverOverlay = [](HoverInspectorTool &, const QRectF &) { return std::make_unique<MemoryManagedWindow>(); };
    s.makeHoverInfoPanel = [](HoverInspectorTool &) { return std::make_unique<MemoryManagedWindow>(); };
    WindowManager wm(s);
    wm.setViewModel(r.vm.get());
    wm.setHoverInspectorTool(&inspector);
    wm.showHoverInspector();
    wm.showMainWindow();
    QCOMPARE(desktops.size(), 1);
    MemoryManagedWindow *w = desktops.first();
    w->setFrame(QRectF(100, 60, 1280, 800));

    // A panel of 300 appears at the bottom: the screen is the same, its work area shrinks.
    ScreenInfo panelled = MemoryScreenProvider::plainScreen("Screen", QRectF(0, 0, 1440, 900), 0);
    panelled.visibleFrame = QRectF(0, 0, 1440, 600);
    r.screens.setScreens({panelled});
    // The overlay, which covers the screen, is moved only when the screens change.
    wm.hoverInspectorOverlayPanel()->setFrame(QRectF(1, 2, 3, 4));
    wm.workAreaChanged();
    QCOMPARE(w->frame(), QRectF(100, 0, 1280, 600));
    QCOMPARE(w->minimumContentSize, QSizeF(1040, 540));
    QCOMPARE(wm.hoverInspectorOverlayPanel()->frame(), QRectF(1, 2, 3, 4));
    QCOMPARE(desktops.size(), 1); // the same window, fitted again
    // In full screen the work area does not matter.
    w->fullScreen = true;
    w->setFrame(QRectF(0, 0, 1440, 900));
    panelled.visibleFrame = QRectF(0, 0, 1440, 500);
    r.screens.setScreens({panelled});
    wm.workAreaChanged();
    QCOMPARE(w->frame(), QRectF(0, 0, 1440, 900));
}

void tst_WindowManager::floatingChatOpensDocked()
{
    WindowRig r;
    int posts = 0;
    r.center.observe(FloatingChatController::kExpandDesktopChat, r.wm.get(), [&posts] { ++posts; });
    r.wm->showFloatingChat(QStringLiteral("e1"));
    QVERIFY(r.chat);
    QCOMPARE(r.employees.selectedEmployeeId(), std::optional<QString>(QStringLiteral("e1")));
    QCOMPARE(r.employees.lastMarkedRead, std::optional<QString>(QStringLiteral("e1")));
    // Docked: 0.34 x 1440 > 420, so 420 wide at the right edge, full visible height.
    QCOMPARE(r.chat->frame(), QRectF(1020, 0, 420, 875));
    QVERIFY(!r.chat->movable);
    QVERIFY(r.chat->expanded);
    QCOMPARE(r.wm->desktopSidebar().panel(), r.chat.get());
    QVERIFY(r.chat->madeKey >= 1);
    QCOMPARE(posts, 1);

    // Again with another employee: the same panel, docked again.
    auto first = r.chat;
    r.wm->setFloatingChatMode(FloatingChatMode::Collapsed);
    r.wm->showFloatingChat(QStringLiteral("e2"));
    QCOMPARE(r.chat, first);
    QCOMPARE(r.employees.selectedEmployeeId(), std::optional<QString>(QStringLiteral("e2")));
    QCOMPARE(r.chat->frame(), QRectF(1020, 0, 420, 875));

    // Popping into the desktop window: closed, the desktop window shown, the post.
    QList<FloatingChatRequest> pops;
    r.center.observe(FloatingChatController::kOpenFloatingChat, r.wm.get(),
                     [&pops](const FloatingChatRequest &request) { pops << request; });
    r.wm->popFloatingChatIntoMain();
    QVERIFY(!r.wm->floatingChatPanel());
    QVERIFY(r.wm->isMainWindowVisible());
    QCOMPARE(pops.size(), 1);
    QCOMPARE(pops[0].employeeId, std::optional<QString>(QStringLiteral("e2")));
    QVERIFY(pops[0].popIntoMain);
    WindowRig::deliver();
    QVERIFY(!r.wm->floatingChatPanel()); // its own post is not for the floating chat
}

void tst_WindowManager::floatingChatNotifications()
{
    WindowRig r;
    r.center.post(FloatingChatController::kOpenFloatingChat, FloatingChatRequest{});
    WindowRig::deliver();
    QVERIFY(r.wm->floatingChatPanel());
    QVERIFY(!r.employees.selectedEmployeeId()); // no employee: no selection
    r.center.post(FloatingChatController::kCloseFloatingChat);
    WindowRig::deliver();
    QVERIFY(!r.wm->floatingChatPanel());
    QVERIFY(!r.wm->desktopSidebar().isActive());

    QList<EmployeeVoiceCall> calls;
    r.center.observe(FloatingChatController::kStartEmployeeVoiceCall, r.wm.get(),
                     [&calls](const EmployeeVoiceCall &call) { calls << call; });
    r.wm->startFloatingChatVoiceCall();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].employeeId, QString());
}

void tst_WindowManager::collapseEdge_data()
{
    QTest::addColumn<QRectF>("visible");
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<QPointF>("origin");
    const QRectF v(0, 0, 1440, 875); // y up
    QTest::newRow("docked sidebar: top edge") << v << QRectF(1020, 0, 420, 875) << QPointF(1020, 875 - 78);
    QTest::newRow("tie left and right: left")
        << QRectF(0, 0, 400, 875) << QRectF(150, 300, 100, 150) << QPointF(6, 378);
    QTest::newRow("near the top, clamped inside") << v << QRectF(-40, 700, 600, 160) << QPointF(6, 875 - 78);
    QTest::newRow("near the bottom") << v << QRectF(600, 0, 360, 100) << QPointF(600, 6);
}

void tst_WindowManager::collapseEdge()
{
    QFETCH(QRectF, visible);
    QFETCH(QRectF, frame);
    QFETCH(QPointF, origin);
    QCOMPARE(WindowManager::collapsedOrigin(frame, visible), origin);
    // Without a screen: the top edge kept, nothing clamped.
    QCOMPARE(WindowManager::collapsedOrigin(frame, std::nullopt), QPointF(frame.x(), frame.bottom() - 72));
}

void tst_WindowManager::throwTarget_data()
{
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<QPointF>("velocity");
    QTest::addColumn<QPointF>("origin");
    const QRectF bubble(1000, 400, 72, 72); // nearest: right
    QTest::newRow("fast left throw") << bubble << QPointF(-900, 150) << QPointF(6, 400);
    QTest::newRow("slow: nearest edge") << bubble << QPointF(150, 150) << QPointF(1440 - 78, 400);
    QTest::newRow("tie: horizontal rule") << QRectF(300, 400, 72, 72) << QPointF(300, -300) << QPointF(1440 - 78, 400);
    QTest::newRow("fast up") << bubble << QPointF(10, 500) << QPointF(1000, 875 - 78);
    QTest::newRow("fast down") << bubble << QPointF(10, -500) << QPointF(1000, 6);
    QTest::newRow("wider than the screen")
        << QRectF(0, 400, 1500, 72) << QPointF(-500, 0) << QPointF(1440 - 1500 - 6, 400);
}

void tst_WindowManager::throwTarget()
{
    QFETCH(QRectF, frame);
    QFETCH(QPointF, velocity);
    QFETCH(QPointF, origin);
    const QRectF t = WindowManager::floatingChatTargetFrame(frame, QRectF(0, 0, 1440, 875), velocity);
    QCOMPARE(t.topLeft(), origin);
    QCOMPARE(t.size(), frame.size());
}

void tst_WindowManager::releaseVelocity()
{
    WindowRig r;
    r.wm->showFloatingChat(std::nullopt);
    r.wm->setFloatingChatMode(FloatingChatMode::Collapsed);
    QCOMPARE(r.wm->floatingChatDragVelocity(), QPointF(0, 0));
    r.chat->setFrame(QRectF(0, 300, 72, 72));
    r.wm->handleFloatingChatPotentialDrag(); // a sample at t = 0
    QCOMPARE(r.wm->floatingChatDragVelocity(), QPointF(0, 0)); // one sample
    // The tracker samples every 16 ms: x at 10 until 0.05 s, 20 until 0.10 s,
    // 30 after; the last sample at 0.15 s. The oldest sample within 0.12 s is
    // the one at 0.032 s (x 10).
    for (int i = 1; i <= 3; ++i) {
        r.chat->setFrame(QRectF(10 * i, 300, 72, 72));
        r.clock.advance(50);
    }
    r.wm->floatingChatTrackerTick();
    const QPointF v = r.wm->floatingChatDragVelocity();
    QVERIFY2(std::abs(v.x() - 20 / 0.118) < 0.01, qPrintable(QString::number(v.x())));
    QCOMPARE(v.y(), 0.0);
    // Samples older than a quarter second are dropped.
    r.clock.advance(400);
    for (const auto &s : r.wm->floatingChatDragSamples())
        QVERIFY(s.time >= r.clock.monotonicMs() / 1000.0 - 0.25 - 1e-9);
}

void tst_WindowManager::dragEndsOnTrashOrSettles()
{
    WindowRig r;
    r.wm->showFloatingChat(std::nullopt);
    r.wm->setFloatingChatMode(FloatingChatMode::Collapsed);
    r.chat->setFrame(QRectF(600, 400, 72, 72));

    // A drag that ends exactly 70 points from the trash target: closed.
    r.chat->beginPotentialDrag();
    r.chat->onPotentialDragBegin();
    QVERIFY(r.wm->isTrackingFloatingChat());
    r.chat->frameWillChange(QRectF(620, 380, 72, 72), true);
    r.chat->setFrame(QRectF(620, 380, 72, 72));
    QCOMPARE(r.trashes.size(), 1);
    auto trash = r.trashes.first();
    // Trash: 160 x 120 centred, 24 above the visible bottom; target 48 above its bottom.
    QCOMPARE(trash->frame(), QRectF(640, 24, 160, 120));
    const QPointF centre(720, 72);
    r.screens.setPointer(centre + QPointF(0, 30));
    r.clock.advance(16);
    QVERIFY(r.wm->floatingChatTrashIsActive());
    QVERIFY(trash->active);
    r.chat->endDrag(centre + QPointF(70, 0));
    QVERIFY(!r.wm->floatingChatPanel());
    QVERIFY(!r.wm->isTrackingFloatingChat());
    QVERIFY(!trash->isVisible());

    // At 70.5 points it settles at an edge on the spring.
    r.wm->showFloatingChat(std::nullopt);
    r.wm->setFloatingChatMode(FloatingChatMode::Collapsed);
    r.chat->setFrame(QRectF(600, 400, 72, 72));
    r.chat->beginPotentialDrag();
    r.chat->onPotentialDragBegin();
    r.chat->setFrame(QRectF(100, 400, 72, 72));
    r.clock.advance(16); // the tracker notices the move
    QCOMPARE(r.trashes.size(), 2);
    r.chat->endDrag(centre + QPointF(70.5, 0));
    QVERIFY(r.wm->floatingChatPanel());
    QVERIFY(r.wm->floatingChatSpringAnimator());
    auto *first = r.wm->floatingChatSpringAnimator();
    // A second throw replaces the running animation.
    r.chat->beginPotentialDrag();
    r.chat->onPotentialDragBegin();
    r.chat->setFrame(QRectF(120, 400, 72, 72));
    r.clock.advance(16);
    r.chat->endDrag(QPointF(130, 430));
    QVERIFY(r.wm->floatingChatSpringAnimator());
    QVERIFY(r.wm->floatingChatSpringAnimator() != first);
    const QRectF target = r.wm->floatingChatSpringAnimator()->to();
    QCOMPARE(target.size(), QSizeF(72, 72));
    QVERIFY(target.x() == 6 || target.x() == 1440 - 78);
    r.clock.advance(3000);
    QCOMPARE(r.chat->frame(), target);
    QVERIFY(!r.wm->floatingChatSpringAnimator());

    // Docked: a drag end never moves it.
    r.wm->setFloatingChatMode(FloatingChatMode::Expanded);
    r.chat->beginPotentialDrag();
    r.chat->onPotentialDragBegin();
    r.chat->frameWillChange(QRectF(1000, 0, 420, 875), true);
    r.chat->endDrag(QPointF(500, 500));
    QVERIFY(!r.wm->floatingChatSpringAnimator());
    QCOMPARE(r.chat->frame(), QRectF(1020, 0, 420, 875));
}

void tst_WindowManager::pressWithoutMoveEndsTracking()
{
    WindowRig r;
    r.wm->showFloatingChat(std::nullopt);
    r.wm->setFloatingChatMode(FloatingChatMode::Collapsed);
    int starts = 0;
    auto hook = r.chat->onDragStart;
    r.chat->onDragStart = [&] {
        ++starts;
        hook();
    };
    r.chat->beginPotentialDrag();
    r.chat->onPotentialDragBegin();
    r.chat->frameWillChange(QRectF(0, 0, 72, 72), false); // moved by code, no button down
    r.clock.advance(100);
    QCOMPARE(starts, 0);
    // The press ends at its start origin: tracking and any trash end too.
    r.chat->endDrag(QPointF(10, 10));
    QVERIFY(!r.wm->isTrackingFloatingChat());
    QVERIFY(!r.wm->floatingChatTrashPanel());
    QVERIFY(!r.wm->floatingChatSpringAnimator());
    // Without a tracked press endDrag runs nothing.
    r.chat->endDrag(QPointF(10, 10));
}

void tst_WindowManager::closeAllTakesEverythingDown()
{
    WindowRig r;
    r.wm->showMainWindow();
    r.wm->showChatHub();
    r.wm->showCompactSignIn(QStringLiteral("x"), {});
    r.wm->showFloatingChat(std::nullopt);
    r.wm->closeAllWindows();
    QVERIFY(!r.desktops.first()->isVisible());
    QVERIFY(!r.hubs.first()->isVisible());
    QVERIFY(r.panels.first()->orderedOut);
    QVERIFY(!r.wm->signInPanel());
    QVERIFY(!r.wm->floatingChatPanel());
    QVERIFY(!r.wm->desktopSidebar().isActive());
    QVERIFY(!r.wm->isTrackingFloatingChat());
    // Kept: shown again without a new window.
    r.wm->showMainWindow();
    QCOMPARE(r.desktops.size(), 1);
}

VANTORIX_TEST(tst_WindowManager)
#include "tst_WindowManager.moc"

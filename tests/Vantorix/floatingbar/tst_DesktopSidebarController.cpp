// The desktop sidebar mode against memory windows: the docked frame, which
// windows move and how, what is put back, and re-arranging on a timer, a
// desktop switch and a screen change.

#include "floatingbar/DesktopSidebarController.h"
#include "floatingbar/MemoryManagedWindow.h"

#include "support/TestRunner.h"

#include "platform/desktop/memory/MemoryWindowSurfaces.h"
#include "platform/memory/MemoryScreenProvider.h"

#include <QSet>
#include <QTest>
#include <functional>
#include <memory>

namespace {
// Memory windows whose window manager can carry the moves it was asked for
// out while the window list is being read, and can leave windows off the
// list (on another desktop) while they still exist.
struct RigSurfaces : MemoryWindowSurfaces {
    std::function<void()> beforeListing;
    QSet<quintptr> unlisted;
    QList<DesktopWindowInfo> desktopWindows() const override
    {
        if (beforeListing)
            beforeListing();
        QList<DesktopWindowInfo> out;
        for (const DesktopWindowInfo &w : windows)
            if (!unlisted.contains(w.id))
                out.append(w);
        return out;
    }
};

// One 1440 x 900 screen without a menu bar: y up and y down agree on widths
// and on x, and the conversion of y is base - y.
struct SidebarRig {
    MemoryScreenProvider screens;
    RigSurfaces surfaces;
    ManualClock clock;
    std::unique_ptr<DesktopSidebarController> sidebar;
    std::shared_ptr<MemoryManagedWindow> panel = std::make_shared<MemoryManagedWindow>();
    QList<ManagedWindow *> own;
    SidebarRig()
    {
        screens.setScreens({MemoryScreenProvider::plainScreen("A", QRectF(0, 0, 1440, 900)),
                            MemoryScreenProvider::plainScreen("B", QRectF(1440, 0, 1280, 800))});
        screens.setMainScreenIndex(0);
        sidebar = std::make_unique<DesktopSidebarController>(
            DesktopSidebarController::Services{&screens, &surfaces, &clock, 100});
    }
    DesktopWindowInfo &add(quintptr id, QRect frame, qint64 pid = 7)
    {
        DesktopWindowInfo w;
        w.id = id;
        w.pid = pid;
        w.frame = frame;
        surfaces.windows.append(w);
        return surfaces.windows.last();
    }
    QRect frameOf(quintptr id) const { return surfaces.desktopWindow(id)->frame; }
    void activate(const QString &screen = QStringLiteral("A"))
    {
        for (const ScreenInfo &s : screens.screens())
            if (s.name == screen)
                sidebar->activate(panel, s, [this] { return own; });
    }
};
} // namespace

class tst_DesktopSidebarController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void targetFrame_data();
    void targetFrame();
    void docksAndMovesOtherWindows();
    void putsBackOnlyUntouchedWindows();
    void ownWindows();
    void rearrangesWhileOn();
    void movesCarriedOutLater();
    void movesLandingMeanwhileArePutBack_data();
    void movesLandingMeanwhileArePutBack();
    void screenChangeRedocks();
};

void tst_DesktopSidebarController::targetFrame_data()
{
    QTest::addColumn<QRectF>("window");
    QTest::addColumn<QRectF>("expected");
    QTest::addColumn<QRectF>("ownExpected");
    // Visible 0..1440, panel at 1020.
    QTest::newRow("100..1300: to 0, 1012 wide")
        << QRectF(100, 50, 1200, 600) << QRectF(0, 50, 1012, 600) << QRectF(100, 50, 912, 600);
    QTest::newRow("200..800 stays") << QRectF(200, 50, 600, 600) << QRectF(200, 50, 600, 600)
                                    << QRectF(200, 50, 600, 600);
    QTest::newRow("ends 8 before: stays")
        << QRectF(412, 0, 600, 600) << QRectF(412, 0, 600, 600) << QRectF(412, 0, 600, 600);
    QTest::newRow("ends 7 before: moved")
        << QRectF(413, 0, 600, 600) << QRectF(412, 0, 600, 600) << QRectF(413, 0, 599, 600);
    QTest::newRow("700..1300: own one moved to keep 480")
        << QRectF(700, 0, 600, 600) << QRectF(412, 0, 600, 600) << QRectF(532, 0, 480, 600);
    QTest::newRow("900..1300, narrower than 480: moved whole")
        << QRectF(900, 0, 400, 600) << QRectF(612, 0, 400, 600) << QRectF(612, 0, 400, 600);
    QTest::newRow("left of the visible frame: back on it")
        << QRectF(-100, 0, 1300, 600) << QRectF(0, 0, 1012, 600) << QRectF(0, 0, 1012, 600);
    QTest::newRow("outside the visible frame")
        << QRectF(2000, 0, 600, 600) << QRectF(2000, 0, 600, 600) << QRectF(2000, 0, 600, 600);
}

void tst_DesktopSidebarController::targetFrame()
{
    QFETCH(QRectF, window);
    QFETCH(QRectF, expected);
    QFETCH(QRectF, ownExpected);
    QCOMPARE(DesktopSidebarController::targetFrame(window, QRectF(1020, 0, 420, 900), QRectF(0, 0, 1440, 900)),
             expected);
    // The application's own window keeps its left edge while it can.
    QCOMPARE(DesktopSidebarController::targetFrame(window, QRectF(1020, 0, 420, 900), QRectF(0, 0, 1440, 900), true),
             ownExpected);
    QCOMPARE(DesktopSidebarController::sidebarWidth(QRectF(0, 0, 1000, 700)), 340.0);
}

void tst_DesktopSidebarController::docksAndMovesOtherWindows()
{
    SidebarRig r;
    r.add(1, QRect(100, 50, 1200, 600));
    r.add(2, QRect(200, 60, 600, 600));
    r.add(3, QRect(100, 70, 1200, 600)).fullScreen = true;
    r.add(4, QRect(100, 80, 1200, 600)).minimized = true;
    r.add(5, QRect(100, 90, 1200, 600)).standard = false; // a dialog
    r.add(6, QRect(100, 100, 1200, 600), 100); // ours
    r.add(7, QRect(1000, 100, 1200, 600)); // centre on screen B
    r.add(8, QRect(1500, 100, 800, 600)); // on screen B
    r.add(9, QRect(300, 100, 1000, 600));
    r.surfaces.refusingMoves.insert(9);
    const QList<DesktopWindowInfo> before = r.surfaces.windows;
    r.activate();
    QCOMPARE(r.panel->frame(), QRectF(1020, 0, 420, 900));
    QVERIFY(!r.panel->movable);
    QCOMPARE(r.panel->level, WindowLevel::Floating);
    QCOMPARE(r.frameOf(1), QRect(0, 50, 1012, 600));
    for (quintptr untouched : {2, 3, 4, 5, 6, 7, 8, 9})
        QCOMPARE(r.frameOf(untouched), before[int(untouched) - 1].frame);
    QCOMPARE(r.sidebar->saved().size(), 1); // the refused move is not recorded
    QCOMPARE(r.sidebar->panel(), r.panel.get());

    // Once moved, never again while the mode lasts.
    r.surfaces.windows[0].frame = QRect(100, 50, 1200, 600);
    r.sidebar->arrange();
    QCOMPARE(r.frameOf(1), QRect(100, 50, 1200, 600));

    // Not allowed to arrange other windows: only the panel is docked.
    SidebarRig blocked;
    blocked.surfaces.arrangeable = false;
    blocked.add(1, QRect(100, 50, 1200, 600));
    blocked.activate();
    QCOMPARE(blocked.frameOf(1), QRect(100, 50, 1200, 600));
}

void tst_DesktopSidebarController::putsBackOnlyUntouchedWindows()
{
    SidebarRig r;
    r.add(1, QRect(100, 50, 1200, 600));
    r.add(2, QRect(150, 60, 1200, 600));
    r.add(3, QRect(160, 70, 1200, 600));
    r.activate();
    r.surfaces.windows[1].frame.translate(3, 0); // the user moved it by 3 points
    r.surfaces.windows.removeAt(2); // closed
    r.sidebar->deactivate();
    QCOMPARE(r.frameOf(1), QRect(100, 50, 1200, 600));
    QCOMPARE(r.frameOf(2), QRect(3, 60, 1012, 600));
    QVERIFY(!r.sidebar->isActive());
    QVERIFY(!r.sidebar->panel());
    QVERIFY(r.sidebar->saved().isEmpty());
    r.sidebar->deactivate(); // when off: nothing
}

void tst_DesktopSidebarController::ownWindows()
{
    SidebarRig r;
    MemoryManagedWindow desktop(QRectF(100, 50, 1200, 700)), hidden(QRectF(100, 50, 1200, 700)),
        full(QRectF(100, 50, 1200, 700)), elsewhere(QRectF(1500, 50, 600, 500));
    desktop.makeKeyAndOrderFront();
    full.makeKeyAndOrderFront();
    full.fullScreen = true;
    elsewhere.makeKeyAndOrderFront();
    r.own = {&desktop, &hidden, &full, &elsewhere};
    r.activate();
    // Narrowed from its right: the left edge stays where the user had it.
    QCOMPARE(desktop.frame(), QRectF(100, 50, 912, 700));
    QCOMPARE(hidden.frame(), QRectF(100, 50, 1200, 700));
    QCOMPARE(full.frame(), QRectF(100, 50, 1200, 700));
    QCOMPARE(elsewhere.frame(), QRectF(1500, 50, 600, 500));
    r.sidebar->deactivate();
    QCOMPARE(desktop.frame(), QRectF(100, 50, 1200, 700));
}

void tst_DesktopSidebarController::rearrangesWhileOn()
{
    SidebarRig r;
    r.activate();
    r.add(1, QRect(100, 50, 1200, 600)); // opened later
    r.clock.advance(1500);
    QCOMPARE(r.frameOf(1), QRect(0, 50, 1012, 600));
    r.add(2, QRect(200, 50, 1200, 600)); // on the desktop switched to
    QVERIFY(r.surfaces.desktopSwitched);
    r.surfaces.desktopSwitched();
    QCOMPARE(r.frameOf(2), QRect(0, 50, 1012, 600));
    // Activating again with the same panel and screen keeps what was saved.
    r.activate();
    QCOMPARE(r.sidebar->saved().size(), 2);
    // Another screen: what was moved goes back first.
    r.activate(QStringLiteral("B"));
    QCOMPARE(r.frameOf(1), QRect(100, 50, 1200, 600));
    QCOMPARE(r.panel->frame(), QRectF(1440 + 1280 - 420, 0, 420, 800));
    r.sidebar->deactivate();
    QVERIFY(!r.surfaces.desktopSwitched);
    r.clock.advance(5000);
    QCOMPARE(r.clock.pendingTimers(), 0);
}

void tst_DesktopSidebarController::movesCarriedOutLater()
{
    // The window manager carries a move out after the request returns: it is
    // recorded at the next arrangement and put back at the end.
    SidebarRig r;
    r.surfaces.deferMoves = true;
    r.add(1, QRect(100, 50, 1200, 600));
    r.activate();
    QVERIFY(r.sidebar->saved().isEmpty());
    r.surfaces.applyDeferredMoves();
    QCOMPARE(r.frameOf(1), QRect(0, 50, 1012, 600));
    r.clock.advance(1500);
    QCOMPARE(r.sidebar->saved().size(), 1);
    QCOMPARE(r.surfaces.moves.size(), 1); // not asked twice
    r.sidebar->deactivate();
    r.surfaces.applyDeferredMoves();
    QCOMPARE(r.frameOf(1), QRect(100, 50, 1200, 600));
}

void tst_DesktopSidebarController::movesLandingMeanwhileArePutBack_data()
{
    QTest::addColumn<QString>("lands");
    QTest::newRow("while the list is read") << "listing";
    QTest::newRow("after a pass that did not list it") << "unlisted";
    QTest::newRow("after the mode ended") << "ended";
}

void tst_DesktopSidebarController::movesLandingMeanwhileArePutBack()
{
    // A move still outstanding at an arrangement, or when the mode ends,
    // that lands during or after it is put back at the end all the same.
    QFETCH(QString, lands);
    SidebarRig r;
    r.surfaces.deferMoves = true;
    r.add(1, QRect(100, 50, 1200, 600));
    r.activate();
    QVERIFY(r.sidebar->saved().isEmpty());
    if (lands == "listing") {
        r.surfaces.beforeListing = [&r] { r.surfaces.applyDeferredMoves(); };
        r.clock.advance(1500);
        QCOMPARE(r.sidebar->saved().size(), 1);
    } else if (lands == "unlisted") {
        r.surfaces.unlisted.insert(1);
        r.clock.advance(1500);
        r.surfaces.applyDeferredMoves();
        r.surfaces.unlisted.clear();
    }
    if (lands != "ended")
        QCOMPARE(r.frameOf(1), QRect(0, 50, 1012, 600));
    r.sidebar->deactivate();
    r.surfaces.applyDeferredMoves();
    QCOMPARE(r.frameOf(1), QRect(100, 50, 1200, 600));
}

void tst_DesktopSidebarController::screenChangeRedocks()
{
    SidebarRig r;
    r.add(1, QRect(100, 50, 1200, 600));
    r.activate(QStringLiteral("B"));
    // Screen B goes away: back on the main screen, windows put back and moved again.
    r.screens.setScreens({MemoryScreenProvider::plainScreen("A", QRectF(0, 0, 1440, 900))});
    r.sidebar->screensChanged();
    QVERIFY(r.sidebar->isActive());
    QCOMPARE(r.panel->frame(), QRectF(1020, 0, 420, 900));
    QCOMPARE(r.frameOf(1), QRect(0, 50, 1012, 600));
}

VANTORIX_TEST(tst_DesktopSidebarController)
#include "tst_DesktopSidebarController.moc"

// The floating bar's decisions: clickable pill per state, hover growth,
// clicks on prompts, dragging, placement on screens, focus for a web command.

#include "floatingbar/FloatingBarController.h"

#include "foundation/FoundationSettings.h"
#include "support/TakeStateDriver.h"
#include "floatingbar/FloatingBarFocusCoordinator.h"

#include "SurfaceRig.h"
#include "support/TestRunner.h"

#include <QSignalSpy>
#include <QTest>

namespace {
struct BarRig : SurfaceRig {
    FloatingBarFocusCoordinator focus;
    std::unique_ptr<FloatingBarController> bar;
    int signIns = 0, permissions = 0, upgrades = 0;
    bool active = true;
    explicit BarRig(const QString &placement = QStringLiteral("bottom")) : SurfaceRig(placement)
    {
        FloatingBarController::Services s = barServices(focus);
        s.showSignInPrompt = [this] { ++signIns; };
        s.openPermissionsSettings = [this] { ++permissions; };
        s.openUpgradePage = [this] { ++upgrades; };
        s.applicationActive = [this] { return active; };
        bar = std::make_unique<FloatingBarController>(s);
        bar->showBar();
    }
    void signOut()
    {
        defaults.remove(foundationsettings::kConnectedUserEmail.name);
        status->refresh();
    }
    // A press and release at the pill's centre, `heldMs` apart.
    void click(qint64 heldMs = 100)
    {
        const QPointF c = bar->visiblePillRect().center();
        bar->mousePressed(c, bar->frame().topLeft() + c);
        clock.advance(heldMs);
        bar->mouseReleased(c);
    }
};
} // namespace

class tst_FloatingBarController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultPlace();
    void pill_data();
    void pill();
    void hoverGrowsAfterADelay();
    void clicks();
    void dragMovesAndReturnsToRestSize();
    void clicksOnAGrownBarNeverGrowItFurther();
    void showBarMovesToThePointersScreen();
    void emailChangeRefreshesAtOnce();
    void nothingTicksAtRest();
    void webCommandTakesTheKeyboard();
    void recordingClearsTheFlash();
};

void tst_FloatingBarController::defaultPlace()
{
    BarRig r;
    // Centred on the visible frame, 40 points above its bottom (y up).
    QCOMPARE(r.bar->frame(), QRectF(720 - 150, 40, 300, 84));
}

void tst_FloatingBarController::pill_data()
{
    QTest::addColumn<QString>("placement");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QRectF>("pill");
    QTest::newRow("idle") << "bottom"
                          << "" << QRectF(98, 22, 104, 40);
    QTest::newRow("signed out") << "bottom"
                                << "signedOut" << QRectF(94, 22, 112, 40);
    QTest::newRow("recording") << "bottom"
                               << "recording" << QRectF(0, 14, 300, 56);
    QTest::newRow("glow, recording") << "glow"
                                     << "recording" << QRectF();
    QTest::newRow("glow, signed out") << "glow"
                                      << "signedOut" << QRectF(94, 22, 112, 40);
    QTest::newRow("limit flash") << "bottom"
                                 << "limit" << QRectF(0, 14, 300, 56);
    QTest::newRow("web command") << "glow"
                                 << "web" << QRectF(0, 0, 300, 84);
    QTest::newRow("command icon") << "glow"
                                  << "icon" << QRectF(0, 14, 300, 56);
}

void tst_FloatingBarController::pill()
{
    QFETCH(QString, placement);
    QFETCH(QString, state);
    QFETCH(QRectF, pill);
    BarRig r(placement);
    if (state == "signedOut")
        r.signOut();
    if (state == "recording")
        TakeStateDriver(*r.vm).setIsRecording(true);
    if (state == "limit")
        r.status->flash(TakeFlash::LimitReached);
    if (state == "web") {
        VoiceCommand c;
        c.id = "w";
        r.vm->presentPendingWebCommand(c);
    }
    if (state == "icon")
        TakeStateDriver(*r.vm).setExecutedCommandIcon(QStringLiteral("globe"));
    QCOMPARE(r.bar->visiblePillRect(), pill);
    QCOMPARE(r.bar->inputRect(), pill);
}

void tst_FloatingBarController::hoverGrowsAfterADelay()
{
    BarRig r;
    QSignalSpy frames(r.bar.get(), &FloatingBarController::frameRequested);
    r.bar->pointerInside(true);
    QVERIFY(r.status->isHovered());
    QCOMPARE(r.bar->cursor(), FloatingBarController::Cursor::OpenHand);
    r.clock.advance(700);
    r.bar->pointerInside(false); // left before 0.8 s: nothing
    r.clock.advance(1000);
    QCOMPARE(frames.count(), 0);
    r.bar->pointerInside(true);
    r.clock.advance(800);
    QCOMPARE(frames.count(), 1);
    const QRectF grown = frames.last().at(0).toRectF();
    QCOMPARE(grown.size(), QSizeF(315, 88.2));
    QCOMPARE(grown.center(), QRectF(570, 40, 300, 84).center());
    QCOMPARE(frames.last().at(1).toInt(), 300);
    r.bar->pointerInside(false);
    QCOMPARE(r.bar->frame(), QRectF(570, 40, 300, 84));
    QCOMPARE(r.bar->cursor(), FloatingBarController::Cursor::Arrow);
}

void tst_FloatingBarController::clicks()
{
    BarRig r;
    r.signOut();
    r.bar->pointerInside(true);
    QCOMPARE(r.bar->cursor(), FloatingBarController::Cursor::PointingHand);
    r.click(400); // held too long: no click
    QCOMPARE(r.signIns, 0);
    r.click(100);
    QCOMPARE(r.signIns, 1);

    BarRig l;
    l.status->flash(TakeFlash::LimitReached);
    l.click();
    QCOMPARE(l.upgrades, 1);
    QVERIFY(!l.status->flash());

    // With the island showing the take, the limit click falls to the other rules.
    BarRig n;
    n.signOut();
    n.status->setOnNotch(true);
    n.status->flash(TakeFlash::LimitReached);
    n.click();
    QCOMPARE(n.upgrades, 0);
    QCOMPARE(n.signIns, 1);
}

void tst_FloatingBarController::dragMovesAndReturnsToRestSize()
{
    BarRig r;
    r.bar->pointerInside(true);
    r.clock.advance(800);
    const QRectF grown = r.bar->frame();
    QCOMPARE(grown.size(), QSizeF(315, 88.2));
    QSignalSpy alpha(r.bar.get(), &FloatingBarController::alphaRequested);
    const QPointF c = r.bar->visiblePillRect().center();
    r.bar->mousePressed(c, QPointF(700, 90));
    QVERIFY(r.bar->isDragging());
    QCOMPARE(r.bar->inputRect(), QRectF(QPointF(0, 0), grown.size()));
    r.bar->mouseDragged(QPointF(760, 190));
    // The grown size holds while the bar moves.
    QCOMPARE(r.bar->frame(), grown.translated(60, 100));
    r.clock.advance(200);
    r.bar->mouseReleased(c);
    QVERIFY(!r.bar->isDragging());
    // The drag's end: the rest size about the bar's new centre.
    QCOMPARE(r.bar->frame().size(), QSizeF(300, 84));
    QCOMPARE(r.bar->frame().center(), grown.translated(60, 100).center());
    QCOMPARE(alpha.count(), 2);
    QCOMPARE(alpha.at(0).at(0).toDouble(), 0.9);
    QCOMPARE(alpha.at(1).at(0).toDouble(), 1.0);
}

void tst_FloatingBarController::clicksOnAGrownBarNeverGrowItFurther()
{
    BarRig r;
    const QRectF rest = r.bar->frame();
    for (int round = 0; round < 5; ++round) {
        r.bar->pointerInside(true);
        r.clock.advance(800);
        QCOMPARE(r.bar->frame().size(), QSizeF(315, 88.2));
        r.click();
        QCOMPARE(r.bar->frame(), rest);
        // Still over the pill after the click: no growth until the pointer
        // leaves and comes back.
        r.clock.advance(2000);
        QCOMPARE(r.bar->frame(), rest);
        r.bar->pointerInside(false);
        QCOMPARE(r.bar->frame(), rest);
    }
}

void tst_FloatingBarController::showBarMovesToThePointersScreen()
{
    BarRig r;
    r.screens.setScreens(
        {r.screens.screens().first(), MemoryScreenProvider::plainScreen("Right", QRectF(1440, 0, 1920, 1080))});
    r.screens.setPointer(QPointF(2000, 500));
    r.bar->showBar();
    QCOMPARE(r.bar->frame(), QRectF(1440 + 960 - 150, 40, 300, 84));
    // A bar the user dragged elsewhere on the same screen stays.
    r.bar->windowMoved(QRectF(1500, 600, 300, 84));
    r.bar->showBar();
    QCOMPARE(r.bar->frame(), QRectF(1500, 600, 300, 84));
}

void tst_FloatingBarController::emailChangeRefreshesAtOnce()
{
    BarRig r;
    QVERIFY(!r.status->isSignedOut());
    r.defaults.remove(foundationsettings::kConnectedUserEmail.name);
    r.vm->setUserEmail(QStringLiteral("b@example.com"));
    QVERIFY(r.status->isSignedOut());
    // The stored e-mail is followed by itself, at once: nothing polls it.
    r.defaults.setString(foundationsettings::kConnectedUserEmail.name, QStringLiteral("b@example.com"));
    QVERIFY(!r.status->isSignedOut());
}

void tst_FloatingBarController::nothingTicksAtRest()
{
    BarRig r;
    const int atRest = r.clock.pendingTimers();
    r.clock.advance(60000);
    QCOMPARE(r.clock.pendingTimers(), atRest);
    QCOMPARE(atRest, 0);
    // What the refresh reads still reaches the bar: a permission that went
    // away unannounced shows at the latest when a take starts.
    r.microphone = false;
    QVERIFY(!r.status->missingAccess().has_value());
    TakeStateDriver(*r.vm).setIsRecording(true);
    QCOMPARE(r.status->missingAccess(), std::optional<MissingAccess>(MissingAccess::Microphone));
}

void tst_FloatingBarController::webCommandTakesTheKeyboard()
{
    BarRig r;
    QSignalSpy shows(r.bar.get(), &FloatingBarController::showRequested);
    VoiceCommand c;
    c.id = "w";
    r.vm->presentPendingWebCommand(c);
    QVERIFY(r.bar->wantsKeyboardFocus());
    QCOMPARE(shows.count(), 1);
    QVERIFY(shows.last().at(0).toBool());
    QVERIFY(r.focus.isFocused(FloatingBarFocusCoordinator::Field::WebCommandInput));
    const int token = r.focus.refocusToken();
    r.clock.advance(500);
    QCOMPARE(r.focus.refocusToken(), token + 1); // re-asserted every 0.5 s
    r.active = false;
    r.clock.advance(500);
    QCOMPARE(r.focus.refocusToken(), token + 1); // another application has the keyboard
    QCOMPARE(shows.count(), 2);
    r.vm->dismissPendingWebCommand();
    QVERIFY(!r.focus.lastFocusedField());
    const int after = r.focus.refocusToken();
    r.clock.advance(5000);
    QCOMPARE(r.focus.refocusToken(), after);
}

void tst_FloatingBarController::recordingClearsTheFlash()
{
    BarRig r;
    r.status->flash(TakeFlash::Typed);
    QCOMPARE(r.bar->displayMode(), BarDisplayMode::FlashTyped);
    TakeStateDriver(*r.vm).setIsRecording(true);
    QVERIFY(!r.status->flash());
    QCOMPARE(r.bar->displayMode(), BarDisplayMode::Recording);
}

VANTORIX_TEST(tst_FloatingBarController)
#include "tst_FloatingBarController.moc"

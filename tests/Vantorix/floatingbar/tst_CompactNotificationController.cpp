// Notification cards on a hand-driven clock: stacking, expiry, hover pause,
// drag and release, island cards under a notch, reduce motion.

#include "floatingbar/CompactNotificationController.h"
#include "floatingbar/FloatingBarSettings.h"
#include "floatingbar/IslandNotificationModel.h"

#include "floatingbar/MemoryCardSurfaces.h"
#include "support/TestRunner.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemoryScreenProvider.h"

#include <QTest>

namespace {
// A 1440 × 900 screen with a 25 pt menu strip; y upwards, so the visible top is 875.
struct CompactNotificationControllerRig {
    UserDefaults defaults;
    ManualClock clock;
    MemoryScreenProvider screens;
    MemoryCardSurfaces surfaces;
    bool reduceMotion = false;
    std::unique_ptr<CompactNotificationController> cards;
    int iconsDrawn = 0;
    explicit CompactNotificationControllerRig(bool notch = false)
    {
        if (notch) {
            screens.setScreens({MemoryScreenProvider::notchedScreen("Built-in", QRectF(0, 0, 1512, 982), 185, 32)});
            defaults.setString(floatingbarsettings::kPlacement.name, QStringLiteral("notch"));
        } else {
            screens.setScreens({MemoryScreenProvider::plainScreen("Screen", QRectF(0, 0, 1440, 900), 25)});
            defaults.setString(floatingbarsettings::kPlacement.name, QStringLiteral("bottom"));
        }
        screens.setMainScreenIndex(0);
        screens.setPointer(QPointF(700, 400));
        CompactNotificationController::Services s;
        s.screens = &screens;
        s.defaults = &defaults;
        s.scheduler = &clock;
        s.surfaces = &surfaces;
        s.reduceMotion = [this] { return reduceMotion; };
        s.appIcon = [this] {
            ++iconsDrawn;
            QImage icon(4, 4, QImage::Format_ARGB32_Premultiplied);
            icon.fill(Qt::red);
            return icon;
        };
        cards = std::make_unique<CompactNotificationController>(s);
    }
    QUuid post(const QString &message, std::optional<double> duration = 5.0)
    {
        CompactNotificationController::Request r;
        r.message = message;
        r.duration = duration;
        return cards->post(r);
    }
    MemoryCardSurface *surface(int i) { return surfaces.made.at(i); }
    QStringList messages() const
    {
        QStringList out;
        for (const auto &item : cards->items())
            out << surfaces.record(item->panel.get())->content.message;
        return out;
    }
};
} // namespace

class tst_CompactNotificationController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stackNewestOnTop();
    void expiryAndWaitingCards();
    void hoverPausesForTheWholeDuration();
    void release_data();
    void release();
    void dragFadesAndKeepsItsSlot();
    void exampleReplacesExample();
    void buttonsDismissBeforeTheirAction();
    void islandCardsHangFromTheNotch();
    void reduceMotion();
    void kindStaysWhenPlacementChanges();
};

void tst_CompactNotificationController::stackNewestOnTop()
{
    CompactNotificationControllerRig r;
    r.post("one");
    r.post("two");
    QCOMPARE(r.surface(1)->frame(), QRectF(1440 - 340 - 12, 875 - 12 - 52, 340, 52));
    QCOMPARE(r.surface(0)->frame(), QRectF(1440 - 340 - 12, 875 - 12 - 52 - 9 - 52, 340, 52));
    QCOMPARE(r.surface(0)->spec.level, 25);
    QVERIFY(r.surface(0)->spec.shadow);
    QVERIFY(r.surface(0)->shown);
    QCOMPARE(r.surface(0)->alpha(), 1.0);
    QCOMPARE(r.surface(0)->lastAnimationMs, 180);
    // The pointer moves to another screen: the stack follows at the next layout.
    r.screens.setScreens(
        {r.screens.screens().first(), MemoryScreenProvider::plainScreen("Right", QRectF(1440, 0, 1920, 1080))});
    r.screens.setPointer(QPointF(2000, 500));
    r.post("three");
    QCOMPARE(r.surface(2)->frame().topLeft(), QPointF(1440 + 1920 - 340 - 12, 1080 - 12 - 52));
}

void tst_CompactNotificationController::expiryAndWaitingCards()
{
    CompactNotificationControllerRig r;
    r.post("short", 2.4);
    const QUuid waiting = r.post("waits", std::nullopt);
    r.clock.advance(2399);
    QCOMPARE(r.cards->items().size(), size_t(2));
    r.clock.advance(1);
    QCOMPARE(r.messages(), QStringList{"waits"});
    QVERIFY(!r.surface(0)->closed); // fading
    r.clock.advance(180);
    QVERIFY(r.surface(0)->closed);
    // The older card moved up into the freed slot at once.
    QCOMPARE(r.surface(1)->frame().y(), 875.0 - 12 - 52);
    r.clock.advance(3600 * 1000);
    QCOMPARE(r.messages(), QStringList{"waits"});
    r.cards->dismiss(QUuid::createUuid()); // unknown id: nothing
    r.cards->dismiss(waiting);
    QVERIFY(r.cards->items().empty());
}

void tst_CompactNotificationController::hoverPausesForTheWholeDuration()
{
    CompactNotificationControllerRig r;
    r.post("hover me", 3.0);
    r.clock.advance(1000);
    r.surface(0)->callbacks.hover(true);
    r.clock.advance(10000);
    QCOMPARE(r.cards->items().size(), size_t(1));
    r.surface(0)->callbacks.hover(false);
    r.clock.advance(2999);
    QCOMPARE(r.cards->items().size(), size_t(1));
    r.clock.advance(1);
    QVERIFY(r.cards->items().empty());
}

void tst_CompactNotificationController::release_data()
{
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("velocity");
    QTest::addColumn<int>("direction"); // 0: springs back
    QTest::newRow("75, slow") << 75.0 << 10.0 << 0;
    QTest::newRow("76, slow") << 76.0 << 10.0 << 1;
    QTest::newRow("-76") << -76.0 << 0.0 << -1;
    QTest::newRow("30, fast along") << 30.0 << 700.0 << 1;
    QTest::newRow("30, fast against") << 30.0 << -700.0 << 0;
    QTest::newRow("-30, fast along") << -30.0 << -700.0 << -1;
    QTest::newRow("20, fast") << 20.0 << 900.0 << 0;
    QTest::newRow("30, 650") << 30.0 << 650.0 << 0;
}

void tst_CompactNotificationController::release()
{
    QFETCH(double, dx);
    QFETCH(double, velocity);
    QFETCH(int, direction);
    CompactNotificationControllerRig r;
    r.post("drag me", 4.0);
    MemoryCardSurface *s = r.surface(0);
    const QRectF start = s->frame();
    s->callbacks.drag(dx / 2);
    s->callbacks.drag(dx);
    s->callbacks.release(dx, velocity);
    if (direction == 0) {
        QCOMPARE(r.cards->items().size(), size_t(1));
        QCOMPARE(s->frame(), start);
        QCOMPARE(s->alpha(), 1.0);
        QCOMPARE(s->lastAnimationMs, 280);
        QCOMPARE(s->lastCurve, CardSurface::Curve::SpringBack);
        r.clock.advance(3999);
        QCOMPARE(r.cards->items().size(), size_t(1)); // the full duration again
        r.clock.advance(1);
        QVERIFY(r.cards->items().empty());
    } else {
        QVERIFY(r.cards->items().empty());
        QCOMPARE(s->frame().x(), start.x() + (340 + 24) * direction);
        QCOMPARE(s->alpha(), 0.0);
        r.clock.advance(180);
        QVERIFY(s->closed);
    }
}

void tst_CompactNotificationController::dragFadesAndKeepsItsSlot()
{
    CompactNotificationControllerRig r;
    r.post("old", std::nullopt);
    r.post("dragged");
    MemoryCardSurface *dragged = r.surface(1);
    const QRectF slot = dragged->frame();
    dragged->callbacks.drag(-40);
    QCOMPARE(dragged->alpha(), 1.0 - 40.0 / 340.0);
    QCOMPARE(dragged->frame().x(), slot.x() - 40);
    dragged->callbacks.drag(-238);
    QCOMPARE(dragged->alpha(), 0.3);
    dragged->callbacks.drag(-300);
    QCOMPARE(dragged->alpha(), 0.3);
    r.clock.advance(60000); // no expiry while dragging
    QCOMPARE(r.cards->items().size(), size_t(2));
    r.post("new");
    QCOMPARE(r.surface(2)->frame().y(), 875.0 - 12 - 52); // top slot
    QCOMPARE(dragged->frame().y(), slot.y()); // kept where it was dragged
    QCOMPARE(r.surface(0)->frame().y(), 875.0 - 12 - 3 * 52 - 2 * 9); // one further down
}

void tst_CompactNotificationController::exampleReplacesExample()
{
    CompactNotificationControllerRig r;
    // The icon is drawn for the first card that shows it, once.
    QCOMPARE(r.iconsDrawn, 0);
    r.cards->showExample();
    r.cards->showExample();
    QCOMPARE(r.messages(), QStringList{"Notifications show here"});
    QCOMPARE(r.iconsDrawn, 1);
    QCOMPARE(r.surfaces.record(r.cards->items().front()->panel.get())->content.icon.pixelColor(0, 0), QColor(Qt::red));
    r.clock.advance(2400);
    QVERIFY(r.cards->items().empty());
}

void tst_CompactNotificationController::buttonsDismissBeforeTheirAction()
{
    CompactNotificationControllerRig r;
    CompactNotificationController::Request req;
    req.message = QStringLiteral("with buttons");
    req.actionTitle = QStringLiteral("Open");
    int itemsWhenActionRan = -1;
    req.action = [&] { itemsWhenActionRan = int(r.cards->items().size()); };
    r.cards->post(req);
    auto action = r.surface(0)->callbacks.action;
    action();
    QCOMPARE(itemsWhenActionRan, 0);
    itemsWhenActionRan = -1;
    action(); // the card is gone: a second press does nothing
    QCOMPARE(itemsWhenActionRan, 0);
}

void tst_CompactNotificationController::islandCardsHangFromTheNotch()
{
    CompactNotificationControllerRig r(true);
    r.post("a");
    r.post("b");
    r.post("c");
    MemoryCardSurface *a = r.surface(0), *b = r.surface(1), *c = r.surface(2);
    QCOMPARE(a->spec.kind, NotificationCardKind::Island);
    QCOMPARE(a->spec.level, 27);
    QVERIFY(!a->spec.shadow);
    QVERIFY(!a->callbacks.drag);
    const double w = 185 + 220; // 405 > 380
    const double cx = 1512 / 2.0;
    QCOMPARE(a->frame(), QRectF(cx - w / 2, 982 - 32 - 46, w, 78));
    QCOMPARE(b->frame(), QRectF(cx - w / 2, 982 - 32 - 46 - 6 - 46, w, 46));
    QCOMPARE(c->frame(), QRectF(cx - w / 2, 982 - 32 - 46 - 6 - 52 - 46, w, 46));
    QVERIFY(a->spec.island->attached());
    QVERIFY(!b->spec.island->attached());
    QVERIFY(!a->spec.island->isOpen());
    r.clock.advance(0); // the next turn opens them
    QVERIFY(a->spec.island->isOpen());

    r.cards->dismiss(r.cards->items().front()->id);
    QVERIFY(!a->spec.island->isOpen());
    QVERIFY(b->spec.island->attached());
    QCOMPARE(b->frame(), QRectF(cx - w / 2, 982 - 32 - 46, w, 78));
    QCOMPARE(b->lastAnimationMs, 220);
    r.clock.advance(339);
    QVERIFY(!a->closed);
    r.clock.advance(1);
    QVERIFY(a->closed);
}

void tst_CompactNotificationController::reduceMotion()
{
    CompactNotificationControllerRig r(true);
    r.reduceMotion = true;
    r.post("a");
    r.post("b");
    r.clock.advance(0);
    r.cards->dismiss(r.cards->items().front()->id);
    QCOMPARE(r.surface(1)->animations, 0); // moved up at once
    r.clock.advance(0);
    QVERIFY(r.surface(0)->closed);

    CompactNotificationControllerRig c;
    c.reduceMotion = true;
    c.post("x");
    QCOMPARE(c.surface(0)->lastAnimationMs, 0);
    c.surface(0)->callbacks.drag(10);
    c.surface(0)->callbacks.release(10, 0);
    QCOMPARE(c.surface(0)->lastAnimationMs, 0);
}

void tst_CompactNotificationController::kindStaysWhenPlacementChanges()
{
    CompactNotificationControllerRig r(true);
    r.post("island");
    r.defaults.setString(floatingbarsettings::kPlacement.name, QStringLiteral("bottom"));
    r.post("compact");
    QCOMPARE(r.surface(0)->spec.kind, NotificationCardKind::Island);
    QCOMPARE(r.surface(1)->spec.kind, NotificationCardKind::Compact);
    // The island card keeps its place under the notch at the next layout.
    QCOMPARE(r.surface(0)->frame().y(), 982.0 - 32 - 46);
}

VANTORIX_TEST(tst_CompactNotificationController)
#include "tst_CompactNotificationController.moc"

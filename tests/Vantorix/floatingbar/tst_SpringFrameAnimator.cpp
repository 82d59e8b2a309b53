// The spring that carries a thrown panel to its resting frame, on a
// hand-driven clock: rest at once, the size on the first step, the clamped
// step, a throw that ends exactly at the target, and a window that goes away.

#include "floatingbar/MemoryFloatingPanel.h"
#include "floatingbar/SpringFrameAnimator.h"

#include "support/TestRunner.h"

#include <QCoreApplication>
#include <QTest>
#include <memory>

class tst_SpringFrameAnimator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void targetReachedAtRest();
    void throwSettlesExactlyOnce();
    void firstStepIsClamped();
    void windowGoneMidway();
    void withoutDisplayRefreshJumps();
};

void tst_SpringFrameAnimator::targetReachedAtRest()
{
    ManualClock clock;
    auto panel = std::make_shared<MemoryFloatingPanel>();
    panel->setFrame(QRectF(100, 100, 360, 540));
    int finished = 0;
    // Same origin, another size, no velocity: one step, the size applied, at rest.
    SpringFrameAnimator a(
        panel, QRectF(100, 100, 72, 72), QPointF(0, 0), [&] { ++finished; }, clock, &clock);
    a.start();
    clock.advance(16);
    QCOMPARE(a.tickCount(), 1);
    QVERIFY(a.isSettled());
    QCOMPARE(panel->frame(), QRectF(100, 100, 72, 72));
    QCOMPARE(finished, 1);
    QVERIFY(!a.isRunning());
}

void tst_SpringFrameAnimator::throwSettlesExactlyOnce()
{
    ManualClock clock;
    auto panel = std::make_shared<MemoryFloatingPanel>();
    panel->setFrame(QRectF(0, 300, 72, 72));
    int finished = 0;
    const QRectF target(300, 300, 72, 72);
    SpringFrameAnimator a(
        panel, target, QPointF(2000, 0), [&] { ++finished; }, clock, &clock);
    a.start();
    double furthest = 0;
    for (int i = 0; i < 200 && !a.isSettled(); ++i) {
        clock.advance(16);
        furthest = std::max(furthest, panel->frame().x());
    }
    QVERIFY(a.isSettled());
    QVERIFY(furthest > 300); // slightly under-damped: it overshoots before resting
    QCOMPARE(panel->frame(), target);
    QCOMPARE(finished, 1);
    // A step that was already due does nothing more.
    a.tick();
    clock.advance(100);
    QCOMPARE(finished, 1);
    QCOMPARE(panel->frame(), target);
}

void tst_SpringFrameAnimator::firstStepIsClamped()
{
    ManualClock clock;
    auto panel = std::make_shared<MemoryFloatingPanel>();
    panel->setFrame(QRectF(0, 0, 72, 72));
    SpringFrameAnimator a(panel, QRectF(100, 0, 72, 72), QPointF(0, 0), {}, clock, &clock);
    a.start();
    a.stop(); // no refresh for half a second: a stalled main thread
    clock.advance(500);
    a.tick();
    QCOMPARE(a.tickCount(), 1);
    const double dt = 1.0 / 30;
    const double v = 260 * 100 * dt; // from rest, 100 points away
    QCOMPARE(a.velocity().x(), v);
    QCOMPARE(panel->frame().x(), v * dt);
}

void tst_SpringFrameAnimator::windowGoneMidway()
{
    ManualClock clock;
    auto panel = std::make_shared<MemoryFloatingPanel>();
    panel->setFrame(QRectF(0, 0, 72, 72));
    int finished = 0;
    SpringFrameAnimator a(
        panel, QRectF(500, 0, 72, 72), QPointF(0, 0), [&] { ++finished; }, clock, &clock);
    a.start();
    clock.advance(48);
    const int ticks = a.tickCount();
    panel.reset();
    clock.advance(2000);
    QCOMPARE(a.tickCount(), ticks);
    QCOMPARE(finished, 0);
    a.finish(); // only stops
    QCOMPARE(finished, 0);
}

void tst_SpringFrameAnimator::withoutDisplayRefreshJumps()
{
    ManualClock clock;
    auto panel = std::make_shared<MemoryFloatingPanel>();
    panel->setFrame(QRectF(0, 0, 72, 72));
    int finished = 0;
    auto *a = new SpringFrameAnimator(
        panel, QRectF(40, 50, 72, 72), QPointF(0, 0), [&] { ++finished; }, clock, nullptr);
    a->start();
    QCOMPARE(panel->frame(), QRectF(0, 0, 72, 72));
    QCoreApplication::processEvents();
    QCOMPARE(panel->frame(), QRectF(40, 50, 72, 72));
    QCOMPARE(finished, 1);
    // An animator gone before that turn does nothing.
    auto *b = new SpringFrameAnimator(
        panel, QRectF(0, 0, 72, 72), QPointF(0, 0), [&] { ++finished; }, clock, nullptr);
    b->start();
    delete b;
    QCoreApplication::processEvents();
    QCOMPARE(panel->frame(), QRectF(40, 50, 72, 72));
    QCOMPARE(finished, 1);
    delete a;
}

VANTORIX_TEST(tst_SpringFrameAnimator)
#include "tst_SpringFrameAnimator.moc"

// The shelf's gesture intents: the tile swipe (direction lock, the dismiss
// distance, gaps and new gestures), the corner push and scrolling over the
// shelf.

#include "Holdwell/recentmedia/MediaShelfScrollIntent.h"
#include "Holdwell/recentmedia/MediaStackCornerIntent.h"
#include "Holdwell/recentmedia/MediaTileSwipeIntent.h"

#include "support/TestRunner.h"

#include <QTest>

namespace {
MediaShelfScrollInput swipeInput(double dx, double dy, double t, bool began = false, bool ended = false,
                                 bool cancelled = false, bool momentum = false, bool precise = true)
{
    MediaShelfScrollInput e;
    e.deltaX = dx;
    e.deltaY = dy;
    e.timestamp = t;
    e.began = began;
    e.ended = ended;
    e.cancelled = cancelled;
    e.momentum = momentum;
    e.precise = precise;
    return e;
}
const QRectF kScreenFrame(0, 0, 1440, 900);
} // namespace

class MediaGesturesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theDirectionIsDecidedAtFourPixels()
    {
        MediaTileSwipeIntent s;
        const QUuid tile = QUuid::createUuid();
        auto r = s.update(swipeInput(-3, 1, 1.0, true), tile);
        QVERIFY(!r.handled);
        QVERIFY(r.updates.isEmpty());
        // 5 across: the event that decides moves by its own travel only.
        r = s.update(swipeInput(-2, 0, 1.01), tile);
        QVERIFY(r.handled);
        QCOMPARE(r.updates, QList<MediaTileSwipeUpdate>{MediaTileSwipeUpdate::move(tile, -2)});
    }

    void aTieIsHorizontal()
    {
        MediaTileSwipeIntent s;
        const QUuid tile = QUuid::createUuid();
        QVERIFY(!s.update(swipeInput(-2, 2, 1.0, true), tile).handled);
        const auto r = s.update(swipeInput(-2, 2, 1.01), tile);
        QVERIFY(r.handled);
        QCOMPARE(s.target, std::optional<QUuid>(tile));
        QVERIFY(!s.vertical);
    }

    void theEndOfASwipe_data()
    {
        QTest::addColumn<double>("travel");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<int>("action");
        QTest::newRow("49.9 springs back") << -49.9 << false << int(MediaTileSwipeUpdate::Action::Cancel);
        QTest::newRow("50 dismisses") << -50.0 << false << int(MediaTileSwipeUpdate::Action::Dismiss);
        QTest::newRow("a cancelled phase springs back") << -80.0 << true << int(MediaTileSwipeUpdate::Action::Cancel);
    }
    void theEndOfASwipe()
    {
        QFETCH(double, travel);
        QFETCH(bool, cancelled);
        QFETCH(int, action);
        MediaTileSwipeIntent s;
        const QUuid tile = QUuid::createUuid();
        s.update(swipeInput(-5, 0, 1.0, true), tile);
        s.update(swipeInput(travel + 5, 0, 1.05), tile);
        const auto r = s.update(swipeInput(0, 0, 1.1, false, !cancelled, cancelled), tile);
        QVERIFY(r.handled);
        QCOMPARE(r.updates.size(), 1);
        QCOMPARE(int(r.updates.first().action), action);
        // Later events of the gesture stay handled and move nothing.
        const auto after = s.update(swipeInput(-10, 0, 1.15), tile);
        QVERIFY(after.handled);
        QVERIFY(after.updates.isEmpty());
    }

    void theOffsetNeverGoesRight()
    {
        MediaTileSwipeIntent s;
        const QUuid tile = QUuid::createUuid();
        s.update(swipeInput(5, 0, 1.0, true), tile);
        auto r = s.update(swipeInput(3, 0, 1.01), tile);
        QCOMPARE(r.updates, QList<MediaTileSwipeUpdate>{MediaTileSwipeUpdate::move(tile, 0)});
        r = s.update(swipeInput(-20, 0, 1.02), tile);
        QCOMPARE(r.updates.first().offset, -20.0);
        r = s.update(swipeInput(30, 0, 1.03), tile);
        QCOMPARE(r.updates.first().offset, 0.0);
    }

    void aPauseOrANewGestureSpringsBackTheOldTarget_data()
    {
        QTest::addColumn<bool>("began");
        QTest::addColumn<double>("at");
        QTest::newRow("a began phase") << true << 1.1;
        QTest::newRow("a pause of more than 0.4 s") << false << 1.6;
    }
    void aPauseOrANewGestureSpringsBackTheOldTarget()
    {
        QFETCH(bool, began);
        QFETCH(double, at);
        MediaTileSwipeIntent s;
        const QUuid first = QUuid::createUuid(), second = QUuid::createUuid();
        s.update(swipeInput(-5, 0, 1.0, true), first);
        s.update(swipeInput(-5, 0, 1.05), first);
        const auto r = s.update(swipeInput(-6, 0, at, began), second);
        QCOMPARE(r.updates.size(), 2);
        QCOMPARE(r.updates.at(0), MediaTileSwipeUpdate::cancel(first));
        QCOMPARE(r.updates.at(1), MediaTileSwipeUpdate::move(second, -6));
    }

    void momentumNeitherMovesNorDismisses()
    {
        MediaTileSwipeIntent s;
        const QUuid tile = QUuid::createUuid();
        s.update(swipeInput(-10, 0, 1.0, true), tile);
        const auto r = s.update(swipeInput(-100, 0, 1.05, false, false, false, true), tile);
        QVERIFY(r.handled);
        QVERIFY(r.updates.isEmpty());
    }

    void wheelStepsAndVerticalSwipesAreNotSwipes()
    {
        MediaTileSwipeIntent s;
        const QUuid tile = QUuid::createUuid();
        QVERIFY(!s.update(swipeInput(-10, 0, 1.0, true, false, false, false, false), tile).handled);
        MediaTileSwipeIntent v;
        v.update(swipeInput(-1, -5, 1.0, true), tile);
        QVERIFY(v.vertical);
        QVERIFY(!v.update(swipeInput(-30, 0, 1.01), tile).handled);
    }

    void theCornerPush_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<double>("delta");
        QTest::addColumn<int>("expected");
        using A = MediaStackCornerIntent::Action;
        QTest::newRow("down at the bottom edge") << QPointF(50, 0) << 12.0 << int(A::Reveal);
        QTest::newRow("at the strip's right edge, 1 above the bottom") << QPointF(108, 1) << 12.0 << int(A::Reveal);
        QTest::newRow("up at the top edge") << QPointF(50, 900) << -12.0 << int(A::Hide);
        QTest::newRow("outside the strip") << QPointF(108.5, 0) << 12.0 << int(A::None);
        QTest::newRow("up at the bottom edge") << QPointF(50, 0) << -12.0 << int(A::None);
        QTest::newRow("down at the top edge") << QPointF(50, 900) << 12.0 << int(A::None);
    }
    void theCornerPush()
    {
        QFETCH(QPointF, at);
        QFETCH(double, delta);
        QFETCH(int, expected);
        MediaStackCornerIntent c;
        // 48 px of pushing in four events.
        MediaStackCornerIntent::Action last = MediaStackCornerIntent::Action::None;
        for (int i = 0; i < 4; ++i) {
            last = c.update(at, delta, 1.0 + i * 0.05, kScreenFrame);
            if (i < 3)
                QCOMPARE(int(last), int(MediaStackCornerIntent::Action::None));
        }
        QCOMPARE(int(last), expected);
    }

    void aPauseStartsTheCornerCountAgain()
    {
        MediaStackCornerIntent c;
        c.update(QPointF(10, 0), 40, 1.0, kScreenFrame);
        QCOMPARE(int(c.update(QPointF(10, 0), 10, 1.5, kScreenFrame)), int(MediaStackCornerIntent::Action::None));
        QCOMPARE(c.accumulated, 10.0);
    }

    void scrollingOverTheShelf_data()
    {
        QTest::addColumn<double>("deltaY");
        QTest::addColumn<bool>("precise");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("steps");
        using A = MediaStackCornerIntent::Action;
        QTest::newRow("one wheel step down") << -1.0 << false << int(A::Reveal) << 1;
        QTest::newRow("two wheel steps down") << -2.0 << false << int(A::Reveal) << 2;
        QTest::newRow("one wheel step up") << 1.0 << false << int(A::Hide) << 0;
        QTest::newRow("25 touchpad pixels") << -25.0 << true << int(A::None) << 0;
        QTest::newRow("52 touchpad pixels") << -52.0 << true << int(A::Reveal) << 2;
    }
    void scrollingOverTheShelf()
    {
        QFETCH(double, deltaY);
        QFETCH(bool, precise);
        QFETCH(int, action);
        QFETCH(int, steps);
        MediaShelfScrollIntent s;
        QCOMPARE(int(s.update(swipeInput(0, deltaY, 1.0, false, false, false, false, precise))), action);
        QCOMPARE(s.revealSteps, steps);
    }

    void theScrollRemainderCarriesOverAndDirectionResets()
    {
        MediaShelfScrollIntent s;
        QCOMPARE(int(s.update(swipeInput(0, -30, 1.0))), int(MediaStackCornerIntent::Action::Reveal));
        QCOMPARE(s.accumulated, -4.0);
        QCOMPARE(int(s.update(swipeInput(0, -22, 1.1))), int(MediaStackCornerIntent::Action::Reveal));
        // Up after down starts from 0.
        QCOMPARE(int(s.update(swipeInput(0, 20, 1.2))), int(MediaStackCornerIntent::Action::None));
        QCOMPARE(s.accumulated, 20.0);
        // Mostly sideways: nothing, and the count is gone.
        s.update(swipeInput(-10, 5, 1.3));
        QCOMPARE(s.accumulated, 0.0);
    }
};

VANTORIX_TEST(MediaGesturesTest)
#include "tst_MediaGestures.moc"

// One shelf tile's decisions: the mouse swipe and its release, the drag out,
// touchpad updates while swiping, the dismiss sequence, clicks while
// uploading, and leaving 1.1 s after a save.

#include "Holdwell/recentmedia/RecentMediaTileModel.h"

#include "support/TestRunner.h"

#include <QSignalSpy>
#include <QTest>

namespace {
ClipboardItem tileImage()
{
    return ClipboardItem::image(QByteArray("png"), QDateTime());
}
using Mode = RecentMediaTileModel::GestureMode;
using Step = RecentMediaTileModel::DragStep;
} // namespace

class RecentMediaTileModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aMouseSwipeReleased_data()
    {
        QTest::addColumn<double>("release");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("at -50 it springs back") << -50.0 << false;
        QTest::newRow("at -50.5 it slides out") << -50.5 << true;
    }
    void aMouseSwipeReleased()
    {
        QFETCH(double, release);
        QFETCH(bool, leaves);
        ManualClock clock;
        ClipboardProjectsHub hub;
        RecentMediaTileModel tile(tileImage(), hub, clock);
        QSignalSpy dismissed(&tile, &RecentMediaTileModel::dismissed);
        QCOMPARE(tile.dragChanged(-6, 1), Step::Swipe);
        QCOMPARE(tile.gestureMode(), Mode::Swiping);
        QCOMPARE(tile.dragChanged(release, 2), Step::Ignore);
        QCOMPARE(tile.dragOffset(), release);
        QVERIFY(!tile.offsetAnimated());
        tile.dragReleased(release);
        QCOMPARE(tile.gestureMode(), Mode::None);
        QVERIFY(tile.offsetAnimated());
        QCOMPARE(tile.dragOffset(), leaves ? -240.0 : 0.0);
        clock.advance(179);
        QCOMPARE(dismissed.count(), 0);
        clock.advance(1);
        QCOMPARE(dismissed.count(), leaves ? 1 : 0);
    }

    void whichDragsTakeTheItemOut_data()
    {
        QTest::addColumn<double>("tx");
        QTest::addColumn<double>("ty");
        QTest::addColumn<int>("step");
        QTest::newRow("to the right") << 6.0 << 0.0 << int(Step::StartDragOut);
        QTest::newRow("up") << 0.0 << -6.0 << int(Step::StartDragOut);
        QTest::newRow("down") << 1.0 << 6.0 << int(Step::StartDragOut);
        QTest::newRow("diagonal, a tie") << -6.0 << 6.0 << int(Step::StartDragOut);
        QTest::newRow("left") << -6.0 << 2.0 << int(Step::Swipe);
        QTest::newRow("within 4 px") << -4.0 << 4.0 << int(Step::Ignore);
    }
    void whichDragsTakeTheItemOut()
    {
        QFETCH(double, tx);
        QFETCH(double, ty);
        QFETCH(int, step);
        ManualClock clock;
        ClipboardProjectsHub hub;
        RecentMediaTileModel tile(tileImage(), hub, clock);
        QCOMPARE(int(tile.dragChanged(tx, ty)), step);
    }

    void aDropNobodyAcceptedKeepsTheTile()
    {
        ManualClock clock;
        ClipboardProjectsHub hub;
        RecentMediaTileModel tile(tileImage(), hub, clock);
        QSignalSpy dismissed(&tile, &RecentMediaTileModel::dismissed);
        QCOMPARE(tile.dragChanged(10, 0), Step::StartDragOut);
        tile.dragOutEnded(false);
        QCOMPARE(tile.gestureMode(), Mode::None);
        QCOMPARE(dismissed.count(), 0);
        QCOMPARE(tile.dragChanged(10, 0), Step::StartDragOut);
        tile.dragOutEnded(true);
        QCOMPARE(dismissed.count(), 1);
    }

    void touchpadUpdatesAreIgnoredWhileTheMouseSwipes()
    {
        ManualClock clock;
        ClipboardProjectsHub hub;
        const ClipboardItem item = tileImage();
        RecentMediaTileModel tile(item, hub, clock);
        tile.dragChanged(-10, 0);
        tile.swipe(MediaTileSwipeUpdate::move(item.id, -80));
        QCOMPARE(tile.dragOffset(), -10.0);
        tile.dragReleased(-10);
        tile.swipe(MediaTileSwipeUpdate::move(item.id, -80));
        QCOMPARE(tile.dragOffset(), -80.0);
        // Another tile's update changes nothing.
        tile.swipe(MediaTileSwipeUpdate::move(QUuid::createUuid(), -5));
        QCOMPARE(tile.dragOffset(), -80.0);
        tile.swipe(MediaTileSwipeUpdate::cancel(item.id));
        QCOMPARE(tile.dragOffset(), 0.0);
        QVERIFY(tile.offsetAnimated());
    }

    void twoDismissTriggersRemoveTheItemOnce()
    {
        ManualClock clock;
        ClipboardProjectsHub hub;
        const ClipboardItem item = tileImage();
        RecentMediaTileModel tile(item, hub, clock);
        QSignalSpy dismissed(&tile, &RecentMediaTileModel::dismissed);
        QSignalSpy closing(&tile, &RecentMediaTileModel::closingPanels);
        tile.dismiss();
        tile.swipe(MediaTileSwipeUpdate::dismiss(item.id));
        tile.dismiss();
        clock.advance(1000);
        QCOMPARE(dismissed.count(), 1);
        QCOMPARE(closing.count(), 1);
    }

    void whileUploadingOrSavedNoClickAndNoButton_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("takesClicks");
        QTest::newRow("idle") << int(ClipboardSaveState::Kind::Idle) << true;
        QTest::newRow("failed") << int(ClipboardSaveState::Kind::Failed) << true;
        QTest::newRow("uploading") << int(ClipboardSaveState::Kind::Uploading) << false;
        QTest::newRow("saved") << int(ClipboardSaveState::Kind::Saved) << false;
    }
    void whileUploadingOrSavedNoClickAndNoButton()
    {
        QFETCH(int, state);
        QFETCH(bool, takesClicks);
        ManualClock clock;
        ClipboardProjectsHub hub;
        const ClipboardItem item = tileImage();
        ClipboardSaveState s;
        s.kind = ClipboardSaveState::Kind(state);
        hub.setSaveState(s, item.id);
        RecentMediaTileModel tile(item, hub, clock);
        tile.setHovered(true);
        QSignalSpy toggled(&tile, &RecentMediaTileModel::menuToggled);
        tile.click();
        QCOMPARE(toggled.count(), takesClicks ? 1 : 0);
        QCOMPARE(tile.showsDismissButton(), takesClicks);
    }

    void aSavedItemLeavesAfterASecondAndATenth()
    {
        ManualClock clock;
        ClipboardProjectsHub hub;
        const ClipboardItem item = tileImage();
        RecentMediaTileModel tile(item, hub, clock);
        QSignalSpy dismissed(&tile, &RecentMediaTileModel::dismissed);
        hub.setSaveState(ClipboardSaveState::uploading(0.5), item.id);
        hub.setSaveState(ClipboardSaveState::saved(), item.id);
        clock.advance(1099);
        QCOMPARE(dismissed.count(), 0);
        clock.advance(1);
        QCOMPARE(dismissed.count(), 1);
        QCOMPARE(hub.saveState(item.id).kind, ClipboardSaveState::Kind::Idle);
    }

    void aNewUploadWithinTheWaitKeepsTheTile()
    {
        ManualClock clock;
        ClipboardProjectsHub hub;
        const ClipboardItem item = tileImage();
        RecentMediaTileModel tile(item, hub, clock);
        QSignalSpy dismissed(&tile, &RecentMediaTileModel::dismissed);
        hub.setSaveState(ClipboardSaveState::saved(), item.id);
        clock.advance(500);
        hub.setSaveState(ClipboardSaveState::uploading(0), item.id);
        clock.advance(2000);
        QCOMPARE(dismissed.count(), 0);
    }
};

VANTORIX_TEST(RecentMediaTileModelTest)
#include "tst_RecentMediaTileModel.moc"

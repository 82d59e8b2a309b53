// The shelf's window controller on a memory screen, a recording panel and a
// hand-driven clock: what is presented where, the spring, the lease and its
// retry, the paste key, reveals and hides by scrolling and by the corner.

#include "Holdwell/recentmedia/RecentMediaPresentationLease.h"
#include "Holdwell/recentmedia/RecentMediaQueue.h"
#include "Holdwell/recentmedia/RecentMediaShelfPanel.h"
#include "Holdwell/recentmedia/RecentMediaWindowController.h"

#include "platform/desktop/InputEventMonitor.h"
#include "platform/desktop/MotionPreference.h"
#include "platform/desktop/memory/MemoryInputEventMonitor.h"
#include "platform/memory/MemoryScreenProvider.h"

#include "support/TestRunner.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Records what the controller asks of its panel; the spring settles when
// the test says so.
class RecordingShelfPanel : public RecentMediaShelfPanel {
public:
    bool isVisible() const override { return visible; }
    QRectF frame() const override { return currentFrame; }
    void setFrame(const QRectF &f) override
    {
        currentFrame = f;
        frames.append(f);
    }
    void orderFront() override
    {
        visible = true;
        ++fronted;
    }
    void orderOut() override { visible = false; }
    void setItems(const QList<ClipboardItem> &list, bool animate, std::function<void()> done) override
    {
        items = list;
        animated.append(animate);
        if (animate)
            pending = std::move(done);
    }
    void settle()
    {
        if (auto d = std::move(pending)) {
            pending = nullptr;
            d();
        }
    }

    bool visible = false;
    QRectF currentFrame;
    QList<QRectF> frames;
    int fronted = 0;
    QList<ClipboardItem> items;
    QList<bool> animated;
    std::function<void()> pending;
};

ClipboardItem controllerImage(int n)
{
    return ClipboardItem::image(QByteArray("png") + QByteArray::number(n), QDateTime());
}

InputEvent keyDown(InputEvent::Key key, quint32 modifiers, bool repeat = false)
{
    InputEvent e;
    e.kind = InputEvent::Kind::KeyDown;
    e.key = key;
    e.modifiers = modifiers;
    e.autoRepeat = repeat;
    return e;
}

struct ShelfRig {
    ShelfRig(std::optional<QString> leasePath = std::nullopt, double workHeight = 860)
    {
        screens.setScreens(
            {ScreenInfo{QStringLiteral("main"), QRectF(0, 0, 1440, 900), QRectF(0, 40, 1440, workHeight)}});
        screens.setMainScreenIndex(0);
        RecentMediaWindowController::Services s{queue, screens, motion, clock};
        s.input = &input;
        s.history = [this] { return history; };
        s.changeCount = [this] { return changeCount; };
        s.pollClipboard = [this] { ++polls; };
        s.shouldDismissOnPaste = [this] { return dismissOnPaste; };
        s.leasePath = std::move(leasePath);
        controller = std::make_unique<RecentMediaWindowController>(std::move(s), panel);
    }
    void copy(const ClipboardItem &item)
    {
        history.prepend(item);
        queue.enqueue(item);
        clock.advance(0);
    }

    ManualClock clock;
    MemoryScreenProvider screens;
    MemoryMotionPreference motion;
    MemoryInputEventMonitor input;
    RecentMediaQueue queue;
    RecordingShelfPanel panel;
    QList<ClipboardItem> history;
    quint64 changeCount = 0;
    int polls = 0;
    bool dismissOnPaste = true;
    std::unique_ptr<RecentMediaWindowController> controller;
};
} // namespace

class RecentMediaWindowControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aCopyShowsTheShelfAtTheCornerWithoutAnimation()
    {
        ShelfRig rig;
        rig.controller->start();
        QVERIFY(rig.controller->ownsPresentation());
        QVERIFY(!rig.panel.visible);
        rig.copy(controllerImage(1));
        QVERIFY(rig.panel.visible);
        QCOMPARE(rig.panel.fronted, 1);
        QCOMPARE(rig.panel.currentFrame, QRectF(0, 40, 108, 108));
        QCOMPARE(rig.panel.animated.last(), false);
    }

    void aSecondCopyGrowsTheShelfWithTheSpring_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }
    void aSecondCopyGrowsTheShelfWithTheSpring()
    {
        QFETCH(bool, reduceMotion);
        ShelfRig rig;
        rig.motion.reduce = reduceMotion;
        rig.controller->start();
        rig.copy(controllerImage(1));
        rig.copy(controllerImage(2));
        QCOMPARE(rig.panel.animated.last(), !reduceMotion);
        QCOMPARE(rig.panel.currentFrame, QRectF(0, 40, 108, 198));
        rig.panel.settle();
        QCOMPARE(rig.panel.currentFrame, QRectF(0, 40, 108, 198));
        QCOMPARE(rig.panel.items.size(), 2);
    }

    void sevenCopiesPresentWhatFits_data()
    {
        QTest::addColumn<double>("workHeight");
        QTest::addColumn<int>("shown");
        QTest::newRow("a tall screen: the six newest") << 860.0 << 6;
        QTest::newRow("a work area 400 high: four") << 400.0 << 4;
    }
    void sevenCopiesPresentWhatFits()
    {
        QFETCH(double, workHeight);
        QFETCH(int, shown);
        ShelfRig rig(std::nullopt, workHeight);
        rig.motion.reduce = true;
        rig.controller->start();
        for (int i = 0; i < 7; ++i)
            rig.copy(controllerImage(i));
        QCOMPARE(rig.panel.items.size(), shown);
        QCOMPARE(rig.panel.items.first().id, rig.history.first().id);
    }

    void thePasteKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<quint32>("modifiers");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("laterCopy");
        QTest::addColumn<bool>("dismissed");
        QTest::newRow("Ctrl+V") << int(InputEvent::Key::V) << quint32(InputEvent::Control) << false << true << false
                                << true;
        QTest::newRow("Ctrl+Shift+V") << int(InputEvent::Key::V) << quint32(InputEvent::Control | InputEvent::Shift)
                                      << false << true << false << false;
        QTest::newRow("Ctrl+V with Caps Lock")
            << int(InputEvent::Key::V) << quint32(InputEvent::Control | InputEvent::CapsLock) << false << true << false
            << false;
        QTest::newRow("V alone") << int(InputEvent::Key::V) << quint32(0) << false << true << false << false;
        QTest::newRow("Ctrl+another key")
            << int(InputEvent::Key::Other) << quint32(InputEvent::Control) << false << true << false << false;
        QTest::newRow("a repeat") << int(InputEvent::Key::V) << quint32(InputEvent::Control) << true << true << false
                                  << false;
        QTest::newRow("the setting off") << int(InputEvent::Key::V) << quint32(InputEvent::Control) << false << false
                                         << false << false;
        QTest::newRow("after a later copy")
            << int(InputEvent::Key::V) << quint32(InputEvent::Control) << false << true << true << false;
    }
    void thePasteKey()
    {
        QFETCH(int, key);
        QFETCH(quint32, modifiers);
        QFETCH(bool, repeat);
        QFETCH(bool, setting);
        QFETCH(bool, laterCopy);
        QFETCH(bool, dismissed);
        ShelfRig rig;
        rig.motion.reduce = true;
        rig.dismissOnPaste = setting;
        rig.controller->start();
        const ClipboardItem image = controllerImage(1);
        rig.copy(image);
        rig.changeCount = 7;
        rig.queue.markCopied({image.id}, 7);
        if (laterCopy)
            rig.changeCount = 8; // the clipboard changed since
        QVERIFY(rig.input.isWatching());
        rig.input.deliver(keyDown(InputEvent::Key(key), modifiers, repeat));
        rig.clock.advance(0);
        QCOMPARE(rig.queue.dismissedIDs().contains(image.id), dismissed);
        QCOMPARE(rig.polls, dismissed || laterCopy ? 1 : 0);
        rig.clock.advance(0);
        // The last dismissal orders the panel out.
        QCOMPARE(rig.panel.visible, !dismissed);
    }

    void scrollingRevealsAndHides()
    {
        ShelfRig rig;
        rig.motion.reduce = true;
        rig.controller->start();
        // Three images in the history, one of them newly copied.
        rig.history = {controllerImage(1), controllerImage(2)};
        rig.copy(controllerImage(3));
        QCOMPARE(rig.panel.items.size(), 1);
        MediaShelfScrollInput wheel;
        wheel.deltaY = -1;
        wheel.timestamp = 1;
        const QPointF over = rig.panel.currentFrame.center();
        QVERIFY(rig.controller->handleScroll(wheel, over));
        rig.clock.advance(0);
        // The first reveal goes on from the tile already shown.
        QCOMPARE(rig.queue.expansion().revealCount(), 2);
        QCOMPARE(rig.panel.items.size(), 2);
        wheel.timestamp = 1.1;
        QVERIFY(rig.controller->handleScroll(wheel, rig.panel.currentFrame.center()));
        wheel.timestamp = 1.2;
        // Beyond the history's images: stays at three.
        QVERIFY(rig.controller->handleScroll(wheel, rig.panel.currentFrame.center()));
        rig.clock.advance(0);
        QCOMPARE(rig.queue.expansion().revealCount(), 3);
        wheel.deltaY = 1;
        wheel.timestamp = 1.3;
        QVERIFY(rig.controller->handleScroll(wheel, rig.panel.currentFrame.center()));
        rig.clock.advance(0);
        QVERIFY(rig.queue.expansion().isHidden());
        QVERIFY(!rig.panel.visible);
        // Hidden: scrolling in the corner zone reveals again, outside it not.
        wheel.deltaY = -1;
        wheel.timestamp = 2;
        QVERIFY(!rig.controller->handleScroll(wheel, QPointF(500, 500)));
        wheel.timestamp = 2.1;
        QVERIFY(rig.controller->handleScroll(wheel, QPointF(50, 100)));
        rig.clock.advance(0);
        QCOMPARE(rig.queue.expansion().revealCount(), 1);
        QVERIFY(rig.panel.visible);
    }

    void aRevealWithEverythingDismissedDoesNothing()
    {
        ShelfRig rig;
        rig.controller->start();
        const ClipboardItem image = controllerImage(1);
        rig.copy(image);
        rig.queue.dismiss(image.id);
        rig.clock.advance(0);
        rig.controller->reveal(1);
        QCOMPARE(rig.queue.expansion().revealCount(), 0);
        MediaShelfScrollInput wheel;
        wheel.deltaY = -1;
        QVERIFY(!rig.controller->handleScroll(wheel, QPointF(50, 100)));
    }

    void theCornerPushRevealsOneTile()
    {
        ShelfRig rig;
        rig.controller->start();
        rig.history = {controllerImage(1)};
        InputEvent move;
        move.kind = InputEvent::Kind::Motion;
        move.deltaY = 16;
        // The bottom edge of the screen in the window system's coordinates.
        const QPointF bottom = rig.screens.space().toWindowSystem(QPointF(20, 0));
        move.x = bottom.x();
        move.y = bottom.y();
        for (int i = 0; i < 3; ++i) {
            move.timeMs = 1000 + i * 50;
            rig.input.deliver(move);
        }
        rig.clock.advance(0);
        QCOMPARE(rig.queue.expansion().revealCount(), 1);
        QVERIFY(rig.panel.visible);
    }

    void aTouchpadSwipeOverATileMovesIt()
    {
        ShelfRig rig;
        rig.controller->start();
        const ClipboardItem image = controllerImage(1);
        rig.copy(image);
        QSignalSpy updates(rig.controller.get(), &RecentMediaWindowController::swipeUpdate);
        MediaShelfScrollInput e;
        e.precise = true;
        e.deltaX = -6;
        e.timestamp = 1;
        const QPointF tile = rig.panel.currentFrame.center();
        QVERIFY(rig.controller->handleScroll(e, tile));
        QCOMPARE(updates.count(), 1);
        QCOMPARE(updates.first().first().value<MediaTileSwipeUpdate>(), MediaTileSwipeUpdate::move(image.id, -6));
        // Neither revealed nor hidden.
        QCOMPARE(rig.queue.expansion().revealCount(), 0);
        QVERIFY(!rig.queue.expansion().isHidden());
    }

    void theLeaseHeldByAnotherProcessKeepsTheShelfAway()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ClipboardHistory/recent-media-presentation.lock"));
        ShelfRig rig(path);
        // Another process of the shared history presents.
        auto holder = std::make_unique<RecentMediaPresentationLease>(path);
        QCOMPARE(holder->acquire().outcome, RecentMediaPresentationLease::Outcome::Owner);
        rig.controller->start();
        QVERIFY(!rig.controller->ownsPresentation());
        rig.copy(controllerImage(1));
        QVERIFY(!rig.panel.visible);
        rig.clock.advance(500);
        QVERIFY(!rig.controller->ownsPresentation());
        QVERIFY(!rig.input.isWatching());
        // The holder goes: the next tick takes over, hidden until the next copy.
        holder.reset();
        rig.clock.advance(500);
        QVERIFY(rig.controller->ownsPresentation());
        QVERIFY(rig.input.isWatching());
        QVERIFY(rig.queue.expansion().isHidden());
        QVERIFY(!rig.panel.visible);
        rig.copy(controllerImage(2));
        QVERIFY(rig.panel.visible);
        QCOMPARE(rig.panel.items.size(), 1);
    }

    void withoutTheSharedHistoryNoLockFileIsMade()
    {
        QTemporaryDir dir;
        ShelfRig rig;
        rig.controller->start();
        QVERIFY(rig.controller->ownsPresentation());
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // The lease is tried again every half second while it fails; the log says so
    // when it starts failing, not at every try.
    void aFailingLeaseIsLoggedOnceWhileItFails()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("recent-media-presentation.lock"));
        QVERIFY(QDir().mkpath(path)); // a folder in the file's place
        ShelfRig rig(path);
        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &,
                                                                    const QString &text) {
            if (type == QtWarningMsg && text.startsWith(QStringLiteral("Holdwell media presentation is unavailable: ")))
                warnings << text;
        });
        const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
        rig.controller->start();
        for (int i = 0; i < 5; ++i)
            rig.clock.advance(500);
        QVERIFY(!rig.controller->ownsPresentation());
        QCOMPARE(warnings.size(), 1);
        // The cause removed: the next tick presents.
        QVERIFY(QDir().rmdir(path));
        rig.clock.advance(500);
        QVERIFY(rig.controller->ownsPresentation());
        QCOMPARE(warnings.size(), 1);
    }

    void theLastDismissalOrdersThePanelOutAfterTheSpring()
    {
        ShelfRig rig;
        rig.controller->start();
        const ClipboardItem a = controllerImage(1), b = controllerImage(2);
        rig.copy(a);
        rig.copy(b);
        rig.panel.settle();
        rig.queue.dismiss(b.id);
        rig.clock.advance(0);
        rig.panel.settle();
        QVERIFY(rig.panel.visible);
        rig.queue.dismiss(a.id);
        rig.clock.advance(0);
        // Still visible while the spring plays, out once it settles.
        QVERIFY(rig.panel.visible);
        rig.panel.settle();
        QVERIFY(!rig.panel.visible);
    }

    void theTileUnderAPoint()
    {
        ShelfRig rig;
        rig.motion.reduce = true;
        rig.controller->start();
        const ClipboardItem a = controllerImage(1), b = controllerImage(2);
        rig.copy(a);
        rig.copy(b);
        // b is newest: the top tile.
        QCOMPARE(rig.controller->tileID(QPointF(54, 40 + 14 + 90 + 40)), std::optional<QUuid>(b.id));
        QCOMPARE(rig.controller->tileID(QPointF(54, 40 + 14 + 40)), std::optional<QUuid>(a.id));
        QCOMPARE(rig.controller->tileID(QPointF(54, 40 + 14 + 85)), std::nullopt);
    }
};

VANTORIX_TEST(RecentMediaWindowControllerTest)
#include "tst_RecentMediaWindowController.moc"

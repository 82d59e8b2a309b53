// The media bar's model over a history of images, files and texts: which
// items are shown, the dock's sizes, the arrow keys, the click and the drag,
// and the bar rendered offscreen.

#include "clipboard/views/MediaBarModel.h"
#include "clipboard/views/MediaBarView.h"
#include "clipboard/views/SpringMotion.h"

#include "support/TestRunner.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <limits>

namespace {

QByteArray mediaBarPng(QColor colour)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

struct MediaBarRig {
    QList<ClipboardItem> history;
    QList<QUuid> pasted;
    QList<QUuid> dragged;
    bool dragStarts = true;

    // `media` images and files alternating, with a text between each.
    explicit MediaBarRig(int media)
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < media; ++i) {
            history << ClipboardItem::text(QStringLiteral("text %1").arg(i), now);
            history << (i % 2 ? ClipboardItem::file(QUrl::fromLocalFile(QStringLiteral("/tmp/f%1.pdf").arg(i)), now)
                              : ClipboardItem::image(mediaBarPng(QColor::fromHsv(i * 10, 200, 200)), now));
        }
    }
    MediaBarModel::Sources sources()
    {
        return {[this] { return history; }, [this](const ClipboardItem &item) { pasted << item.id; },
                [this](const ClipboardItem &item) {
                    dragged << item.id;
                    return dragStarts;
                }};
    }
};

} // namespace

class MediaBarTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsTheFirst25MediaItems()
    {
        MediaBarRig rig(30);
        MediaBarModel model(rig.sources());
        QCOMPARE(model.mediaItems().size(), 25);
        QCOMPARE(model.mediaItems().first().id, rig.history[1].id);
        for (const ClipboardItem &item : model.mediaItems())
            QVERIFY(item.isMedia());
    }

    void tileSizes_data()
    {
        QTest::addColumn<int>("highlighted"); // -1: none
        QTest::addColumn<QList<double>>("sizes");
        QTest::newRow("none") << -1 << QList<double>{50, 50, 50, 50, 50, 50};
        QTest::newRow("the third") << 2 << QList<double>{50, 67.5, 85, 67.5, 50, 50};
        QTest::newRow("the first") << 0 << QList<double>{85, 67.5, 50, 50, 50, 50};
    }
    void tileSizes()
    {
        QFETCH(int, highlighted);
        QFETCH(QList<double>, sizes);
        MediaBarRig rig(6);
        MediaBarModel model(rig.sources());
        if (highlighted >= 0)
            model.pointerEntered(highlighted);
        for (int i = 0; i < sizes.size(); ++i)
            QCOMPARE(model.tileSize(i), sizes[i]);
    }

    void arrowKeysWrap_data()
    {
        QTest::addColumn<int>("start"); // -1: none
        QTest::addColumn<bool>("leftKey");
        QTest::addColumn<int>("expected");
        QTest::newRow("Left with none") << -1 << true << 3;
        QTest::newRow("Right with none") << -1 << false << 0;
        QTest::newRow("Left on the first") << 0 << true << 3;
        QTest::newRow("Right on the last") << 3 << false << 0;
        QTest::newRow("Right in the middle") << 1 << false << 2;
    }
    void arrowKeysWrap()
    {
        QFETCH(int, start);
        QFETCH(bool, leftKey);
        QFETCH(int, expected);
        MediaBarRig rig(4);
        MediaBarModel model(rig.sources());
        if (start >= 0)
            model.pointerEntered(start);
        leftKey ? model.left() : model.right();
        QCOMPARE(model.highlighted(), std::optional<int>(expected));
    }

    void returnPastesTheHighlightedOnly()
    {
        MediaBarRig rig(3);
        MediaBarModel model(rig.sources());
        model.activate();
        QVERIFY(rig.pasted.isEmpty());
        model.right();
        model.right();
        model.activate();
        QCOMPARE(rig.pasted, QList<QUuid>{model.mediaItems()[1].id});
    }

    void leavingAnotherTileKeepsTheHighlight()
    {
        MediaBarRig rig(3);
        MediaBarModel model(rig.sources());
        model.pointerEntered(0);
        model.pointerEntered(1);
        model.pointerLeft(0);
        QCOMPARE(model.highlighted(), std::optional<int>(1));
        model.pointerLeft(1);
        QCOMPARE(model.highlighted(), std::nullopt);
    }

    void aChangedListClearsTheHighlight()
    {
        MediaBarRig rig(3);
        MediaBarModel model(rig.sources());
        model.pointerEntered(1);
        model.reload(); // the same items: kept
        QCOMPARE(model.highlighted(), std::optional<int>(1));
        rig.history.prepend(ClipboardItem::image(mediaBarPng(Qt::red), QDateTime::currentDateTimeUtc()));
        model.reload();
        QCOMPARE(model.highlighted(), std::nullopt);
    }

    void clickOrDrag_data()
    {
        QTest::addColumn<QPointF>("moved");
        QTest::addColumn<bool>("dragStarts");
        QTest::addColumn<int>("pastes");
        QTest::addColumn<int>("drags");
        QTest::newRow("still") << QPointF(0, 0) << true << 1 << 0;
        QTest::newRow("3.9 both ways") << QPointF(3.9, -3.9) << true << 1 << 0;
        QTest::newRow("exactly 4 on one axis") << QPointF(4, 1) << true << 0 << 0;
        QTest::newRow("4.1 up") << QPointF(0, -4.1) << true << 0 << 1;
        QTest::newRow("a drag the desktop refused") << QPointF(10, 0) << false << 0 << 2;
    }
    void clickOrDrag()
    {
        QFETCH(QPointF, moved);
        QFETCH(bool, dragStarts);
        QFETCH(int, pastes);
        QFETCH(int, drags);
        MediaBarRig rig(2);
        rig.dragStarts = dragStarts;
        MediaBarModel model(rig.sources());
        model.pressMoved(0, moved);
        QCOMPARE(model.isDraggingOut(), drags > 0 && dragStarts);
        model.pressMoved(0, moved); // a started drag is begun once; a refused one is tried again
        model.pressEnded(0, moved);
        QCOMPARE(rig.pasted.size(), pastes);
        QCOMPARE(rig.dragged.size(), drags);
        QVERIFY(!model.isDraggingOut());
    }

    void fileSymbols_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<panelglyph::Glyph>("symbol");
        using panelglyph::Glyph;
        QTest::newRow("pdf") << "/x/a.pdf" << Glyph::Document;
        QTest::newRow("ZIP upper case") << "/x/a.ZIP" << Glyph::Archive;
        QTest::newRow("gz") << "/x/a.tar.gz" << Glyph::Archive;
        QTest::newRow("xz") << "/x/a.tar.xz" << Glyph::Archive;
        QTest::newRow("deb") << "/x/tool_1.0_amd64.deb" << Glyph::Package;
        QTest::newRow("iso") << "/x/debian.iso" << Glyph::Disk;
        QTest::newRow("no extension") << "/x/folder" << Glyph::Folder;
        QTest::newRow("other") << "/x/a.txt" << Glyph::Folder;
    }
    void fileSymbols()
    {
        QFETCH(QString, path);
        QFETCH(panelglyph::Glyph, symbol);
        const ClipboardItem item = ClipboardItem::file(QUrl::fromLocalFile(path), QDateTime::currentDateTimeUtc());
        QCOMPARE(MediaBarModel::fileSymbol(item), symbol);
    }

    // A file without a picture shows its kind's symbol in orange in the tile.
    void fileTilesDrawTheirKind()
    {
        MediaBarRig rig(0);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        rig.history << ClipboardItem::file(QUrl::fromLocalFile(QStringLiteral("/nonexistent/a.pdf")), now)
                    << ClipboardItem::file(QUrl::fromLocalFile(QStringLiteral("/nonexistent/b.zip")), now);
        MediaBarView view(rig.sources(), 1440);
        view.show();
        const QImage bar = view.grab().toImage();
        const auto orangeIn = [&](int index) {
            const QRect slot = view.slotRect(index);
            int count = 0;
            for (int y = slot.top(); y <= slot.bottom(); ++y)
                for (int x = slot.left(); x <= slot.right(); ++x) {
                    const QColor c = bar.pixelColor(x, y);
                    count += c.red() > 200 && c.green() > 110 && c.green() < 180 && c.blue() < 60;
                }
            return count;
        };
        QVERIFY(orangeIn(0) > 20);
        QVERIFY(orangeIn(1) > 20);
        // The page and the box are different shapes.
        QVERIFY(bar.copy(view.slotRect(0)) != bar.copy(view.slotRect(1)));
    }

    // A tile grows to its new size on a spring: it starts where it was,
    // passes the size a little and comes to rest exactly on it.
    void tilesSpringToTheirSizes()
    {
        MediaBarRig rig(3);
        MediaBarView view(rig.sources(), 1440);
        view.show();
        QCOMPARE(view.shownTileSize(1), MediaBarModel::kBaseSize);
        QTest::mouseMove(&view, view.slotRect(1).center());
        QCOMPARE(view.model().tileSize(1), MediaBarModel::kMagnifiedSize);
        QCOMPARE(view.shownTileSize(1), MediaBarModel::kBaseSize);
        QVERIFY(view.isAnimating());
        double largest = 0;
        QTRY_VERIFY_WITH_TIMEOUT((largest = std::max(largest, view.shownTileSize(1)), !view.isAnimating()), 3000);
        QCOMPARE(view.shownTileSize(1), MediaBarModel::kMagnifiedSize);
        QCOMPARE(view.shownTileSize(0), 67.5);
        QCOMPARE(view.shownTileSize(2), 67.5);
        QVERIFY(largest >= MediaBarModel::kMagnifiedSize);
    }

    void springMotion()
    {
        SpringMotion motion(50);
        motion.setTarget(85);
        double peak = 0;
        for (int frame = 0; frame < 120 && !motion.isSettled(); ++frame) {
            motion.advance(1.0 / 60);
            peak = std::max(peak, motion.value());
        }
        QVERIFY(motion.isSettled());
        QCOMPARE(motion.value(), 85.0);
        // Damping 0.7 overshoots by about 4.6 % of the way.
        QVERIFY(peak > 85 + 35 * 0.03 && peak < 85 + 35 * 0.07);
        // A long pause in the frames, or a broken clock, moves nothing wildly.
        motion.setTarget(50);
        motion.advance(std::numeric_limits<double>::quiet_NaN());
        motion.advance(-1);
        QCOMPARE(motion.value(), 85.0);
        motion.advance(10);
        QCOMPARE(motion.value(), 50.0);
    }

    // 25 tiles do not fit a 1024-wide screen: the row scrolls, the arrow keys
    // bring the chosen tile to the middle (wrapping to the far end), the
    // wheel scrolls, and the scrolled row is what the pointer hits.
    void aLongRowScrolls()
    {
        MediaBarRig rig(25);
        MediaBarView view(rig.sources(), 1024);
        view.show();
        QCOMPARE(view.width(), 984);
        QCOMPARE(view.scrollOffset(), 0.0);
        QTest::keyClick(&view, Qt::Key_Left); // none highlighted → the last
        QCOMPARE(view.model().highlighted(), std::optional<int>(24));
        QCOMPARE(view.scrollOffset(), 0.0);
        QTRY_COMPARE_WITH_TIMEOUT(view.scrollOffset(), view.maxScrollOffset(), 3000);
        QVERIFY(view.slotRect(24).right() <= view.width());
        QTest::keyClick(&view, Qt::Key_Right); // wraps to the first
        QTRY_COMPARE_WITH_TIMEOUT(view.scrollOffset(), 0.0, 3000);
        QTest::keyClick(&view, Qt::Key_Right);
        QTest::keyClick(&view, Qt::Key_Right);
        QTest::keyClick(&view, Qt::Key_Right);
        QTest::keyClick(&view, Qt::Key_Right);
        QTest::keyClick(&view, Qt::Key_Right);
        QTest::keyClick(&view, Qt::Key_Right); // the seventh tile, centred
        QTRY_VERIFY_WITH_TIMEOUT(!view.isAnimating(), 3000);
        QCOMPARE(view.slotRect(6).left() + MediaBarView::kSlotWidth / 2, view.width() / 2);

        QWheelEvent wheel(QPointF(100, 100), view.mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        const double before = view.scrollOffset();
        QApplication::sendEvent(&view, &wheel);
        QVERIFY(view.scrollOffset() > before);
        const int under = 8;
        QTest::mouseClick(&view, Qt::LeftButton, {}, view.slotRect(under).center());
        QCOMPARE(rig.pasted, QList<QUuid>{view.model().mediaItems()[under].id});
    }

    void theBarRendersAndTheRowStaysPut()
    {
        MediaBarRig rig(6);
        MediaBarView view(rig.sources(), 1440);
        view.show();
        QCOMPARE(view.height(), MediaBarView::kHeight);
        QCOMPARE(view.width(), 16 * 2 + 6 * 90 + 5 * 12);
        const QRect third = view.slotRect(2);
        const QImage before = view.grab().toImage();
        QTest::mouseMove(&view, third.center());
        QCOMPARE(view.model().highlighted(), std::optional<int>(2));
        QCOMPARE(view.slotRect(2), third);
        QVERIFY(view.grab().toImage() != before);
        QTest::mouseClick(&view, Qt::LeftButton, {}, third.center());
        QCOMPARE(rig.pasted, QList<QUuid>{view.model().mediaItems()[2].id});
        // A narrow screen bounds the bar.
        MediaBarRig many(25);
        MediaBarView narrow(many.sources(), 800);
        QCOMPARE(narrow.width(), 760);
    }

    // Pictures are decoded off the painting: the first paint shows the
    // placeholder, the picture follows.
    void picturesArriveAfterThePaint()
    {
        MediaBarRig rig(1);
        MediaBarView view(rig.sources(), 1440);
        view.show();
        const QRect slot = view.slotRect(0);
        const QPoint centre(slot.center().x(), slot.bottom() - int(view.model().tileSize(0) / 2));
        const QColor picture = QColor::fromHsv(0, 200, 200);
        const auto shown = [&] {
            const QColor c = view.grab().toImage().pixelColor(centre);
            return qAbs(c.red() - picture.red()) < 8 && qAbs(c.green() - picture.green()) < 8
                && qAbs(c.blue() - picture.blue()) < 8;
        };
        QVERIFY(!shown());
        QTRY_VERIFY(shown());
    }
};

VANTORIX_TEST(MediaBarTest)
#include "tst_MediaBar.moc"

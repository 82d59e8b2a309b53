// The shelf's measures: the column's frames, how many tiles fit, a swiped
// tile's opacity, the progress ring, the drag image, and the placements and
// colours of the preview and the save-to-project menu.

#include "Holdwell/recentmedia/ShelfGeometry.h"

#include "support/TestRunner.h"

#include <QTest>

using namespace shelfgeometry;

class ShelfGeometryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theColumnGrowsUpwardsByNinety()
    {
        const QRectF work(0, 40, 1440, 860);
        QCOMPARE(panelFrame(work, 1), QRectF(0, 40, 108, 108));
        QCOMPARE(panelFrame(work, 2), QRectF(0, 40, 108, 198));
        QCOMPARE(panelFrame(work, 0).height(), 28.0);
        // The first item is the top tile.
        const QRectF panel = panelFrame(work, 2);
        QCOMPARE(tileRect(panel, 0, 2), QRectF(14, 40 + 14 + 90, 80, 80));
        QCOMPARE(tileRect(panel, 1, 2), QRectF(14, 40 + 14, 80, 80));
    }

    void tilesThatFit_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("count");
        QTest::newRow("400 high") << 400.0 << 4;
        QTest::newRow("108 high") << 108.0 << 1;
        QTest::newRow("107 high") << 107.0 << 0;
        QTest::newRow("nothing") << 0.0 << 0;
    }
    void tilesThatFit()
    {
        QFETCH(double, height);
        QFETCH(int, count);
        QCOMPARE(shelfgeometry::tilesThatFit(height), count);
    }

    void opacityAndProgress_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("opacity");
        QTest::newRow("at rest") << 0.0 << 1.0;
        QTest::newRow("-70") << -70.0 << 0.5;
        QTest::newRow("-240") << -240.0 << 0.15;
        QTest::newRow("-119") << -119.0 << 0.15;
    }
    void opacityAndProgress()
    {
        QFETCH(double, offset);
        QFETCH(double, opacity);
        QVERIFY(qFuzzyCompare(tileOpacity(offset), opacity));
    }

    void theProgressRingShowsAtLeastALittle()
    {
        QCOMPARE(progressArc(1.5), 1.0);
        QCOMPARE(progressArc(0), 0.04);
        QCOMPARE(progressArc(-1), 0.04);
        QCOMPARE(progressArc(0.5), 0.5);
    }

    void theDragImageIsFittedIntoTheView()
    {
        QCOMPARE(dragImageFrame(QSizeF(400, 100), QRectF(0, 0, 80, 80)), QRectF(0, 30, 80, 20));
        // Small pictures are enlarged too.
        QCOMPARE(dragImageFrame(QSizeF(10, 20), QRectF(0, 0, 80, 80)), QRectF(20, 0, 40, 80));
        QCOMPARE(dragImageFrame(QSizeF(0, 20), QRectF(5, 5, 80, 80)), QRectF(5, 5, 80, 80));
    }

    void thePreviewPanelsSizes()
    {
        QCOMPARE(previewSize(PreviewContent::Text), QSizeF(440, 434));
        QCOMPARE(previewSize(PreviewContent::Other), QSizeF(320, 120));
        QCOMPARE(previewSize(PreviewContent::Image), QSizeF(444, 490));
    }

    void thePreviewIsPlacedAboveTheShelfOrOnThePointer()
    {
        const QRectF tall(0, 0, 1440, 900);
        QCOMPARE(previewOrigin(QSizeF(320, 120), tall, QPointF(500, 500)), QPointF(14, 104));
        // Too tall for the space above the shelf: centred on the pointer, kept inside.
        const QRectF shortScreen(0, 0, 1440, 500);
        QCOMPARE(previewOrigin(QSizeF(444, 490), shortScreen, QPointF(100, 300)), QPointF(14, 8));
        QCOMPARE(previewOrigin(QSizeF(440, 434), QRectF(0, 0, 1440, 520), QPointF(100, 300)), QPointF(14, 78));
    }

    void theMenusHeightAndPlace()
    {
        QCOMPARE(menuHeight(60), 132.0);
        QCOMPARE(menuHeight(900), 440.0);
        QCOMPARE(menuHeight(200), 200.0);
        const QRectF work(0, 40, 1440, 860);
        // Without a visible shelf: 102 from the left edge; its top 44 above the pointer.
        QCOMPARE(menuOrigin(200, work, std::nullopt, QPointF(50, 300)), QPointF(102, 144));
        // Beside the shelf.
        QCOMPARE(menuOrigin(200, work, QRectF(0, 40, 108, 198), QPointF(50, 300)).x(), 116.0);
        // A narrow screen keeps it 8 inside the right edge.
        QCOMPARE(menuOrigin(200, QRectF(0, 0, 300, 800), std::nullopt, QPointF(50, 300)).x(), 300.0 - 268 - 8);
        // Never below the bottom or above the top.
        QCOMPARE(menuOrigin(200, work, std::nullopt, QPointF(50, 50)).y(), 48.0);
        QCOMPARE(menuOrigin(200, work, std::nullopt, QPointF(50, 890)).y(), 900.0 - 200 - 8);
    }

    void projectColours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accent");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("#3366FF opaque") << QStringLiteral("#3366FF") << false << QColor(0x33, 0x66, 0xff, 255);
        QTest::newRow("3366FF80 half") << QStringLiteral("3366FF80") << false << QColor(0x33, 0x66, 0xff, 0x80);
        QTest::newRow("spaces around") << QStringLiteral(" \t#3366ff ") << false << QColor(0x33, 0x66, 0xff, 255);
        QTest::newRow("#36F the accent") << QStringLiteral("#36F") << true << QColor();
        QTest::newRow("not hexadecimal") << QStringLiteral("#33G6FF") << true << QColor();
        QTest::newRow("two hashes") << QStringLiteral("##3366FF") << true << QColor();
        QTest::newRow("empty") << QString() << true << QColor();
    }
    void projectColours()
    {
        QFETCH(QString, text);
        QFETCH(bool, accent);
        QFETCH(QColor, colour);
        const std::optional<QColor> c = projectColour(text);
        QCOMPARE(!c.has_value(), accent);
        if (c)
            QCOMPARE(c->rgba(), colour.rgba());
    }
};

VANTORIX_TEST(ShelfGeometryTest)
#include "tst_ShelfGeometry.moc"

// The preview window's rules: which entries get one, the card's ideal size,
// the window's size for images, and its place beside the panel.

#include "clipboard/PreviewGeometry.h"

#include "support/TestRunner.h"

#include <QTest>

namespace {
const QDateTime kNow(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
const QRectF kWorkArea(0, 0, 1440, 875);

QString lines(int count, int length)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString(length, QLatin1Char('x'));
    return out.join(QLatin1Char('\n'));
}
} // namespace

class PreviewGeometryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void whichTextsGetOne_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wanted");
        QTest::newRow("a few words") << "hello there" << false;
        QTest::newRow("40 characters") << QString(40, QLatin1Char('a')) << false;
        QTest::newRow("41 characters") << QString(41, QLatin1Char('a')) << true;
        QTest::newRow("40 after trimming") << QStringLiteral("  ") + QString(40, QLatin1Char('a')) + "\n" << false;
        QTest::newRow("two one-letter lines") << "a\nb" << true;
        QTest::newRow("empty") << "" << false;
    }
    void whichTextsGetOne()
    {
        QFETCH(QString, text);
        QTEST(previewgeometry::wantsPreview(ClipboardItem::text(text, kNow)), "wanted");
    }

    void cardSizes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("20 short lines") << lines(20, 5) << 380.0 << 350.0;
        // 5 lines, longest 30, 120 characters with the line feeds.
        QTest::newRow("5 lines, longest 30")
            << lines(1, 30) + "\n" + lines(3, 22) + "\n" + lines(1, 20) << 265.0 << 150.0;
        QTest::newRow("short") << "a\nb" << 220.0 << 80.0;
        QTest::newRow("one long line") << QString(100, QLatin1Char('y')) << 380.0 << 80.0;
        QTest::newRow("600 characters") << lines(3, 200) << 380.0 << 104.0;
    }
    void cardSizes()
    {
        QFETCH(QString, text);
        const ClipboardItem item = ClipboardItem::text(text, kNow);
        QTEST(previewgeometry::idealWidth(item), "width");
        QTEST(previewgeometry::idealHeight(item), "height");
    }

    void fileCard()
    {
        const ClipboardItem file = ClipboardItem::file(QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf")), kNow);
        QCOMPARE(previewgeometry::idealWidth(file), 320.0);
        QCOMPARE(previewgeometry::idealHeight(file), 90.0);
        QCOMPARE(previewgeometry::windowSize(file, std::nullopt, QSizeF(320, 90), kWorkArea), QSizeF(320, 90));
    }

    void imageWindows_data()
    {
        QTest::addColumn<QSizeF>("image");
        QTest::addColumn<QSizeF>("window");
        QTest::newRow("landscape 2000×1000") << QSizeF(2000, 1000) << QSizeF(720, 400);
        QTest::newRow("portrait 300×600") << QSizeF(300, 600) << QSizeF(360, 600);
        QTest::newRow("small landscape") << QSizeF(200, 100) << QSizeF(480, 280);
        QTest::newRow("tall portrait") << QSizeF(400, 4000) << QSizeF(360, 835);
    }
    void imageWindows()
    {
        QFETCH(QSizeF, image);
        const ClipboardItem item = ClipboardItem::image(QByteArray("png"), kNow);
        QTEST(previewgeometry::windowSize(item, image, QSizeF(), kWorkArea), "window");
        // An image that cannot be read takes the card's fitting size.
        QCOMPARE(previewgeometry::windowSize(item, std::nullopt, QSizeF(150, 20), kWorkArea), QSizeF(150, 60));
    }

    // Beside the panel, never over it while either side has room.
    void placement_data()
    {
        QTest::addColumn<QRectF>("panel");
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QPointF>("origin");
        const QRectF middle(480, 300, 420, 480);
        QTest::newRow("right of the panel") << middle << QPointF(700, 500) << QPointF(906, 425);
        QTest::newRow("no room on the right: left of the panel")
            << QRectF(880, 300, 420, 480) << QPointF(1200, 500) << QPointF(724, 425);
        QTest::newRow("no room on the left either: the roomier right, kept inside")
            << QRectF(60, 300, 1240, 480) << QPointF(700, 500) << QPointF(1286, 425);
        QTest::newRow("no room on either side: the roomier left, kept inside")
            << QRectF(100, 300, 1250, 480) << QPointF(700, 500) << QPointF(4, 425);
        QTest::newRow("pointer near the bottom") << middle << QPointF(700, 10) << QPointF(906, 4);
        QTest::newRow("pointer near the top") << middle << QPointF(700, 870) << QPointF(906, 721);
    }
    void placement()
    {
        QFETCH(QRectF, panel);
        QFETCH(QPointF, pointer);
        const QSizeF size(150, 150);
        const QPointF origin = previewgeometry::origin(size, panel, pointer, kWorkArea);
        QTEST(origin, "origin");
        // Where a side has room, the preview leaves the panel (and the pointer on it) free.
        if (panel.left() - kWorkArea.left() >= 156 || kWorkArea.right() - panel.right() >= 156)
            QVERIFY(!QRectF(origin, size).intersects(panel));
    }
};

VANTORIX_TEST(PreviewGeometryTest)
#include "tst_PreviewGeometry.moc"

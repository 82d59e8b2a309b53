// Where the reader's bar goes: the screen showing most of a rectangle, and
// the bar's place at the top or bottom of an area, off the windows it must
// not cover.

#include "Lectorine/engine/ReaderPanelPlacement.h"

#include "support/TestRunner.h"

#include <QTest>

using RectList = QList<QRectF>;

class ReaderPanelPlacementTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void screenForARectangle_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<RectList>("frames");
        QTest::addColumn<int>("index"); // -1: none
        const RectList two{QRectF(0, 0, 1000, 800), QRectF(1000, 0, 1000, 800)};
        QTest::newRow("mostly on the second") << QRectF(900, 10, 400, 100) << two << 1;
        QTest::newRow("on the seam") << QRectF(900, 10, 200, 100) << two << 0;
        QTest::newRow("on no screen") << QRectF(3000, 10, 200, 100) << two << -1;
        QTest::newRow("no screens") << QRectF(0, 0, 10, 10) << RectList{} << -1;
    }
    void screenForARectangle()
    {
        QFETCH(QRectF, rect);
        QFETCH(RectList, frames);
        QFETCH(int, index);
        QCOMPARE(readerplacement::screenIndex(rect, frames).value_or(-1), index);
    }

    void placement_data()
    {
        QTest::addColumn<bool>("atTop");
        QTest::addColumn<RectList>("avoid");
        QTest::addColumn<QRectF>("placed");
        const QRectF area(0, 0, 1000, 1000);
        QTest::newRow("top, nothing to avoid") << true << RectList{} << QRectF(400, 954, 200, 40);
        QTest::newRow("bottom, nothing to avoid") << false << RectList{} << QRectF(400, 6, 200, 40);
        // A window 3 points below the bar's bottom still counts.
        QTest::newRow("within 4 points") << true << RectList{QRectF(0, 800, 1000, 151)} << QRectF(400, 750, 200, 40);
        QTest::newRow("bottom moves up") << false << RectList{QRectF(300, 0, 400, 100)} << QRectF(400, 110, 200, 40);
        // Five stacked windows, each under the next position: four moves,
        // and the fourth place is answered though the fifth window is under it.
        RectList stack;
        for (const double y : {940.0, 880.0, 820.0, 760.0, 700.0})
            stack.append(QRectF(300, y, 400, 20));
        QTest::newRow("five windows") << true << stack << QRectF(400, 710, 200, 40);
    }
    void placement()
    {
        QFETCH(bool, atTop);
        QFETCH(RectList, avoid);
        QFETCH(QRectF, placed);
        QCOMPARE(readerplacement::panelRect(atTop, avoid, 200, 40, QRectF(0, 0, 1000, 1000), 6), placed);
    }
};
VANTORIX_TEST(ReaderPanelPlacementTest)
#include "tst_ReaderPanelPlacement.moc"

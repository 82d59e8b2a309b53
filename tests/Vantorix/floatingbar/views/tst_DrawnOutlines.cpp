// The outline every transparent window of the program gets, with or without
// a compositing manager: what it draws and nothing more, on a native window
// without an alpha channel; opaque windows get no outline; every window
// takes the screen's colormap.

#include "floatingbar/views/DrawnOutlines.h"
#include "floatingbar/views/SurfaceWindow.h"

#include "platform/desktop/memory/MemoryWindowSurfaces.h"

#include "support/TestRunner.h"

#include <QPainter>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace {
// A card of 100×60 with rounded corners in a window of 120×80: what a panel
// or a toast draws, its corners and margin left transparent.
class CardWindow : public QWidget {
public:
    explicit CardWindow(bool translucent)
    {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_TranslucentBackground, translucent);
        resize(120, 80);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(10, 10, 100, 60), 12, 12);
    }
};
} // namespace

class DrawnOutlinesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void outlineIsWhatTheWindowDraws_data()
    {
        QTest::addColumn<bool>("compositing");
        QTest::newRow("no compositing manager") << false;
        QTest::newRow("a compositing manager") << true;
    }
    void outlineIsWhatTheWindowDraws()
    {
        QFETCH(bool, compositing);
        MemoryWindowSurfaces surfaces;
        surfaces.compositing = compositing;
        DrawnOutlines outlines(surfaces);
        CardWindow card(true);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // Its native window has no alpha channel (an ARGB window shows its
        // transparent pixels black); Qt still paints it as transparent.
        QVERIFY(DrawnOutlines::hasOpaqueNative(&card));
        QVERIFY(!card.windowHandle()->format().hasAlpha());
        QVERIFY(card.testAttribute(Qt::WA_TranslucentBackground));
        const quintptr id = quintptr(card.winId());
        QVERIFY(surfaces.screenColormaps.contains(id));
        QTRY_VERIFY(surfaces.boundingRegions.contains(id));
        const QRegion outline = surfaces.boundingRegions.value(id);
        // The card and nothing of the margin or the corners' outside.
        QVERIFY(outline.contains(QPoint(60, 40)));
        QVERIFY(outline.contains(QPoint(12, 40)));
        for (const QPoint &outside : {QPoint(2, 2), QPoint(115, 40), QPoint(11, 11), QPoint(108, 68)})
            QVERIFY2(!outline.contains(outside), qPrintable(QStringLiteral("%1,%2").arg(outside.x()).arg(outside.y())));
        QVERIFY(outline.boundingRect().width() <= 100 && outline.boundingRect().height() <= 60);

        // Hidden and shown again: the same native window, the same outline.
        card.hide();
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QCOMPARE(quintptr(card.winId()), id);
        QTRY_COMPARE(surfaces.boundingRegions.value(id), outline);

        // Resized: the outline of what it draws now.
        card.resize(140, 80);
        QTRY_VERIFY(surfaces.boundingRegions.value(id) == outline); // the same card, drawn where it was
    }

    // A window made before the program's outlines were kept gets its native
    // window anew before it shows.
    void aWindowMadeBeforeIsMadeAnew()
    {
        MemoryWindowSurfaces surfaces;
        CardWindow card(true);
        card.winId();
        DrawnOutlines outlines(surfaces);
        QVERIFY(DrawnOutlines::hasOpaqueNative(&card));
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QTRY_VERIFY(surfaces.boundingRegions.contains(quintptr(card.winId())));
    }

    // A window that shapes itself gives its own outline, with a compositing
    // manager too.
    void aWindowThatShapesItselfGivesItsOwnOutline()
    {
        MemoryWindowSurfaces surfaces;
        surfaces.compositing = true;
        DrawnOutlines outlines(surfaces);
        CardWindow card(true);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        surfacewindow::applyShape(&card, surfaces, QRegion(card.rect()), [] { return QRegion(0, 0, 5, 5); });
        const quintptr id = quintptr(card.winId());
        QVERIFY(surfacewindow::shapesItself(&card));
        QCOMPARE(surfaces.boundingRegions.value(id), QRegion(0, 0, 5, 5));
        card.update();
        QTest::qWait(200); // what DrawnOutlines would do after a repaint
        QCOMPARE(surfaces.boundingRegions.value(id), QRegion(0, 0, 5, 5));
    }

    void opaqueWindowsAreLeftAlone()
    {
        MemoryWindowSurfaces surfaces;
        surfaces.compositing = false;
        DrawnOutlines outlines(surfaces);
        CardWindow card(false);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // It takes the screen's colormap, as every window of the program does.
        QVERIFY(surfaces.screenColormaps.contains(quintptr(card.winId())));
        QTest::qWait(200); // what DrawnOutlines would do after its showing
        QVERIFY(surfaces.boundingRegions.isEmpty());
    }
};

VANTORIX_TEST(DrawnOutlinesTest)
#include "tst_DrawnOutlines.moc"

// The outline every transparent window of the program gets without a
// compositing manager: what it draws and nothing more; cleared when one
// starts, given again when it ends (those that shape themselves too); left
// alone for opaque windows.

#include "floatingbar/views/DrawnOutlines.h"
#include "floatingbar/views/SurfaceWindow.h"

#include "platform/desktop/memory/MemoryWindowSurfaces.h"

#include "support/TestRunner.h"

#include <QPainter>
#include <QTest>
#include <QWidget>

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
    void outlineFollowsTheCompositingManager()
    {
        MemoryWindowSurfaces surfaces;
        surfaces.compositing = false;
        DrawnOutlines outlines(surfaces);
        QVERIFY(surfaces.compositingChanged);
        CardWindow card(true);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        const quintptr id = quintptr(card.winId());
        QTRY_VERIFY(surfaces.boundingRegions.contains(id));
        const QRegion outline = surfaces.boundingRegions.value(id);
        // The card and nothing of the margin or the corners' outside.
        QVERIFY(outline.contains(QPoint(60, 40)));
        QVERIFY(outline.contains(QPoint(12, 40)));
        for (const QPoint &outside : {QPoint(2, 2), QPoint(115, 40), QPoint(11, 11), QPoint(108, 68)})
            QVERIFY2(!outline.contains(outside), qPrintable(QStringLiteral("%1,%2").arg(outside.x()).arg(outside.y())));
        QVERIFY(outline.boundingRect().width() <= 100 && outline.boundingRect().height() <= 60);

        // A compositing manager starts: it blends the transparent pixels.
        surfaces.compositing = true;
        surfaces.compositingChanged();
        QTRY_VERIFY(!surfaces.boundingRegions.contains(id));
        // It ends: the outline again.
        surfaces.compositing = false;
        surfaces.compositingChanged();
        QTRY_COMPARE(surfaces.boundingRegions.value(id), outline);

        // Resized: the outline of what it draws now.
        card.resize(140, 80);
        QTRY_VERIFY(surfaces.boundingRegions.value(id) == outline); // the same card, drawn where it was
    }

    // A window that shapes itself keeps its outline while the compositing
    // manager stays; when it goes, the window is given what it draws.
    void aWindowThatShapesItselfIsShapedAtTheChange()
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
        card.update();
        QTest::qWait(200);
        QVERIFY(!surfaces.boundingRegions.contains(id)); // its own choice, with the manager there
        surfaces.compositing = false;
        surfaces.compositingChanged();
        QTRY_VERIFY(surfaces.boundingRegions.contains(id));
        QVERIFY(surfaces.boundingRegions.value(id).contains(QPoint(60, 40)));
        QVERIFY(!surfaces.boundingRegions.value(id).contains(QPoint(2, 2)));
    }

    void opaqueWindowsAreLeftAlone()
    {
        MemoryWindowSurfaces surfaces;
        surfaces.compositing = false;
        DrawnOutlines outlines(surfaces);
        CardWindow card(false);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        surfaces.compositingChanged();
        QTest::qWait(200);
        QVERIFY(surfaces.boundingRegions.isEmpty());
    }
};

VANTORIX_TEST(DrawnOutlinesTest)
#include "tst_DrawnOutlines.moc"

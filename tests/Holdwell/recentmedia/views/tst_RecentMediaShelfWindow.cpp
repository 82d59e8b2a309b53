// The shelf's panel, offscreen: its tiles' places and pixels, the mouse
// swipe that dismisses a tile, and what a drag out of the program offers.

#include "Holdwell/recentmedia/views/DragSourceBridge.h"
#include "Holdwell/recentmedia/views/RecentMediaShelfWindow.h"
#include "Holdwell/recentmedia/views/RecentMediaTilePainter.h"

#include "Holdwell/store/ClipboardProjectsHub.h"
#include "platform/memory/MemoryScreenProvider.h"

#include "support/TestRunner.h"

#include <QApplication>
#include <QBuffer>
#include <QMouseEvent>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
QByteArray pngOf(QColor colour, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

struct WindowRig {
    WindowRig()
    {
        screens.setScreens({ScreenInfo{QStringLiteral("main"), QRectF(0, 0, 1440, 900), QRectF(0, 40, 1440, 860)}});
        window = std::make_unique<RecentMediaShelfWindow>(RecentMediaShelfWindow::Services{hub, clock, screens});
    }
    ManualClock clock;
    ClipboardProjectsHub hub;
    MemoryScreenProvider screens;
    std::unique_ptr<RecentMediaShelfWindow> window;
};
} // namespace

class RecentMediaShelfWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theWindowIsTheShelfsPanel()
    {
        WindowRig rig;
        QCOMPARE(rig.window->windowTitle(), QStringLiteral("Recent media"));
        QVERIFY(rig.window->windowFlags() & Qt::WindowDoesNotAcceptFocus);
        QVERIFY(rig.window->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(rig.window->testAttribute(Qt::WA_ShowWithoutActivating));
        // A frame in the y-up space lands at the work area's bottom-left corner.
        rig.window->setFrame(QRectF(0, 40, 108, 108));
        QCOMPARE(rig.window->geometry(), QRect(0, 900 - 40 - 108, 108, 108));
        QCOMPARE(rig.window->frame(), QRectF(0, 40, 108, 108));
    }

    void tilesGoFromTheBottomWithTheFirstOnTop()
    {
        WindowRig rig;
        const ClipboardItem a = ClipboardItem::image(pngOf(Qt::red, {40, 40}), QDateTime());
        const ClipboardItem b = ClipboardItem::image(pngOf(Qt::blue, {40, 40}), QDateTime());
        rig.window->setFrame(QRectF(0, 40, 108, 198));
        rig.window->setItems({b, a}, false, {});
        QCOMPARE(rig.window->tileRect(0), QRectF(14, 14, 80, 80));
        QCOMPARE(rig.window->tileRect(1), QRectF(14, 104, 80, 80));
        // The thumbnails arrive from the worker and are drawn cropped to fill.
        QTRY_VERIFY(!rig.window->thumbnail(a.id).isNull() && !rig.window->thumbnail(b.id).isNull());
        const QImage shot = rig.window->grab().toImage();
        QCOMPARE(QColor(shot.pixel(54, 54)).rgb(), QColor(Qt::blue).rgb());
        QCOMPARE(QColor(shot.pixel(54, 144)).rgb(), QColor(Qt::red).rgb());
        // Between the tiles the window is clear.
        QCOMPARE(qAlpha(shot.pixel(54, 99)), 0);
    }

    void aPlaceholderShowsUntilThePicture()
    {
        WindowRig rig;
        // Bytes that do not decode: the placeholder stays.
        const ClipboardItem broken = ClipboardItem::image(QByteArray("not a picture"), QDateTime());
        rig.window->setFrame(QRectF(0, 40, 108, 108));
        rig.window->setItems({broken}, false, {});
        QTest::qWait(50);
        QVERIFY(rig.window->thumbnail(broken.id).isNull());
        const QImage shot = rig.window->grab().toImage();
        // Black at 72 %, the symbol in white at its centre.
        const QColor corner = QColor::fromRgba(shot.pixel(30, 30));
        QVERIFY(corner.alpha() > 150);
        QVERIFY(corner.red() < 20);
    }

    void aMouseSwipeDismissesATile()
    {
        WindowRig rig;
        const ClipboardItem a = ClipboardItem::image(pngOf(Qt::red, {40, 40}), QDateTime());
        rig.window->setFrame(QRectF(0, 40, 108, 108));
        rig.window->setItems({a}, false, {});
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        QSignalSpy dismiss(rig.window.get(), &RecentMediaShelfWindow::dismissRequested);
        QTest::mousePress(rig.window.get(), Qt::LeftButton, {}, QPoint(60, 54));
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 56), rig.window->mapToGlobal(QPointF(2, 56)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(rig.window.get(), &move);
        QCOMPARE(rig.window->tile(a.id)->gestureMode(), RecentMediaTileModel::GestureMode::Swiping);
        QTest::mouseRelease(rig.window.get(), Qt::LeftButton, {}, QPoint(2, 56));
        rig.clock.advance(180);
        QCOMPARE(dismiss.count(), 1);
        QCOMPARE(dismiss.first().first().value<QUuid>(), a.id);
    }

    void aClickOpensTheMenuARightClickThePreview()
    {
        WindowRig rig;
        const ClipboardItem a = ClipboardItem::image(pngOf(Qt::red, {40, 40}), QDateTime());
        rig.window->setFrame(QRectF(0, 40, 108, 108));
        rig.window->setItems({a}, false, {});
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        QSignalSpy clicked(rig.window.get(), &RecentMediaShelfWindow::tileClicked);
        QSignalSpy preview(rig.window.get(), &RecentMediaShelfWindow::previewToggled);
        QTest::mouseClick(rig.window.get(), Qt::LeftButton, {}, QPoint(54, 54));
        QTRY_COMPARE(clicked.count(), 1);
        QTest::mouseClick(rig.window.get(), Qt::RightButton, {}, QPoint(54, 54));
        QCOMPARE(preview.count(), 1);
        // Beside the tiles nothing happens.
        QTest::mouseClick(rig.window.get(), Qt::LeftButton, {}, QPoint(3, 3));
        QTest::qWait(20);
        QCOMPARE(clicked.count(), 1);
    }

    void theProgressRing()
    {
        QImage full(30, 30, QImage::Format_ARGB32_Premultiplied);
        full.fill(Qt::black);
        {
            QPainter p(&full);
            p.setRenderHint(QPainter::Antialiasing);
            recentmediatile::paintProgress(p, QRectF(0, 0, 30, 30), 1.5);
        }
        QImage none(30, 30, QImage::Format_ARGB32_Premultiplied);
        none.fill(Qt::black);
        {
            QPainter p(&none);
            p.setRenderHint(QPainter::Antialiasing);
            recentmediatile::paintProgress(p, QRectF(0, 0, 30, 30), 0);
        }
        // The bottom of the ring: bright when full, only the track at 0.
        QVERIFY(qRed(full.pixel(15, 27)) > 200);
        QVERIFY(qRed(none.pixel(15, 27)) < 100);
        // The top always shows the short arc.
        QVERIFY(qRed(none.pixel(15, 2)) > 200);
    }

    void whatADragOffers()
    {
        QTemporaryDir runtime;
        const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const QByteArray png = pngOf(Qt::green, {400, 300});
        const ClipboardItem image = ClipboardItem::image(png, QDateTime());
        std::unique_ptr<QMimeData> data = DragSourceBridge::mimeData(image);
        QVERIFY(data);
        QCOMPARE(data->data(QStringLiteral("image/png")), png);
        QCOMPARE(data->urls().size(), 1);
        QFile file(data->urls().first().toLocalFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), png);
        QVERIFY(data->text().startsWith(QStringLiteral("clip-")));
        // A file: its URL and name; a missing one and text: nothing.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notes.txt"));
        QFile notes(path);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();
        const auto fileData = DragSourceBridge::mimeData(ClipboardItem::file(QUrl::fromLocalFile(path), QDateTime()));
        QVERIFY(fileData);
        QCOMPARE(fileData->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
        QCOMPARE(fileData->text(), QStringLiteral("notes.txt"));
        QVERIFY(!DragSourceBridge::mimeData(
            ClipboardItem::file(QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.txt"))), QDateTime())));
        QVERIFY(!DragSourceBridge::mimeData(ClipboardItem::text(QStringLiteral("words"), QDateTime())));
        DragSourceBridge bridge;
        QVERIFY(!bridge.beginDrag(ClipboardItem::text(QStringLiteral("words"), QDateTime()), {}, 80, {}));
        qputenv("XDG_RUNTIME_DIR", previous);
    }
};

VANTORIX_TEST(RecentMediaShelfWindowTest)
#include "tst_RecentMediaShelfWindow.moc"

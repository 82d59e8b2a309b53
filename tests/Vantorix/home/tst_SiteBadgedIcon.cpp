// The site-badged application icon: the badge is 0.56 of the icon's side in
// whole points and overhangs its bottom-right corner by 0.18 of its own side;
// it is drawn only while the shared cache holds the site's icon (dark tile
// behind a light glyph, white behind any other); the view asks the cache for
// its site when shown and when its site changes, and draws the badge once the
// icon arrives; the notification cards draw the same badge.

#include "home/core/SiteBadge.h"
#include "home/core/views/SiteBadgedIcon.h"
#include "support/TestRunner.h"

#include "platform/Clock.h"
#include "platform/desktop/memory/MemoryFaviconDatabases.h"

#include <QBuffer>
#include <QPainter>
#include <QTest>

namespace {

QByteArray badgePng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage solidSquare(int side, QColor colour)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A white mark on a transparent ground: a light glyph.
QImage whiteMark(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(QRect(side / 4, side / 4, side / 2, side / 2), Qt::white);
    return image;
}

struct BadgeRig {
    ManualClock clock;
    MemoryFaviconDatabases databases;
    int fetches = 0;
    SiteFavicon favicons{clock,
                         [this](QUrl) -> QCoro::Task<SiteFavicon::Answer> {
                             ++fetches;
                             co_return SiteFavicon::Answer{404, {}, {}};
                         },
                         &databases};
};

QImage rendered(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class SiteBadgedIconTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void badgeGeometry_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<int>("badge");
        QTest::newRow("history row 50") << 50.0 << 28;
        QTest::newRow("compact card 23") << 23.0 << 13;
        QTest::newRow("island card 22") << 22.0 << 12;
        QTest::newRow("auto enter 24") << 24.0 << 13;
        QTest::newRow("half rounds away from zero 25") << 25.0 << 14;
    }
    void badgeGeometry()
    {
        QFETCH(double, size);
        QFETCH(int, badge);
        QCOMPARE(sitebadge::badgeSide(size), badge);
        const QRectF tile = sitebadge::badgeRect(QRectF(0, 0, size, size));
        QCOMPARE(tile.width(), double(badge));
        // Its bottom-right corner reaches past the icon's by 0.18 of its side.
        QVERIFY(qFuzzyCompare(tile.right(), size + 0.18 * badge));
        QVERIFY(qFuzzyCompare(tile.bottom(), size + 0.18 * badge));
    }

    void tileFollowsTheLightGlyphRule_data()
    {
        QTest::addColumn<QImage>("favicon");
        QTest::addColumn<QColor>("tile");
        QTest::newRow("light glyph on dark grey") << whiteMark(32) << QColor::fromRgbF(0.12f, 0.12f, 0.12f);
        QTest::newRow("opaque icon on white") << solidSquare(32, QColor(200, 40, 40)) << QColor(Qt::white);
    }
    void tileFollowsTheLightGlyphRule()
    {
        QFETCH(QImage, favicon);
        QFETCH(QColor, tile);
        const SiteFavicon::Icon icon{favicon, SiteFavicon::isLightGlyph(favicon)};
        QImage canvas(80, 80, QImage::Format_ARGB32);
        canvas.fill(Qt::transparent);
        {
            QPainter p(&canvas);
            sitebadge::paint(p, QRectF(0, 0, 50, 50), QImage(), icon);
        }
        // A point of the tile's margin (inside the tile, outside the inset icon).
        const QRectF badge = sitebadge::badgeRect(QRectF(0, 0, 50, 50));
        const QColor margin = canvas.pixelColor(int(badge.center().x()), int(badge.top() + 1.5));
        QVERIFY2(qAbs(margin.red() - tile.red()) <= 3 && qAbs(margin.green() - tile.green()) <= 3,
                 qPrintable(margin.name()));
        // No application icon: nothing where it would be.
        QCOMPARE(canvas.pixelColor(5, 5).alpha(), 0);
    }

    void theViewAsksWhenShownAndDrawsTheBadgeOnArrival()
    {
        BadgeRig rig;
        rig.databases.icons.insert(QStringLiteral("example.com"), badgePng(solidSquare(32, QColor(200, 40, 40))));
        SiteBadgedIcon view(solidSquare(48, QColor(20, 120, 220)), QStringLiteral("https://www.example.com/a"), 24,
                            &rig.favicons);
        QVERIFY(!view.showsBadge());
        QCOMPARE(view.size().width(), int(std::ceil(24 + 0.18 * 13)));
        const QImage before = rendered(view);
        view.show();
        QTRY_VERIFY(view.showsBadge());
        QCOMPARE(rig.databases.asked(), QStringList{QStringLiteral("example.com")});
        QTest::qWait(250); // the badge's fade
        const QImage after = rendered(view);
        const QPoint inBadge = sitebadge::badgeRect(QRectF(0, 0, 24, 24)).center().toPoint();
        QCOMPARE(before.pixelColor(inBadge), QColor(20, 120, 220));
        QVERIFY2(after.pixelColor(inBadge) != QColor(20, 120, 220), qPrintable(after.pixelColor(inBadge).name()));
        // The application's icon still fills its square.
        QCOMPARE(after.pixelColor(3, 3), QColor(20, 120, 220));
    }

    void anotherSiteIsAskedForAndNoSiteDrawsNoBadge()
    {
        BadgeRig rig;
        rig.databases.icons.insert(QStringLiteral("example.com"), badgePng(solidSquare(32, QColor(200, 40, 40))));
        SiteBadgedIcon view(solidSquare(48, QColor(20, 120, 220)), std::nullopt, 24, &rig.favicons);
        view.show();
        QTest::qWait(50);
        QVERIFY(rig.databases.asked().isEmpty());
        QVERIFY(!view.showsBadge());
        view.setSite(QStringLiteral("example.com"));
        QTRY_VERIFY(view.showsBadge());
        view.setSite(QStringLiteral("other.example.org"));
        QVERIFY(!view.showsBadge());
        QTRY_COMPARE(rig.databases.asked().size(), 2);
        QCOMPARE(rig.databases.asked().last(), QStringLiteral("other.example.org"));
    }
};

VANTORIX_TEST(SiteBadgedIconTest)
#include "tst_SiteBadgedIcon.moc"

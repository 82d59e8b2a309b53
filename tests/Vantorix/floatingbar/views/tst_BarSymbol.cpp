// A shortcut's symbol on the bar: which icon of the freedesktop theme stands
// for a symbol name, drawn in the shortcut's colour, and the dot where the
// theme has none.

#include "floatingbar/views/BarSymbol.h"

#include "IconTheme.h"
#include "support/TestRunner.h"

#include <QPainter>
#include <QTest>

namespace {
QImage drawn(const QString &symbol, const QColor &color)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    barsymbol::paint(p, QPointF(20, 20), symbol, color, 14, 5);
    return image;
}

// The pixels drawn, and whether every one of them is of the colour.
struct Ink {
    int pixels = 0;
    bool allOfTheColour = true;
};
Ink inkOf(const QImage &image, const QColor &color)
{
    Ink ink;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QColor c = argb.pixelColor(x, y);
            if (c.alpha() < 128)
                continue;
            ++ink.pixels;
            if (std::abs(c.red() - color.red()) > 8 || std::abs(c.green() - color.green()) > 8
                || std::abs(c.blue() - color.blue()) > 8)
                ink.allOfTheColour = false;
        }
    return ink;
}
} // namespace

class tst_BarSymbol : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void themeIconName_data();
    void themeIconName();
    void drawing_data();
    void drawing();
};

void tst_BarSymbol::themeIconName_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("icon");
    QTest::newRow("the open-web-page action's globe") << "globe"
                                                      << "web-browser";
    QTest::newRow("the open-app action's badge: the app without it") << "app.badge"
                                                                     << "application-x-executable";
    QTest::newRow("variants drop their last parts") << "play.rectangle.fill"
                                                    << "media-playback-start";
    QTest::newRow("a whole name known wins over its first part") << "doc.on.clipboard"
                                                                 << "edit-paste";
    QTest::newRow("a name with spaces around") << " magnifyingglass "
                                               << "system-search";
    QTest::newRow("no icon stands for it") << "sparkles"
                                           << "";
    QTest::newRow("no symbol") << ""
                               << "";
}

void tst_BarSymbol::themeIconName()
{
    QFETCH(QString, symbol);
    QFETCH(QString, icon);
    QCOMPARE(barsymbol::themeIconName(symbol), icon);
}

void tst_BarSymbol::drawing_data()
{
    QTest::addColumn<bool>("theme");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("icon");
    QTest::newRow("the globe from the theme") << true << "globe" << true;
    QTest::newRow("a symbol the theme has no icon for: the dot") << true << "sparkles" << false;
    QTest::newRow("no icon theme: the dot") << false << "globe" << false;
}

void tst_BarSymbol::drawing()
{
    QFETCH(bool, theme);
    QFETCH(QString, symbol);
    QFETCH(bool, icon);
    IconTheme icons;
    if (theme)
        QVERIFY2(icons.use(), "the Adwaita icon theme is not installed (scripts/setup installs it)");
    else
        QIcon::setThemeName(QString());
    const QColor orange(QStringLiteral("#ff7700"));
    const QImage image = drawn(symbol, orange);
    // The dot: a disc of radius 5 around the centre.
    QImage dot(40, 40, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::transparent);
    {
        QPainter p(&dot);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(orange);
        p.drawEllipse(QPointF(20, 20), 5, 5);
    }
    const Ink ink = inkOf(image, orange);
    QVERIFY(ink.allOfTheColour);
    if (!icon) {
        QCOMPARE(image, dot);
        return;
    }
    QVERIFY(image != dot);
    QVERIFY(ink.pixels > 20);
    // Within its 14-point square around the centre.
    QCOMPARE(inkOf(image.copy(13, 13, 14, 14), orange).pixels, ink.pixels);
}

VANTORIX_TEST(tst_BarSymbol)
#include "tst_BarSymbol.moc"

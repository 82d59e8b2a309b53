// The shared colours: the adaptive blue follows the appearance, the fixed
// accent does not, and the washes keep their own alpha.

#include "home/core/AccentColors.h"
#include "support/TestRunner.h"

#include <QTest>

Q_DECLARE_METATYPE(Appearance)

namespace {

bool near(const QColor &c, double r, double g, double b, double a)
{
    auto close = [](double x, double y) { return std::abs(x - y) < 0.002; };
    return close(c.redF(), r) && close(c.greenF(), g) && close(c.blueF(), b) && close(c.alphaF(), a);
}

} // namespace

class PaletteTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void appearanceColours_data()
    {
        QTest::addColumn<Appearance>("appearance");
        QTest::addColumn<QList<double>>("blue");
        QTest::addColumn<QList<double>>("wash");
        QTest::addColumn<QList<double>>("amber");
        QTest::newRow("dark") << Appearance::Dark << QList<double>{0.357, 0.608, 1.0, 1}
                              << QList<double>{0.357, 0.608, 1.0, 0.16} << QList<double>{1.0, 0.761, 0.102, 1};
        QTest::newRow("light") << Appearance::Light << QList<double>{0.14, 0.45, 0.95, 1}
                               << QList<double>{0.14, 0.45, 0.95, 0.12} << QList<double>{0.91, 0.643, 0.0, 1};
    }
    void appearanceColours()
    {
        QFETCH(Appearance, appearance);
        QFETCH(QList<double>, blue);
        QFETCH(QList<double>, wash);
        QFETCH(QList<double>, amber);
        QVERIFY(near(palette::adaptiveBlue(appearance), blue[0], blue[1], blue[2], blue[3]));
        QVERIFY(near(palette::adaptiveBlueWash(appearance), wash[0], wash[1], wash[2], wash[3]));
        QVERIFY(near(palette::adaptiveAmber(appearance), amber[0], amber[1], amber[2], amber[3]));
        // The fixed accent is the same whatever the appearance.
        QVERIFY(near(palette::accentBlue(), 0.14, 0.45, 0.95, 1));
    }

    void fixedColours()
    {
        QVERIFY(near(palette::skyCyan(), 0.3, 0.85, 1.0, 1));
        QVERIFY(near(palette::deepNavy(), 0.08, 0.16, 0.45, 1));
        QVERIFY(near(palette::paleBlue(), 0.7, 0.85, 1.0, 1));
        QCOMPARE(palette::adaptiveBlue(Appearance::Light), palette::accentBlue());
    }
};

VANTORIX_TEST(PaletteTest)
#include "tst_Palette.moc"

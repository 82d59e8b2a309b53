// The bar colour of an application in the analytics list: its icon's
// dominant saturated hue, else its name's placeholder colour, found once per
// name whatever its case or surrounding spaces.

#include "analytics/views/AppBarColor.h"
#include "settings/core/AppNameKeys.h"

#include "support/TestRunner.h"

#include <QPainter>
#include <QTest>

namespace {

QImage filled(QColor colour, int size = 64)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 12;
}

} // namespace

class AppBarColorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dominantColors()
    {
        QCOMPARE(appbarcolor::dominantColor(QImage()), std::nullopt);
        // Grey has no hue; a transparent icon has no opaque pixel.
        QCOMPARE(appbarcolor::dominantColor(filled(QColor(128, 128, 128))), std::nullopt);
        QCOMPARE(appbarcolor::dominantColor(filled(QColor(255, 0, 0, 100))), std::nullopt);
        const std::optional<QColor> red = appbarcolor::dominantColor(filled(QColor(220, 30, 30)));
        QVERIFY(red && near(*red, QColor(220, 30, 30)));
        // Mostly white with a blue mark: the blue wins.
        QImage mark = filled(Qt::white);
        {
            QPainter p(&mark);
            p.fillRect(QRect(16, 16, 24, 24), QColor(20, 90, 230));
        }
        const std::optional<QColor> blue = appbarcolor::dominantColor(mark);
        QVERIFY(blue && near(*blue, QColor(20, 90, 230)));
    }

    void oneColourPerName()
    {
        int asked = 0;
        appbarcolor::Cache cache([&asked](const QString &name) {
            ++asked;
            return name == QLatin1String("Ledger") ? filled(QColor(30, 160, 60)) : QImage();
        });
        const QColor ledger = cache.colorFor(QStringLiteral("Ledger"));
        QVERIFY(near(ledger, QColor(30, 160, 60)));
        QCOMPARE(cache.colorFor(QStringLiteral("  ledger\t")), ledger);
        QCOMPARE(asked, 1);
        // No icon: the placeholder's colour of the trimmed name.
        QCOMPARE(cache.colorFor(QStringLiteral(" Notes ")), appnamekeys::placeholderColor(QStringLiteral("Notes")));
        QCOMPARE(appbarcolor::key(QStringLiteral(" Notes\u00A0")), QStringLiteral("notes"));
    }
};

VANTORIX_TEST(AppBarColorTest)
#include "tst_AppBarColor.moc"

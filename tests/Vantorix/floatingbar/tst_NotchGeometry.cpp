// Finding a screen's notch and the screen in use.

#include "floatingbar/NotchGeometry.h"

#include "support/TestRunner.h"

#include "platform/memory/MemoryScreenProvider.h"

#include <QTest>

class tst_NotchGeometry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void notchOfAScreen();
    void screenInUse();
    void descriptions();
};

void tst_NotchGeometry::notchOfAScreen()
{
    const ScreenInfo notched = MemoryScreenProvider::notchedScreen("Built-in", QRectF(0, 0, 1512, 982), 185, 32);
    const auto g = NotchGeometry::forScreen(notched);
    QVERIFY(g);
    QCOMPARE(g->notchWidth, 185.0);
    QCOMPARE(g->height, 32.0);

    ScreenInfo noInset = notched;
    noInset.safeAreaTop = 0;
    QVERIFY(!NotchGeometry::forScreen(noInset));
    ScreenInfo noRight = notched;
    noRight.auxiliaryTopRight.reset();
    QVERIFY(!NotchGeometry::forScreen(noRight));
    QVERIFY(!NotchGeometry::forScreen(MemoryScreenProvider::notchedScreen("Narrow", QRectF(0, 0, 1512, 982), 60, 32)));
    QVERIFY(NotchGeometry::forScreen(MemoryScreenProvider::notchedScreen("Just", QRectF(0, 0, 1512, 982), 61, 32)));
}

void tst_NotchGeometry::screenInUse()
{
    MemoryScreenProvider screens;
    const ScreenInfo builtIn = MemoryScreenProvider::notchedScreen("Built-in", QRectF(0, 0, 1512, 982), 185, 32);
    const ScreenInfo external = MemoryScreenProvider::plainScreen("External", QRectF(1512, 0, 1920, 1080));
    const ScreenInfo third = MemoryScreenProvider::notchedScreen("Third", QRectF(-1512, 0, 1512, 982), 185, 32);
    screens.setScreens({builtIn, external, third});
    screens.setMainScreenIndex(1);
    screens.setPointer(QPointF(100, 100));
    QCOMPARE(NotchGeometry::current(screens)->screenFrame, builtIn.frame);
    screens.setPointer(QPointF(2000, 100));
    QVERIFY(!NotchGeometry::current(screens));
    screens.setMainScreenIndex(0);
    QCOMPARE(NotchGeometry::current(screens)->screenFrame, builtIn.frame);
    screens.setMainScreenIndex(std::nullopt);
    screens.setPointer(QPointF(5000, 5000));
    QVERIFY(!NotchGeometry::current(screens));
}

void tst_NotchGeometry::descriptions()
{
    MemoryScreenProvider screens;
    screens.setScreens({MemoryScreenProvider::notchedScreen("Built-in", QRectF(0, 0, 1512, 982), 185, 32)});
    screens.setMainScreenIndex(0);
    screens.setPointer(QPointF(10, 10));
    QCOMPARE(NotchGeometry::describeScreens(screens), QStringLiteral("Built-in [keyboard, pointer, notch]"));
    screens.setScreens({MemoryScreenProvider::notchedScreen("Built-in", QRectF(0, 0, 1512, 982), 185, 32),
                        MemoryScreenProvider::plainScreen("External", QRectF(1512, 0, 1920, 1080))});
    QCOMPARE(NotchGeometry::describeScreens(screens),
             QStringLiteral("Built-in [keyboard, pointer, notch]; External []"));
    screens.setScreens({});
    QCOMPARE(NotchGeometry::describeScreens(screens), QString());
}

VANTORIX_TEST(tst_NotchGeometry)
#include "tst_NotchGeometry.moc"

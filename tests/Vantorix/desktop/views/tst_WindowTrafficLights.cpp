// The window's own buttons on a real (offscreen) window: close hides, after
// leaving full screen; Shift+click on the green one fills the work area and
// restores; the minimise button is dimmed in full screen.

#include "desktop/views/WindowTrafficLights.h"
#include "support/TestRunner.h"

#include <QAbstractButton>
#include <QScreen>
#include <QTest>

class WindowTrafficLightsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void closeOnlyShowsOneButton()
    {
        WindowTrafficLights lights(true);
        QVERIFY(lights.closeButton());
        QVERIFY(!lights.minimiseButton() && !lights.fullScreenButton());
        QCOMPARE(lights.closeButton()->toolTip(), QStringLiteral("Close"));
    }

    void closeHidesAndKeepsTheWindow()
    {
        QWidget window;
        auto *lights = new WindowTrafficLights(false, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(lights->closeButton(), Qt::LeftButton);
        QVERIFY(!window.isVisible());
        window.show();
        QVERIFY(window.isVisible());
    }

    void closeInFullScreenHidesAfterTheExit()
    {
        QWidget window;
        auto *lights = new WindowTrafficLights(false, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        lights->fullScreenClicked(Qt::NoModifier);
        QTRY_VERIFY(lights->isFullScreen());
        QVERIFY(!lights->minimiseButton()->isEnabled());
        QCOMPARE(lights->fullScreenButton()->toolTip(), QStringLiteral("Exit Full Screen"));
        QTest::mouseClick(lights->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!window.isVisible());
        QVERIFY(!window.isFullScreen());
        // Leaving full screen later does not hide the window again.
        window.show();
        lights->fullScreenClicked(Qt::NoModifier);
        QTRY_VERIFY(lights->isFullScreen());
        lights->fullScreenClicked(Qt::ShiftModifier); // Shift in full screen: leaves it
        QTRY_VERIFY(!lights->isFullScreen());
        QTest::qWait(20);
        QVERIFY(window.isVisible());
        QVERIFY(lights->minimiseButton()->isEnabled());
        QCOMPARE(lights->fullScreenButton()->toolTip(), QStringLiteral("Enter Full Screen (Shift: fill the screen)"));
    }

    void shiftClickFillsThenRestores()
    {
        QWidget window;
        auto *lights = new WindowTrafficLights(false, &window);
        window.setGeometry(40, 50, 300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect before = window.geometry();
        const QRect work = window.screen()->availableGeometry();
        lights->fullScreenClicked(Qt::ShiftModifier);
        QTRY_COMPARE(window.geometry(), work);
        lights->fullScreenClicked(Qt::ShiftModifier);
        QTRY_COMPARE(window.geometry(), before);
        lights->fullScreenClicked(Qt::ShiftModifier);
        QTRY_COMPARE(window.geometry(), work);
    }
};

VANTORIX_TEST(WindowTrafficLightsTest)
#include "tst_WindowTrafficLights.moc"

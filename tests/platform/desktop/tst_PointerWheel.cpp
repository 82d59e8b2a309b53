// The wheel through XTest on an X server: it turns where the pointer rests,
// without moving it, over a text view of the process named; it turns nothing
// for another process, with the pointer outside the band, while a button is
// held, or under a screen-wide overlay.

#include "support/DesktopNeeds.h"
#include "support/TestRunner.h"

#include "platform/desktop/linux/XTestPointerClicks.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

namespace {
const testsupport::DesktopNeeds kWheelNeeds{
    .tools = {"xdotool"}, .display = true, .xcb = true, .runBy = "the platform_desktop_x11 entry (Xvfb)"};

bool pointerTool(const QStringList &arguments)
{
    QProcess x;
    x.start(QStringLiteral("xdotool"), arguments);
    return x.waitForFinished(5000) && x.exitCode() == 0;
}
} // namespace

class PointerWheelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theWheelTurnsOnlyWhereItMay()
    {
        VANTORIX_SKIP_UNLESS(kWheelNeeds);
        QTextEdit view;
        QString text;
        for (int i = 0; i < 500; ++i)
            text += QStringLiteral("line %1\n").arg(i);
        view.setPlainText(text);
        view.setGeometry(100, 100, 400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        XTestPointerClicks clicks;
        QVERIFY(clicks.isAvailable());
        const qint64 pid = QCoreApplication::applicationPid();
        const QPoint inside = view.mapToGlobal(view.rect().center());
        const QRect band(view.mapToGlobal(QPoint(0, 0)), view.size());
        QVERIFY(pointerTool({QStringLiteral("mousemove"), QString::number(inside.x()), QString::number(inside.y())}));
        QTRY_VERIFY_WITH_TIMEOUT(clicks.underPointer() && clicks.underPointer()->position == inside, 5000);
        QCOMPARE(clicks.underPointer()->pid, pid);
        QVERIFY(!clicks.underPointer()->overlay);
        QScrollBar *bar = view.verticalScrollBar();
        QCOMPARE(bar->value(), 0);

        QVERIFY(!clicks.scrollWheel(2, pid + 100000, band));
        QVERIFY(!clicks.scrollWheel(2, pid, band.translated(band.width() + 10, 0)));
        QVERIFY(pointerTool({QStringLiteral("mousedown"), QStringLiteral("1")}));
        QTRY_VERIFY_WITH_TIMEOUT(clicks.underPointer()->buttonHeld, 5000);
        QVERIFY(!clicks.scrollWheel(2, pid, band));
        QVERIFY(pointerTool({QStringLiteral("mouseup"), QStringLiteral("1")}));
        QTRY_VERIFY_WITH_TIMEOUT(!clicks.underPointer()->buttonHeld, 5000);
        QTest::qWait(200);
        QCOMPARE(bar->value(), 0);

        // Two steps on, one back: the view's own step each (its lines a
        // step), and the pointer stays.
        const int step = QApplication::wheelScrollLines() * bar->singleStep();
        QVERIFY(clicks.scrollWheel(2, pid, band));
        QTRY_COMPARE_WITH_TIMEOUT(bar->value(), 2 * step, 5000);
        QVERIFY(clicks.scrollWheel(-1, pid, band));
        QTRY_COMPARE_WITH_TIMEOUT(bar->value(), step, 5000);
        QCOMPARE(clicks.underPointer()->position, inside);

        // A window over the whole screen that no window manager took in.
        QWidget overlay(nullptr, Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
        overlay.setGeometry(view.screen()->geometry());
        overlay.show();
        QVERIFY(QTest::qWaitForWindowExposed(&overlay));
        QTRY_VERIFY_WITH_TIMEOUT(clicks.underPointer()->overlay, 5000);
        QVERIFY(!clicks.scrollWheel(1, pid, band));
        QTest::qWait(200);
        QCOMPARE(bar->value(), step);
    }
};

VANTORIX_TEST(PointerWheelTest)
#include "tst_PointerWheel.moc"

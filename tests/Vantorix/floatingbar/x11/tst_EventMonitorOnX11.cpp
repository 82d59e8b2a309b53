// The global event monitor on a real X server (Xvfb and openbox, run by
// CTest): a click in a window of another process reaches the monitor, with its
// position; a click in one of this program's windows does not; a stopped
// monitor hears nothing.

#include "floatingbar/EventMonitor.h"

#include "OtherProcessWindow.h"
#include "support/DesktopNeeds.h"
#include "support/TestRunner.h"

#include "platform/desktop/linux/XInputEventMonitorSource.h"
#include "platform/Clock.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

namespace {
const testsupport::DesktopNeeds kMonitorNeeds{
    .tools = {"xdotool", "xmessage"}, .xcb = true, .runBy = "CTest under Xvfb"};

bool clickAt(QPoint p, int button = 1)
{
    QProcess x;
    x.start(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("sleep"),
             QStringLiteral("0.1"), QStringLiteral("click"), QString::number(button)});
    return x.waitForFinished(5000) && x.exitCode() == 0;
}
} // namespace

class tst_EventMonitorOnX11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clicksOfOtherApplicationsOnly();
};

void tst_EventMonitorOnX11::clicksOfOtherApplicationsOnly()
{
    VANTORIX_SKIP_UNLESS(kMonitorNeeds);

    OtherProcessWindow other;
    QVERIFY(other.start(QStringLiteral("elsewhere"), QStringLiteral("400x300+40+40")));
    QWidget own;
    own.setWindowTitle(QStringLiteral("own window"));
    own.setGeometry(800, 300, 300, 200);
    own.show();
    QVERIFY(QTest::qWaitForWindowExposed(&own));
    QTest::qWait(300);

    SystemClock clock;
    XInputEventMonitorSource source(clock);
    QVERIFY(source.isAvailable());
    QList<MonitoredEvent> seen;
    EventMonitor monitor(source, EventMonitor::kMouseDownMask, [&](const std::optional<MonitoredEvent> &e) {
        if (e)
            seen << *e;
    });
    QVERIFY(monitor.start());

    // Another application's window: one left press (the release is not in the mask).
    QVERIFY(clickAt(QPoint(200, 200)));
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 1, 5000);
    QCOMPARE(seen.first().type, MonitoredEvent::Type::LeftMouseDown);
    QCOMPARE(seen.first().globalPosition, QPointF(200, 200));
    // The right button counts too.
    QVERIFY(clickAt(QPoint(210, 210), 3));
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 2, 5000);
    QCOMPARE(seen.last().type, MonitoredEvent::Type::RightMouseDown);

    // This program's own window: nothing.
    QVERIFY(clickAt(own.geometry().center()));
    QTest::qWait(500);
    QCOMPARE(seen.size(), 2);

    // Stopped: nothing, and the source keeps no monitor.
    monitor.stop();
    QVERIFY(clickAt(QPoint(220, 220)));
    QTest::qWait(500);
    QCOMPARE(seen.size(), 2);
}

VANTORIX_TEST(tst_EventMonitorOnX11)
#include "tst_EventMonitorOnX11.moc"

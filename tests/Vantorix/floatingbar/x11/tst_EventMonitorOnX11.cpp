// The global event monitor on a real X server (Xvfb and openbox, run by
// CTest): a click in a window of another process reaches the monitor, with its
// position; a click in one of this program's windows does not; a stopped
// monitor hears nothing. Key presses in another application are told without
// the key, a modifier alone is none, and keys typed into this program's own
// window are not told.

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

bool monitorXdotool(const QStringList &arguments)
{
    QProcess x;
    x.start(QStringLiteral("xdotool"), arguments);
    return x.waitForFinished(5000) && x.exitCode() == 0;
}
} // namespace

class tst_EventMonitorOnX11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clicksOfOtherApplicationsOnly();
    void keysOfOtherApplicationsWithoutTheKey();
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

void tst_EventMonitorOnX11::keysOfOtherApplicationsWithoutTheKey()
{
    VANTORIX_SKIP_UNLESS(kMonitorNeeds);

    OtherProcessWindow other;
    QVERIFY(other.start(QStringLiteral("typedinto"), QStringLiteral("400x300+40+40")));
    QWidget own;
    own.setWindowTitle(QStringLiteral("own window"));
    own.setGeometry(800, 300, 300, 200);
    own.show();
    QVERIFY(QTest::qWaitForWindowExposed(&own));

    SystemClock clock;
    XInputEventMonitorSource source(clock);
    QVERIFY(source.isAvailable());
    QList<MonitoredEvent> keys;
    int freezeKeys = 0;
    const auto token = source.addMonitor(MonitoredEvent::maskOf(MonitoredEvent::Type::KeyDown),
                                         [&](const MonitoredEvent &e) { keys << e; });
    const auto freeze = source.addMonitor(MonitoredEvent::maskOf(MonitoredEvent::Type::FreezeKeyDown),
                                          [&](const MonitoredEvent &) { ++freezeKeys; });
    QVERIFY(token && freeze);

    // The other application has the focus: a letter, then Shift alone.
    QVERIFY(monitorXdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(other.id)}));
    QTRY_VERIFY_WITH_TIMEOUT(!own.isActiveWindow(), 5000);
    QVERIFY(monitorXdotool({QStringLiteral("key"), QStringLiteral("a")}));
    QTRY_COMPARE_WITH_TIMEOUT(keys.size(), 1, 5000);
    QCOMPARE(keys.first().type, MonitoredEvent::Type::KeyDown);
    QCOMPARE(keys.first().button, 0);
    QVERIFY(monitorXdotool({QStringLiteral("key"), QStringLiteral("shift")}));
    // F8 is a key like any other, and the freeze key too.
    QVERIFY(monitorXdotool({QStringLiteral("key"), QStringLiteral("F8")}));
    QTRY_COMPARE_WITH_TIMEOUT(freezeKeys, 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(keys.size(), 2, 5000);
    QTest::qWait(300);
    QCOMPARE(keys.size(), 2);

    // Typed into this program's own window: not told.
    own.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&own));
    QVERIFY(monitorXdotool({QStringLiteral("key"), QStringLiteral("b")}));
    QTest::qWait(500);
    QCOMPARE(keys.size(), 2);

    // Removed: nothing more.
    source.removeMonitor(token);
    QVERIFY(monitorXdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(other.id)}));
    QVERIFY(monitorXdotool({QStringLiteral("key"), QStringLiteral("c")}));
    QTest::qWait(500);
    QCOMPARE(keys.size(), 2);
    source.removeMonitor(freeze);
}

VANTORIX_TEST(tst_EventMonitorOnX11)
#include "tst_EventMonitorOnX11.moc"

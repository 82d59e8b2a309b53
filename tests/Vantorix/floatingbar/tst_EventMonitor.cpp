// The global event monitor over a monitor source tests drive: the mask picks
// the events, a second start leaves exactly one monitor installed, stop and
// release remove it, and a desktop without monitors says so.

#include "floatingbar/EventMonitor.h"

#include "platform/memory/MemoryEventMonitorSource.h"

#include "support/TestRunner.h"

#include <QTest>
#include <memory>

using Type = MonitoredEvent::Type;
Q_DECLARE_METATYPE(Type)

class tst_EventMonitor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void maskPicksEvents_data();
    void maskPicksEvents();
    void secondStartReplacesTheFirst();
    void stopAndRelease();
    void unavailableDesktop();
};

void tst_EventMonitor::maskPicksEvents_data()
{
    QTest::addColumn<Type>("type");
    QTest::addColumn<bool>("reaches");
    QTest::newRow("left down") << Type::LeftMouseDown << true;
    QTest::newRow("right down") << Type::RightMouseDown << true;
    QTest::newRow("left up") << Type::LeftMouseUp << false;
    QTest::newRow("right up") << Type::RightMouseUp << false;
    QTest::newRow("middle down") << Type::OtherMouseDown << false;
}

void tst_EventMonitor::maskPicksEvents()
{
    QFETCH(Type, type);
    QFETCH(bool, reaches);
    QCOMPARE(EventMonitor::kMouseDownMask, quint64(10)); // the shell's mask
    MemoryEventMonitorSource source;
    QList<Type> seen;
    EventMonitor monitor(source, EventMonitor::kMouseDownMask, [&](const std::optional<MonitoredEvent> &e) {
        QVERIFY(e.has_value());
        seen << e->type;
    });
    QVERIFY(monitor.start());
    MonitoredEvent e;
    e.type = type;
    source.deliver(e);
    QCOMPARE(seen, reaches ? QList<Type>{type} : QList<Type>{});
}

void tst_EventMonitor::secondStartReplacesTheFirst()
{
    MemoryEventMonitorSource source;
    int calls = 0;
    EventMonitor monitor(source, EventMonitor::kMouseDownMask, [&](const std::optional<MonitoredEvent> &) { ++calls; });
    QVERIFY(monitor.start());
    QVERIFY(monitor.start());
    // One monitor, not two: a click is handled once, and stop leaves none behind.
    QCOMPARE(source.monitorCount(), 1);
    source.deliver(MonitoredEvent{});
    QCOMPARE(calls, 1);
    monitor.stop();
    QCOMPARE(source.monitorCount(), 0);
    source.deliver(MonitoredEvent{});
    QCOMPARE(calls, 1);
}

void tst_EventMonitor::stopAndRelease()
{
    MemoryEventMonitorSource source;
    int calls = 0;
    auto monitor = std::make_unique<EventMonitor>(source, EventMonitor::kMouseDownMask,
                                                  [&](const std::optional<MonitoredEvent> &) { ++calls; });
    monitor->stop(); // never started: nothing happens
    QVERIFY(!monitor->isRunning());
    QVERIFY(monitor->start());
    QVERIFY(monitor->isRunning());
    monitor.reset(); // releasing a running monitor removes it
    QCOMPARE(source.monitorCount(), 0);
    QCOMPARE(source.deliver(MonitoredEvent{}), 0);
    QCOMPARE(calls, 0);
}

void tst_EventMonitor::unavailableDesktop()
{
    UnavailableEventMonitorSource source;
    EventMonitor monitor(source, EventMonitor::kMouseDownMask, {});
    QVERIFY(!monitor.start());
    QVERIFY(!monitor.isRunning());
    monitor.stop();
}

VANTORIX_TEST(tst_EventMonitor)
#include "tst_EventMonitor.moc"

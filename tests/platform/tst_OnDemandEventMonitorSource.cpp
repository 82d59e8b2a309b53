// The on-demand monitor source over memory sources whose opening is counted:
// nothing is open before the first monitor, one source serves every monitor
// installed meanwhile, the last removal closes it and the next monitor opens
// a new one; a source that cannot be opened gives no token and is tried
// again; a handler that removes the last monitor closes the source only after
// its delivery has returned.

#include "platform/OnDemandEventMonitorSource.h"
#include "platform/memory/MemoryEventMonitorSource.h"

#include "support/CountingMonitorOpener.h"
#include "support/TestRunner.h"

#include <QCoreApplication>
#include <QTest>

namespace {
constexpr quint64 kLeftDown = MonitoredEvent::maskOf(MonitoredEvent::Type::LeftMouseDown);

MonitoredEvent leftDown()
{
    MonitoredEvent e;
    e.type = MonitoredEvent::Type::LeftMouseDown;
    return e;
}

using CountingOpener = testsupport::CountingMonitorOpener<MemoryEventMonitorSource, OnDemandEventMonitorSource::Opener>;
} // namespace

class OnDemandEventMonitorSourceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensWhileMonitored()
    {
        CountingOpener o;
        OnDemandEventMonitorSource source(o.opener());
        QCOMPARE(o.opens, 0);
        QVERIFY(!source.isOpen());

        int first = 0, second = 0;
        const auto a = source.addMonitor(kLeftDown, [&](const MonitoredEvent &) { ++first; });
        const auto b = source.addMonitor(kLeftDown, [&](const MonitoredEvent &) { ++second; });
        QVERIFY(a && b && a != b);
        QCOMPARE(o.opens, 1);
        QVERIFY(o.open());
        QCOMPARE(o.open()->deliver(leftDown()), 2);
        QCOMPARE(first, 1);
        QCOMPARE(second, 1);

        source.removeMonitor(a);
        QVERIFY(source.isOpen());
        QCOMPARE(o.open()->monitorCount(), 1);
        source.removeMonitor(a); // unknown now: nothing
        QVERIFY(source.isOpen());
        source.removeMonitor(b);
        QVERIFY(!source.isOpen());
        QVERIFY(!o.open());

        // Again: a new source, which delivers as the first did.
        const auto c = source.addMonitor(kLeftDown, [&](const MonitoredEvent &) { ++first; });
        QVERIFY(c);
        QCOMPARE(o.opens, 2);
        QCOMPARE(o.open()->deliver(leftDown()), 1);
        QCOMPARE(first, 2);
        QCOMPARE(second, 1);
    }

    void unavailableIsTriedAgain()
    {
        CountingOpener o;
        o.available = false;
        OnDemandEventMonitorSource source(o.opener());
        QCOMPARE(source.addMonitor(kLeftDown, [](const MonitoredEvent &) {}), EventMonitorSource::Token(0));
        QVERIFY(!source.isOpen());
        o.available = true;
        QVERIFY(source.addMonitor(kLeftDown, [](const MonitoredEvent &) {}));
        QCOMPARE(o.opens, 1);
        QVERIFY(source.isOpen());
    }

    void removedFromItsOwnHandler()
    {
        CountingOpener o;
        OnDemandEventMonitorSource source(o.opener());
        EventMonitorSource::Token token = 0;
        bool openDuringHandler = false;
        token = source.addMonitor(kLeftDown, [&](const MonitoredEvent &) {
            source.removeMonitor(token);
            openDuringHandler = o.open() != nullptr;
        });
        QVERIFY(token);
        MemoryEventMonitorSource *memory = o.open();
        QCOMPARE(memory->deliver(leftDown()), 1);
        QVERIFY(openDuringHandler);
        QVERIFY(o.open()); // still open: the delivery that removed it has just returned
        QCOMPARE(memory->monitorCount(), 0);
        QCoreApplication::sendPostedEvents();
        QVERIFY(!source.isOpen());
        QVERIFY(!o.open());
    }

    void reinstalledBeforeTheDeferredClose()
    {
        CountingOpener o;
        OnDemandEventMonitorSource source(o.opener());
        EventMonitorSource::Token token = 0;
        token = source.addMonitor(kLeftDown, [&](const MonitoredEvent &) { source.removeMonitor(token); });
        o.open()->deliver(leftDown());
        int heard = 0;
        QVERIFY(source.addMonitor(kLeftDown, [&](const MonitoredEvent &) { ++heard; }));
        QCoreApplication::sendPostedEvents();
        QVERIFY(source.isOpen());
        QCOMPARE(o.opens, 1);
        QCOMPARE(o.open()->deliver(leftDown()), 1);
        QCOMPARE(heard, 1);
    }
};

VANTORIX_TEST(OnDemandEventMonitorSourceTest)
#include "tst_OnDemandEventMonitorSource.moc"

// The on-demand key monitor over memory monitors whose opening is counted:
// nothing is open before the first watch, a second start hands the open
// monitor its new handler, stop closes it and the next start opens a new one;
// a monitor that cannot be opened or started leaves nothing open and is tried
// again; a handler that stops the watch closes the monitor only after its
// delivery has returned.

#include "platform/desktop/OnDemandInputEventMonitor.h"
#include "platform/desktop/memory/MemoryInputEventMonitor.h"

#include "support/CountingMonitorOpener.h"
#include "support/TestRunner.h"

#include <QCoreApplication>
#include <QTest>

namespace {
using CountingOpener = testsupport::CountingMonitorOpener<MemoryInputEventMonitor, OnDemandInputEventMonitor::Opener>;

InputEvent typedReturn()
{
    InputEvent e;
    e.key = InputEvent::Key::Return;
    return e;
}
} // namespace

class OnDemandInputEventMonitorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensWhileWatching()
    {
        CountingOpener o;
        OnDemandInputEventMonitor monitor(o.opener());
        QCOMPARE(o.opens, 0);
        QVERIFY(!monitor.isOpen());

        int first = 0, second = 0;
        QVERIFY(monitor.start([&](const InputEvent &) { ++first; }));
        QCOMPARE(o.opens, 1);
        QVERIFY(o.open() && o.open()->isWatching());
        o.open()->deliver(typedReturn());
        QCOMPARE(first, 1);

        // A second start while watching: the same monitor, the new handler.
        QVERIFY(monitor.start([&](const InputEvent &) { ++second; }));
        QCOMPARE(o.opens, 1);
        o.open()->deliver(typedReturn());
        QCOMPARE(first, 1);
        QCOMPARE(second, 1);

        monitor.stop();
        QVERIFY(!monitor.isOpen());
        QVERIFY(!o.open());
        monitor.stop(); // nothing open: nothing

        QVERIFY(monitor.start([&](const InputEvent &) { ++first; }));
        QCOMPARE(o.opens, 2);
        o.open()->deliver(typedReturn());
        QCOMPARE(first, 2);
    }

    void notOpenedIsTriedAgain_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::newRow("cannot be opened") << false;
        QTest::newRow("opened, refuses to start") << true;
    }
    void notOpenedIsTriedAgain()
    {
        QFETCH(bool, opens);
        bool available = false;
        int made = 0;
        OnDemandInputEventMonitor monitor([&]() -> std::unique_ptr<InputEventMonitor> {
            if (available)
                return std::make_unique<MemoryInputEventMonitor>();
            ++made;
            return opens ? std::make_unique<UnavailableInputEventMonitor>() : nullptr;
        });
        QVERIFY(!monitor.start([](const InputEvent &) {}));
        QCOMPARE(made, 1);
        QVERIFY(!monitor.isOpen());
        available = true;
        QVERIFY(monitor.start([](const InputEvent &) {}));
        QVERIFY(monitor.isOpen());
    }

    void stoppedFromItsOwnHandler_data()
    {
        QTest::addColumn<bool>("startAgain");
        QTest::newRow("closes after the delivery") << false;
        QTest::newRow("started again before the close") << true;
    }
    void stoppedFromItsOwnHandler()
    {
        QFETCH(bool, startAgain);
        CountingOpener o;
        OnDemandInputEventMonitor monitor(o.opener());
        bool openDuringHandler = false;
        QVERIFY(monitor.start([&](const InputEvent &) {
            monitor.stop();
            openDuringHandler = o.open() != nullptr;
        }));
        MemoryInputEventMonitor *memory = o.open();
        memory->deliver(typedReturn());
        QVERIFY(openDuringHandler);
        QVERIFY(o.open()); // still open: the delivery that stopped it has just returned
        QVERIFY(!memory->isWatching());

        int heard = 0;
        if (startAgain)
            QVERIFY(monitor.start([&](const InputEvent &) { ++heard; }));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(monitor.isOpen(), startAgain);
        QCOMPARE(o.opens, 1);
        if (startAgain) {
            o.open()->deliver(typedReturn());
            QCOMPARE(heard, 1);
        }
    }
};

VANTORIX_TEST(OnDemandInputEventMonitorTest)
#include "tst_OnDemandInputEventMonitor.moc"

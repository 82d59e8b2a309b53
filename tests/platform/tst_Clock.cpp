#include "support/TestRunner.h"

#include "platform/Clock.h"

#include <QTest>
#include <QThread>
#include <memory>

class ClockTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void manualClockFiresInOrder()
    {
        ManualClock clock;
        const QDateTime start = clock.now();
        QStringList fired;
        QList<qint64> firedAt;
        auto record = [&](const QString &name) {
            return [&, name] {
                fired << name;
                firedAt << clock.monotonicMs();
            };
        };
        clock.schedule(300, nullptr, record("c300"));
        clock.schedule(100, nullptr, record("a100"));
        const auto cancelled = clock.schedule(150, nullptr, record("cancelled"));
        clock.schedule(100, nullptr, [&] {
            record("b100")();
            clock.schedule(0, nullptr, record("chained")); // due now: runs in this advance
        });
        auto gone = std::make_unique<QObject>();
        clock.schedule(50, gone.get(), record("context gone"));
        gone.reset();
        clock.cancel(cancelled);

        clock.advance(250);
        QCOMPARE(fired, (QStringList{"a100", "b100", "chained"}));
        QCOMPARE(firedAt, (QList<qint64>{100, 100, 100}));
        QCOMPARE(clock.monotonicMs(), qint64(250));
        QCOMPARE(clock.now(), start.addMSecs(250));
        QCOMPARE(clock.pendingTimers(), 1);

        clock.advance(50);
        QCOMPARE(fired.last(), QStringLiteral("c300"));
        QCOMPARE(clock.pendingTimers(), 0);
    }

    void qtSchedulerFiresOnce()
    {
        QtScheduler scheduler;
        QObject context;
        int calls = 0;
        QThread *firedOn = nullptr;
        scheduler.schedule(5, &context, [&] {
            ++calls;
            firedOn = QThread::currentThread();
        });
        QTRY_COMPARE(calls, 1);
        QTest::qWait(50);
        QCOMPARE(calls, 1);
        QCOMPARE(firedOn, context.thread());
        QCOMPARE(scheduler.pendingTimers(), 0);
    }

    void qtSchedulerCancelAndLostContext()
    {
        QtScheduler scheduler;
        int cancelledCalls = 0;
        int orphanCalls = 0;
        int controlCalls = 0;
        QObject context;
        const auto id = scheduler.schedule(30, &context, [&] { ++cancelledCalls; });
        auto orphan = std::make_unique<QObject>();
        scheduler.schedule(30, orphan.get(), [&] { ++orphanCalls; });
        scheduler.schedule(60, &context, [&] { ++controlCalls; });

        // Cancelled from another thread than the timer's.
        QThread *worker = QThread::create([&] { scheduler.cancel(id); });
        worker->start();
        QVERIFY(worker->wait(10000));
        delete worker;
        orphan.reset();

        QTRY_COMPARE(controlCalls, 1);
        QCOMPARE(cancelledCalls, 0);
        QCOMPARE(orphanCalls, 0);
        QCOMPARE(scheduler.pendingTimers(), 0);
    }
};

VANTORIX_TEST(ClockTest)
#include "tst_Clock.moc"

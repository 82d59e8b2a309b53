#include "support/TestRunner.h"

#include "app/HeapRelease.h"

#include "platform/Clock.h"

#include <QFile>
#include <QTest>
#include <QThreadPool>

#include <malloc.h>
#include <thread>
#include <vector>

class HeapReleaseTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The release waits for a quiet pool: the first check comes after the
    // settling time, each busy check puts it off by that much again, and a
    // pool that never goes quiet is released anyway at the longest wait.
    void releasedOnceTheWorkIsDone_data()
    {
        QTest::addColumn<int>("busyChecks");
        QTest::addColumn<qint64>("releasedAt");
        const qint64 settle = HeapRelease::kSettleMs;
        QTest::newRow("quiet from the start") << 0 << settle;
        QTest::newRow("busy at the first check") << 1 << 2 * settle;
        QTest::newRow("busy for three checks") << 3 << 4 * settle;
        QTest::newRow("never quiet") << 1000 << HeapRelease::kLongestWaitMs;
    }
    void releasedOnceTheWorkIsDone()
    {
        QFETCH(int, busyChecks);
        QFETCH(qint64, releasedAt);
        ManualClock clock;
        int checks = 0;
        qint64 releasedWhen = -1;
        const qint64 start = clock.monotonicMs();
        HeapRelease release(
            clock, {[&] { return checks++ < busyChecks; }, [&] { releasedWhen = clock.monotonicMs() - start; }});
        release.releaseWhenQuiet();
        release.releaseWhenQuiet(); // asked again while waiting: still one release
        clock.advance(releasedAt - 1);
        QCOMPARE(release.releases(), 0);
        clock.advance(1);
        QCOMPARE(release.releases(), 1);
        QCOMPARE(releasedWhen, releasedAt);
        clock.advance(10 * HeapRelease::kLongestWaitMs);
        QCOMPARE(release.releases(), 1);
        QCOMPARE(clock.pendingTimers(), 0); // nothing left ticking at rest

        release.releaseWhenQuiet(); // a later ask is a new release
        clock.advance(HeapRelease::kLongestWaitMs);
        QCOMPARE(release.releases(), 2);
    }

    void goneBeforeTheTimeReleasesNothing()
    {
        ManualClock clock;
        int released = 0;
        {
            HeapRelease release(clock, {[] { return false; }, [&] { ++released; }});
            release.releaseWhenQuiet();
        }
        clock.advance(HeapRelease::kLongestWaitMs);
        QCOMPARE(released, 0);
    }

    // The program's release hands back what a finished worker freed: a
    // thread that allocated many small blocks and freed them, keeping one made
    // after them, leaves them in its arena (malloc returns an arena's pages
    // only from its end) until the trim.
    void processReleaseHandsFreedMemoryBack()
    {
        void *kept = nullptr;
        std::thread([&kept] {
            std::vector<void *> blocks;
            blocks.reserve(200000);
            for (int i = 0; i < 200000; ++i)
                blocks.push_back(malloc(48));
            kept = malloc(48);
            for (void *b : blocks)
                free(b);
        }).join();
        const size_t rssBefore = residentKb();
        HeapRelease::processHooks().release();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        const size_t rssAfter = residentKb();
        free(kept);
        QVERIFY2(rssAfter + 4 * 1024 < rssBefore,
                 qPrintable(QStringLiteral("%1 kB -> %2 kB").arg(rssBefore).arg(rssAfter)));
    }

private:
    static size_t residentKb()
    {
        QFile f(QStringLiteral("/proc/self/status"));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toULongLong();
        }
        return 0;
    }
};

VANTORIX_TEST(HeapReleaseTest)
#include "tst_HeapRelease.moc"

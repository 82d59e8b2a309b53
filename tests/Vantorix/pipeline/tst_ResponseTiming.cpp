#include "support/TestRunner.h"

#include "pipeline/PendingRequest.h"
#include "pipeline/ResponseTiming.h"

#include <QTest>

class ResponseTimingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void timeout_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QList<double>>("successes");
        QTest::addColumn<double>("expected");
        QTest::newRow("10 s, no history") << 10.0 << QList<double>{} << 19500.0;
        QTest::newRow("0 s raised to the floor") << 0.0 << QList<double>{} << 6000.0;
        QTest::newRow("20 s capped") << 20.0 << QList<double>{} << 30000.0;
        QTest::newRow("negative length counts as 0") << -4.0 << QList<double>{} << 6000.0;
        QList<double> twenty;
        for (int i = 1; i <= 20; ++i)
            twenty << (i == 19 ? 8000.0 : i == 20 ? 9000.0 : 100.0 * i);
        QTest::newRow("p95 of 20 is index 18") << 2.0 << twenty << 10000.0;
        QTest::newRow("two entries use the smaller") << 2.0 << QList<double>{20000, 6000} << 7500.0;
        QTest::newRow("p95 of 0 keeps the base") << 10.0 << QList<double>{0.0} << 19500.0;
    }
    void timeout()
    {
        QFETCH(double, seconds);
        QFETCH(QList<double>, successes);
        QFETCH(double, expected);
        QCOMPARE(timing::responseTimeout(seconds, successes), expected);
    }

    void expectedAndHedge_data()
    {
        QTest::addColumn<QList<double>>("baselines");
        QTest::addColumn<QString>("transport");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("expected");
        QTest::addColumn<double>("hedgeAfter");
        QTest::newRow("socket, 10 s") << QList<double>{} << responder::WebSocket << 10.0 << 950.0 << 1900.0;
        QTest::newRow("http, 10 s") << QList<double>{} << responder::Http << 10.0 << 1300.0 << 2600.0;
        QTest::newRow("even count takes the upper middle")
            << QList<double>{300, 100, 200, 400} << responder::WebSocket << 2.0 << 330.0 << 1500.0;
        QTest::newRow("two entries take the larger")
            << QList<double>{100, 700} << responder::Http << 0.0 << 700.0 << 1500.0;
        QTest::newRow("negative length adds nothing") << QList<double>{} << responder::Http << -3.0 << 800.0 << 1600.0;
    }
    void expectedAndHedge()
    {
        QFETCH(QList<double>, baselines);
        QFETCH(QString, transport);
        QFETCH(double, seconds);
        QFETCH(double, expected);
        QFETCH(double, hedgeAfter);
        const double e = timing::expectedLatencyMs(baselines, transport, seconds);
        QCOMPARE(e, expected);
        QCOMPARE(timing::hedgeAfterMs(e), hedgeAfter);
    }

    void historiesKeepTheNewestTwenty()
    {
        QList<double> history;
        for (int i = 1; i <= 21; ++i)
            timing::appendToHistory(history, i);
        QCOMPARE(history.size(), 20);
        QCOMPARE(history.first(), 2.0);
        QCOMPARE(history.last(), 21.0);
    }

    void baselineNeverNegative()
    {
        QCOMPARE(timing::baselineLatency(responder::WebSocket, 100, 10), 0.0);
        QCOMPARE(timing::baselineLatency(responder::HttpHedge, 1000, 2), 900.0);
        QCOMPARE(timing::baselineLatency(responder::WebSocket, 1000, 2), 970.0);
    }
};

VANTORIX_TEST(ResponseTimingTest)
#include "tst_ResponseTiming.moc"

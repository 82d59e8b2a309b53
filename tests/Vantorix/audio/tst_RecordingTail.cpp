#include "audio/RecordingTail.h"
#include "audio/TrailingCapture.h"

#include "platform/Clock.h"
#include "support/TestRunner.h"

#include <QObject>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

namespace {

constexpr double kRate = 48000;
constexpr int kFrames = 4096;
constexpr double kBufferSeconds = kFrames / kRate;

// Feeds `seconds` of a constant-amplitude signal in tap-sized buffers; `t` is
// the clock, moved to each buffer's arrival. Returns the verdicts seen.
QList<RecordingTail::Verdict> feed(RecordingTail &tail, float amplitude, double seconds, double &t)
{
    std::vector<float> buf(kFrames);
    for (int i = 0; i < kFrames; ++i)
        buf[size_t(i)] = (i % 2 ? -amplitude : amplitude); // RMS = amplitude
    QList<RecordingTail::Verdict> verdicts;
    for (double fed = 0; fed + 1e-9 < seconds; fed += kBufferSeconds) {
        t += kBufferSeconds;
        verdicts.append(tail.process(buf.data(), kFrames, kRate, t));
    }
    return verdicts;
}

} // namespace

Q_DECLARE_METATYPE(std::optional<double>)

class RecordingTailTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void quietThreshold_data()
    {
        QTest::addColumn<QList<float>>("levels");
        QTest::addColumn<float>("expected");
        QTest::newRow("fewer than 10") << QList<float>(9, 0.5f) << 0.01f;
        // p10 = 0.01 (index 1), p90 = 0.16 (index 9): sqrt(0.0016) = 0.04
        QTest::newRow("geometric mean") << QList<float>{0.16f, 0.01f, 0.02f, 0.01f, 0.05f,
                                                        0.1f,  0.1f,  0.1f,  0.16f, 0.16f}
                                        << 0.04f;
        // a silent floor is taken as 0.0005: sqrt(0.0005 x 0.08) = 0.0063
        QTest::newRow("floor minimum") << (QList<float>(5, 0.0f) + QList<float>(5, 0.08f)) << 0.0063245f;
        QTest::newRow("threshold minimum") << QList<float>(20, 0.001f) << 0.004f;
    }
    void quietThreshold()
    {
        QFETCH(QList<float>, levels);
        QFETCH(float, expected);
        const float got = RecordingTail::quietThreshold(std::vector<float>(levels.begin(), levels.end()));
        QVERIFY2(std::abs(got - expected) < 1e-5, qPrintable(QString::number(got)));
    }

    void tailStart_data()
    {
        QTest::addColumn<std::optional<double>>("releasedBefore"); // seconds before the stop request
        QTest::addColumn<double>("startsBefore");
        QTest::newRow("no release reading") << std::optional<double>() << 0.0;
        QTest::newRow("release 0.3 s before") << std::optional<double>(0.3) << 0.3;
        QTest::newRow("release 0.8 s before") << std::optional<double>(0.8) << 0.5;
        QTest::newRow("release after the request") << std::optional<double>(-0.2) << 0.0;
    }
    void tailStart()
    {
        QFETCH(std::optional<double>, releasedBefore);
        QFETCH(double, startsBefore);
        RecordingTail tail;
        double t = 100;
        feed(tail, 0.1f, 2.0, t);
        std::optional<double> released;
        if (releasedBefore)
            released = t - *releasedBefore;
        tail.beginTail(released, t);
        QVERIFY(tail.startedAt());
        QVERIFY(std::abs(*tail.startedAt() - (t - startsBefore)) < 1e-9);
    }

    void historyOfAThreeSecondTake()
    {
        RecordingTail tail;
        double t = 0;
        feed(tail, 0.05f, 0.3, t); // 4 buffers, 8 windows
        tail.beginTail(std::nullopt, t);
        QCOMPARE(tail.threshold(), 0.01f); // fewer than 10 windows
        tail.reset();
        QVERIFY(!tail.startedAt());
        QCOMPARE(tail.secondsBeforeRelease(), 0.0);
        feed(tail, 0.05f, 3.0, t);
        QVERIFY(std::abs(tail.levelCount() - 70) <= 2); // two windows per 4096-frame buffer
        QVERIFY(std::abs(tail.secondsBeforeRelease() - 3.0) < kBufferSeconds);
    }

    void silenceBeforeTheStopRequestCounts()
    {
        RecordingTail tail;
        double t = 0;
        feed(tail, 0.2f, 2.0, t); // speech
        const double releasedAt = t;
        feed(tail, 0.0005f, 0.3, t); // the speaker already stopped
        tail.beginTail(releasedAt, t);
        QVERIFY2(tail.quietSeconds() > 0.25 && tail.quietSeconds() < 0.4,
                 qPrintable(QString::number(tail.quietSeconds())));
        const auto verdicts = feed(tail, 0.0005f, kBufferSeconds, t);
        QCOMPARE(verdicts, QList{RecordingTail::Verdict::quiet});
        // one verdict per take
        QCOMPARE(feed(tail, 0.0005f, 0.5, t), QList<RecordingTail::Verdict>(6, RecordingTail::Verdict::keepListening));
    }

    void continuousSpeechReachesTheCeiling()
    {
        RecordingTail tail;
        double t = 0;
        feed(tail, 0.01f, 1.0, t);
        feed(tail, 0.2f, 1.0, t);
        const double start = t;
        tail.beginTail(std::nullopt, t);
        const auto verdicts = feed(tail, 0.2f, 1.5, t);
        const int first = verdicts.indexOf(RecordingTail::Verdict::ceiling);
        QVERIFY(first >= 0);
        QCOMPARE(verdicts.count(RecordingTail::Verdict::ceiling), 1);
        QVERIFY(verdicts.count(RecordingTail::Verdict::quiet) == 0);
        // the first buffer that arrives 1.0 s or more after the start
        const double arrival = start + (first + 1) * kBufferSeconds;
        QVERIFY(arrival - start >= 1.0);
        QVERIFY(arrival - kBufferSeconds - start < 1.0);
    }

    void loudWindowRestartsTheQuietRun()
    {
        RecordingTail tail;
        double t = 0;
        feed(tail, 0.01f, 1.0, t);
        feed(tail, 0.2f, 1.0, t);
        tail.beginTail(std::nullopt, t);
        feed(tail, 0.0005f, 0.17, t); // two quiet buffers: ~0.17 s
        QVERIFY(tail.quietSeconds() > 0.15);
        // a buffer whose second window is loud
        std::vector<float> buf(kFrames, 0.0005f);
        for (int i = 2400; i < kFrames; ++i)
            buf[size_t(i)] = (i % 2 ? -0.3f : 0.3f);
        t += kBufferSeconds;
        QCOMPARE(tail.process(buf.data(), kFrames, kRate, t), RecordingTail::Verdict::keepListening);
        QCOMPARE(tail.quietSeconds(), 0.0);
    }

    void emptyBuffersChangeNothing()
    {
        RecordingTail tail;
        float s = 0.5f;
        QCOMPARE(tail.process(&s, 0, kRate, 1.0), RecordingTail::Verdict::keepListening);
        QCOMPARE(tail.process(&s, 1, 0, 1.0), RecordingTail::Verdict::keepListening);
        QCOMPARE(tail.secondsBeforeRelease(), 0.0);
        QCOMPARE(tail.levelCount(), 0);
    }

    void longTakesKeepTheNewestLevels()
    {
        RecordingTail tail;
        double t = 0;
        feed(tail, 0.1f, 125.0, t);
        QCOMPARE(tail.levelCount(), RecordingTail::kMaxLevels);
    }
};
VANTORIX_TEST(RecordingTailTest)

class TrailingCaptureTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void closings_data()
    {
        QTest::addColumn<float>("tailAmplitude");
        QTest::addColumn<bool>("buffersAfterRelease");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("atMs"); // when the verdict came, after the stop request
        QTest::newRow("quiet") << 0.0005f << true << "quiet" << 256;
        QTest::newRow("ceiling") << 0.2f << true << "ceiling" << 1024;
        QTest::newRow("fallback: no buffers") << 0.0f << false << "fallback" << 1400;
    }
    void closings()
    {
        QFETCH(float, tailAmplitude);
        QFETCH(bool, buffersAfterRelease);
        QFETCH(QString, reason);
        QFETCH(int, atMs);

        ManualClock clock;
        RecordingTail tail;
        TrailingCapture capture(tail, clock);
        QSignalSpy finished(&capture, &TrailingCapture::finished);
        auto now = [&] { return clock.monotonicMs() / 1000.0; };

        double t = now();
        feed(tail, 0.2f, 2.0, t); // the key was held for 2 s of speech
        clock.advance(qint64(std::lround((t - now()) * 1000)));
        QVERIFY(capture.begin(now(), now()));
        QVERIFY(capture.isWaiting());

        const qint64 stepMs = qint64(kBufferSeconds * 1000); // 85 ms
        std::vector<float> buf(kFrames);
        for (int i = 0; i < kFrames; ++i)
            buf[size_t(i)] = (i % 2 ? -tailAmplitude : tailAmplitude);
        qint64 elapsed = 0;
        while (finished.isEmpty() && elapsed < 3000) {
            clock.advance(stepMs);
            elapsed += stepMs;
            if (buffersAfterRelease) {
                const auto v = tail.process(buf.data(), kFrames, kRate, now());
                if (v == RecordingTail::Verdict::quiet)
                    capture.finish(QStringLiteral("quiet"));
                else if (v == RecordingTail::Verdict::ceiling)
                    capture.finish(QStringLiteral("ceiling"));
            }
        }
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), reason);
        QVERIFY2(std::abs(elapsed - atMs) <= stepMs, qPrintable(QString::number(elapsed)));
        QVERIFY(!capture.isWaiting());
        // nothing further: no late fall-back, no second verdict
        capture.finish(QStringLiteral("interrupted"));
        clock.advance(3000);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(clock.pendingTimers(), 0);
    }

    void shortTakesStopAtOnce()
    {
        ManualClock clock;
        RecordingTail tail;
        TrailingCapture capture(tail, clock);
        double t = 0;
        feed(tail, 0.2f, 0.5, t);
        QVERIFY(!capture.begin(std::nullopt, t));
        QVERIFY(!capture.isWaiting());
        QVERIFY(!tail.startedAt());
        QCOMPARE(clock.pendingTimers(), 0);
    }
};
VANTORIX_TEST(TrailingCaptureTest)

#include "tst_RecordingTail.moc"

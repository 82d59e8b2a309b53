#include "support/TestRunner.h"

#include "calls/CallRecordingMixer.h"
#include "Voxgauge/MonoResampler.h"

#include <QTest>

#include <cmath>

class CallRecordingMixerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Takes from a fresh mixer at the given times: the frames handed out per call.
    void takesFollowElapsedTime_data()
    {
        QTest::addColumn<QList<double>>("elapsed");
        QTest::addColumn<QList<bool>>("final");
        QTest::addColumn<QList<int>>("frames"); // -1: nothing due
        QTest::newRow("within the first half second")
            << QList<double>{0.3, 0.5} << QList<bool>{false, false} << QList<int>{-1, -1};
        QTest::newRow("0.75, 0.75 again, 1.0, final 1.25")
            << QList<double>{0.75, 0.75, 1.0, 1.25} << QList<bool>{false, false, false, true}
            << QList<int>{4000, -1, 4000, 12000};
        QTest::newRow("target truncated at 0.7") << QList<double>{0.7} << QList<bool>{false} << QList<int>{3199};
        QTest::newRow("final flush has no delay") << QList<double>{0.25} << QList<bool>{true} << QList<int>{4000};
    }
    void takesFollowElapsedTime()
    {
        QFETCH(QList<double>, elapsed);
        QFETCH(QList<bool>, final);
        QFETCH(QList<int>, frames);
        CallRecordingMixer mixer;
        long long written = 0;
        for (qsizetype i = 0; i < elapsed.size(); ++i) {
            const auto due = mixer.take(elapsed[i], final[i]);
            if (frames[i] < 0) {
                QVERIFY2(!due, qPrintable(QStringLiteral("step %1").arg(i)));
                continue;
            }
            QVERIFY(due);
            QCOMPARE(int(due->first.size()), frames[i]);
            QCOMPARE(int(due->second.size()), frames[i]);
            written += frames[i];
        }
        QCOMPARE(mixer.framesWritten(), written);
    }

    void sourceRefillsAfterRunningDry()
    {
        CallRecordingMixer::Source source;
        QCOMPARE(source.take(3200, 4000), std::vector<float>(3200, 0.0f));
        QVERIFY(!source.refilling); // never delivered: silence, no refilling
        source.samples.assign(1000, 0.5f);
        source.hasDelivered = true;
        auto out = source.take(3200, 4000);
        QCOMPARE(int(out.size()), 3200);
        QCOMPARE(out[999], 0.5f);
        QCOMPARE(out[1000], 0.0f);
        QVERIFY(source.samples.empty());
        QVERIFY(source.refilling);
        source.samples.assign(3999, 0.25f);
        QCOMPARE(source.take(100, 4000), std::vector<float>(100, 0.0f));
        QCOMPARE(int(source.samples.size()), 3999); // kept while refilling
        source.samples.push_back(0.25f);
        QCOMPARE(source.take(100, 4000), std::vector<float>(100, 0.25f));
        QVERIFY(!source.refilling);
    }

    void finalFlushHandsOutWhatARefillingSourceHolds()
    {
        CallRecordingMixer::Source source;
        source.hasDelivered = true;
        source.refilling = true;
        source.samples.assign(10, 0.5f);
        const auto out = source.take(20, 0);
        QCOMPARE(std::vector<float>(out.begin(), out.begin() + 10), std::vector<float>(10, 0.5f));
        QCOMPARE(std::vector<float>(out.begin() + 10, out.end()), std::vector<float>(10, 0.0f));
    }

    void backlogIsCutToItsNewestHalfSecond()
    {
        CallRecordingMixer mixer;
        mixer.append(std::vector<float>(48000, 0.1f), true);
        QCOMPARE(int(mixer.call().samples.size()), 48000);
        mixer.append(std::vector<float>(10, 0.9f), true);
        QCOMPARE(int(mixer.call().samples.size()), 8000);
        QCOMPARE(mixer.call().samples.back(), 0.9f);
        mixer.append({}, false);
        QVERIFY(!mixer.microphone().hasDelivered);
    }

    void resamplerKeepsItsRateOverManyBlocks()
    {
        QVERIFY(!MonoResampler(0, 1, 16000).isValid());
        MonoResampler r(48000, 1, 16000, 5);
        QVERIFY(r.isValid());
        size_t total = 0;
        std::vector<float> out;
        std::vector<float> block(480);
        for (int b = 0; b < 500; ++b) {
            for (int i = 0; i < 480; ++i)
                block[size_t(i)] = float(std::sin(2 * M_PI * 440 * (b * 480 + i) / 48000.0));
            out.clear();
            QVERIFY(r.process(block.data(), 480, out));
            total += out.size();
        }
        // 240,000 input samples: a third, less the converter's latency (well under 100 samples).
        QVERIFY2(total <= 80000 && total > 79900, qPrintable(QString::number(total)));
    }
};

VANTORIX_TEST(CallRecordingMixerTest)
#include "tst_CallRecordingMixer.moc"

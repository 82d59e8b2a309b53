#include "Voxgauge/AdaptiveLevelMeter.h"
#include "Voxgauge/Decimator3.h"
#include "Voxgauge/SpeechGate.h"

#include "support/TestRunner.h"

#include <QObject>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <numeric>

class LevelMeterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstUpdateReadsZero()
    {
        AdaptiveLevelMeter m;
        QCOMPARE(m.update(0.3f, 0.085), 0.0f);
        QCOMPARE(m.floor, m.ceiling);
        QVERIFY(std::abs(m.floor - 20 * std::log10(0.3f)) < 1e-4);
    }

    void silenceIsClampedAndZeroSecondsCount()
    {
        AdaptiveLevelMeter m;
        m.update(0.0f, 0.0);
        QCOMPARE(m.floor, -80.0f);
        // seconds of 0 act as 1 ms: a step up moves the smoothed value by 1 - e^(-0.001/0.04)
        const float v = m.update(1.0f, 0.0);
        const float expected = (1 - std::exp(-0.001f / 0.04f)) * 1.0f;
        QVERIFY2(std::abs(v - expected) < 1e-4, qPrintable(QString::number(v)));
    }

    void loudAfterQuietRisesAndSteadyToneFallsBack()
    {
        AdaptiveLevelMeter m;
        for (int i = 0; i < 20; ++i)
            m.update(0.001f, 0.085); // room noise at -60 dB
        float peak = 0;
        for (int i = 0; i < 5; ++i)
            peak = std::max(peak, m.update(0.1f, 0.085)); // speech at -20 dB
        QVERIFY2(peak > 0.9f, qPrintable(QString::number(peak)));
        // a tone that stays: the floor creeps up to it and the level falls back
        float last = peak;
        for (int i = 0; i < 600; ++i)
            last = m.update(0.1f, 0.085);
        QVERIFY2(last < 0.1f, qPrintable(QString::number(last)));
        QVERIFY(m.ceiling - m.floor < 1.0f);
    }

    void resetRestoresSilence()
    {
        AdaptiveLevelMeter m;
        m.update(0.5f, 0.1);
        m.update(0.9f, 0.1);
        m.reset();
        QCOMPARE(m.floor, -80.0f);
        QCOMPARE(m.ceiling, -80.0f);
        QVERIFY(!m.primed);
        QCOMPARE(m.smoothed, 0.0f);
    }

    void gateTargets_data()
    {
        QTest::addColumn<float>("probability");
        QTest::addColumn<float>("target");
        QTest::newRow("below low") << 0.2f << 0.0f;
        QTest::newRow("at low") << 0.5f << 0.0f;
        QTest::newRow("middle") << 0.675f << 0.5f;
        QTest::newRow("at high") << 0.85f << 1.0f;
        QTest::newRow("above high") << 0.99f << 1.0f;
    }
    void gateTargets()
    {
        QFETCH(float, probability);
        QFETCH(float, target);
        SpeechGate g(0.5f, 0.85f, 0.15f);
        QVERIFY(std::abs(g.update(probability, 0.01f) - target) < 1e-5);
    }

    void gateOpensAtOnceAndClosesSlowly()
    {
        SpeechGate g(0.5f, 0.85f, 0.15f);
        QCOMPARE(g.update(1.0f, 0.01f), 1.0f);
        QVERIFY(std::abs(g.update(0.0f, 0.01f) - 0.936f) < 0.001f);
        QVERIFY(std::abs(g.update(0.0f, 0.01f) - 0.876f) < 0.001f);
        int frames = 2;
        while (g.value >= 0.5f) {
            g.update(0.0f, 0.01f);
            ++frames;
        }
        QCOMPARE(frames, 11);
    }

    void decimatorDesign()
    {
        Decimator3 d(63);
        const auto &taps = d.taps();
        QCOMPARE(int(taps.size()), 63);
        QVERIFY(std::abs(std::accumulate(taps.begin(), taps.end(), 0.0) - 1.0) < 1e-5);
        QCOMPARE(taps[0], taps[62]); // symmetric
        std::vector<float> in(480, 0.5f);
        const auto out = d.process(in.data(), 480);
        QCOMPARE(int(out.size()), 160);
        // after the filter has filled, DC passes with unity gain
        const auto more = d.process(in.data(), 480);
        QVERIFY(std::abs(more.back() - 0.5f * 32767) <= 2);
    }

    void decimatorDoesNotWrapOnFullScale()
    {
        Decimator3 d(63);
        const auto &taps = d.taps();
        std::vector<double> stream(62, 0.0); // the filter's history, then every input
        std::vector<float> square(480);
        for (int i = 0; i < 480; ++i)
            square[size_t(i)] = (i / 24) % 2 ? -1.0f : 1.0f; // 1 kHz full-scale square
        int clipped = 0;
        for (int round = 0; round < 3; ++round) {
            const size_t base = stream.size() - 62;
            stream.insert(stream.end(), square.begin(), square.end());
            const auto out = d.process(square.data(), 480);
            QCOMPARE(int(out.size()), 160);
            for (int j = 0; j < 160; ++j) {
                double y = 0;
                for (size_t k = 0; k < taps.size(); ++k)
                    y += taps[k] * stream[base + size_t(j * 3) + k];
                const double expected = std::clamp(y * 32767.0, -32768.0, 32767.0);
                QVERIFY2(
                    std::abs(out[size_t(j)] - expected) <= 2.0,
                    qPrintable(
                        QString("round %1 sample %2: %3 vs %4").arg(round).arg(j).arg(out[size_t(j)]).arg(expected)));
                if (std::abs(y) > 1.0)
                    ++clipped;
            }
        }
        QVERIFY(clipped > 0); // the overshoot really reached the limit
    }
};
VANTORIX_TEST(LevelMeterTest)

#include "tst_LevelMeter.moc"

#include "Voxgauge/SpeechDetector.h"

#include "support/TestRunner.h"

#include <QObject>
#include <QTest>
#include <cmath>

namespace {

// Engines that count their calls and can be told to fail.
struct FakeEngines {
    int denoiserCreations = 0;
    int detectorCreations = 0;
    int failDetectorFromCreation = 0; // 0 = never; n = the n-th creation and later fail
    float probability = 0.9f;

    SpeechBackends backends()
    {
        struct PassDenoiser : Denoiser {
            bool reinitialize() override { return true; }
            void process(const float *in, float *out) override
            {
                for (int i = 0; i < kFrameSize; ++i)
                    out[i] = in[i] * 0.5f;
            }
        };
        struct FixedDetector : VoiceActivityDetector {
            explicit FixedDetector(FakeEngines *e) : e(e) {}
            int process(const int16_t *, int count, float *p, int *flag) override
            {
                if (count != kHopSize)
                    return -1;
                *p = e->probability;
                *flag = *p > 0.5f;
                return 0;
            }
            FakeEngines *e;
        };
        SpeechBackends b;
        b.makeDenoiser = [this]() -> std::unique_ptr<Denoiser> {
            ++denoiserCreations;
            return std::make_unique<PassDenoiser>();
        };
        b.makeVoiceDetector = [this](int hop, float threshold) -> std::unique_ptr<VoiceActivityDetector> {
            ++detectorCreations;
            if (hop != 160 || threshold != 0.5f)
                return nullptr;
            if (failDetectorFromCreation && detectorCreations >= failDetectorFromCreation)
                return nullptr;
            return std::make_unique<FixedDetector>(this);
        };
        return b;
    }
};

std::vector<float> sine(int frames, double rate, int channels, double hz = 440, float amp = 0.25f)
{
    std::vector<float> v(size_t(frames) * size_t(channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            v[size_t(i) * size_t(channels) + size_t(c)] = amp * float(std::sin(2 * M_PI * hz * i / rate));
    return v;
}

} // namespace

class SpeechDetectorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void framesCarryOverBetweenBuffers()
    {
        FakeEngines engines;
        auto d = SpeechDetector::create(0.5f, 0.85f, engines.backends());
        QVERIFY(d);
        const auto a = sine(479, 48000, 1);
        QVERIFY(!d->process(a.data(), 479, 48000, 1));
        const auto b = sine(1, 48000, 1);
        const auto r = d->process(b.data(), 1, 48000, 1);
        QVERIFY(r);
        QCOMPARE(r->seconds, 0.01f);
        QCOMPARE(r->speech, 1.0f); // 0.9 is above the gate's high mark
        // the fake denoiser halves the signal: RMS of 0.25-amplitude sine / 2
        QVERIFY(std::abs(r->cleanRMS - 0.25f / std::sqrt(2.0f) / 2) < 0.01f);

        const auto big = sine(4096, 48000, 1);
        const auto r2 = d->process(big.data(), 4096, 48000, 1);
        QVERIFY(r2);
        QCOMPARE(std::lround(r2->seconds * 100), 8L); // 4096 = 8 x 480 + 256
    }

    void otherFormatsAreConvertedAndMixedDown()
    {
        FakeEngines engines;
        auto d = SpeechDetector::create(0.5f, 0.85f, engines.backends());
        const auto stereo = sine(4410, 44100, 2); // 100 ms
        const auto r = d->process(stereo.data(), 4410, 44100, 2);
        QVERIFY(r);
        QVERIFY(r->seconds >= 0.08f && r->seconds <= 0.1f);
        QVERIFY(r->cleanRMS > 0.05f);
        // a later buffer at another rate gets a converter of its own
        const auto mono16 = sine(1600, 16000, 1);
        const auto r2 = d->process(mono16.data(), 1600, 16000, 1);
        QVERIFY(r2);
        QVERIFY(r2->cleanRMS > 0.05f);
        QVERIFY(!d->process(mono16.data(), 0, 16000, 1));
        QVERIFY(!d->process(mono16.data(), 100, 0, 1));
    }

    void failedSetUpGivesNoDetector()
    {
        FakeEngines engines;
        engines.failDetectorFromCreation = 1;
        QVERIFY(!SpeechDetector::create(0.5f, 0.85f, engines.backends()));
        SpeechBackends none;
        QVERIFY(!SpeechDetector::create(0.5f, 0.85f, none));
    }

    void failedRecreationAtResetLeavesDetectorOff()
    {
        FakeEngines engines;
        engines.failDetectorFromCreation = 2; // the set-up works, the first reset does not
        auto d = SpeechDetector::create(0.5f, 0.85f, engines.backends());
        QVERIFY(d);
        QVERIFY(!d->reset());
        QVERIFY(!d->isUsable());
        const auto buf = sine(4800, 48000, 1);
        QVERIFY(!d->process(buf.data(), 4800, 48000, 1)); // no reading, and no crash
        engines.failDetectorFromCreation = 0;
        QVERIFY(d->reset());
        QVERIFY(d->process(buf.data(), 4800, 48000, 1));
    }

    void resetStartsFromScratch()
    {
        FakeEngines engines;
        auto d = SpeechDetector::create(0.5f, 0.85f, engines.backends());
        const auto buf = sine(700, 48000, 1);
        d->process(buf.data(), 700, 48000, 1); // 220 samples stay pending
        QCOMPARE(d->gate().value, 1.0f);
        QVERIFY(d->reset());
        QCOMPARE(d->gate().value, 0.0f);
        QVERIFY(!d->process(buf.data(), 260, 48000, 1)); // the old 220 are gone
    }

    void webrtcEnginesRunOnSilence()
    {
        auto d = SpeechDetector::create(0.5f, 0.85f, SpeechBackends::webrtc());
        QVERIFY(d);
        std::vector<float> silence(48000, 0.0f);
        const auto r = d->process(silence.data(), 48000, 48000, 1);
        QVERIFY(r);
        QCOMPARE(std::lround(r->seconds * 100), 100L);
        QVERIFY(r->cleanRMS < 0.001f);
        QVERIFY(d->reset());
    }
};
VANTORIX_TEST(SpeechDetectorTest)

#include "tst_SpeechDetector.moc"

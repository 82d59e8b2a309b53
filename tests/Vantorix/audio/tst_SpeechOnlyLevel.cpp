#include "AudioFixtures.h"
#include "platform/Clock.h"

#include "audio/AudioSettings.h"
#include "audio/InputTap.h"
#include "audio/SpeechEngineModule.h"
#include "audio/SpeechOnlyLevel.h"

#include "platform/audio/memory/MemoryAudioInput.h"
#include "platform/UserDefaults.h"
#include "support/TestRunner.h"

#include <QObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Levels {
    float speechMax = 0;
    float rawMax = 0;
    int speechAbove = 0; // buffers whose speech-only level exceeded 0.3
};

// Runs a signal through the speech-only level and a raw meter side by side,
// as the tap does, starting at `fromSecond`.
Levels measure(SpeechOnlyLevel &level, AdaptiveLevelMeter &raw, const AudioBuffer &signal, double fromSecond = 0)
{
    Levels out;
    int index = 0;
    for (const AudioBuffer &b : fixtures::split(signal)) {
        const auto s = level.process(b);
        const float r = raw.update(InputTap::strideRms(b), b.frameCount() / b.format.sampleRate);
        if (index++ * 4096 / 48000.0 < fromSecond)
            continue;
        out.speechMax = std::max(out.speechMax, s.value_or(0));
        out.rawMax = std::max(out.rawMax, r);
        if (s.value_or(0) > 0.3f)
            ++out.speechAbove;
    }
    return out;
}

AudioBuffer concat(const AudioBuffer &a, const AudioBuffer &b)
{
    AudioBuffer out = a;
    out.samples.insert(out.samples.end(), b.samples.begin(), b.samples.end());
    return out;
}

// The speech engines' module as the build makes it.
const QStringList kEngines{QStringLiteral(VANTORIX_SPEECH_ENGINES_MODULE)};

// Detector engines that work at set-up and fail to come back at the first reset.
SpeechBackends failingAtReset()
{
    SpeechBackends real = SpeechEngineModule(kEngines).backends();
    auto creations = std::make_shared<int>(0);
    SpeechBackends b;
    b.makeDenoiser = real.makeDenoiser;
    b.makeVoiceDetector = [real, creations](int hop, float threshold) -> std::unique_ptr<VoiceActivityDetector> {
        if (++*creations > 1)
            return nullptr;
        return real.makeVoiceDetector(hop, threshold);
    };
    return b;
}

} // namespace

class SpeechOnlyLevelTest : public QObject {
    Q_OBJECT
    // Fresh settings for each test.
    std::shared_ptr<UserDefaults> m_defaults;
    SystemClock m_clock;
    QTemporaryDir m_dir;
    AudioBuffer m_noise;
    AudioBuffer m_speechInNoise;
    AudioBuffer m_hush;

private Q_SLOTS:
    void initTestCase()
    {
        if (!fixtures::toolsAvailable())
            QSKIP("espeak-ng or sox is not installed");
        const QString dir = m_dir.path();
        const QString speech = fixtures::speechWav(
            dir, QStringLiteral("Please take a note. Buy milk, call the dentist at nine, and send the report."), 0.5);
        QVERIFY(!speech.isEmpty());
        const QString noise = fixtures::noiseWav(dir, 8.0);
        QVERIFY(!noise.isEmpty());
        m_noise = fixtures::readWav(noise);
        const QString mixed = fixtures::mixWav(dir, speech, noise, QStringLiteral("mixed.wav"));
        QVERIFY(!mixed.isEmpty());
        m_speechInNoise = fixtures::readWav(mixed);
        QVERIFY(m_noise.frameCount() > 48000 * 7);
        QVERIFY(m_speechInNoise.frameCount() > 48000 * 3);
        m_hush = fixtures::sine(1.0, 48000, 1, 440, 0.0001f);
    }

    void init() { m_defaults = std::make_shared<UserDefaults>(); }

    void staysLowOnNoiseWhileTheRawMeterMoves()
    {
        SpeechOnlyLevel level(*m_defaults, kEngines);
        QVERIFY(level.hasDetector());
        level.beginTake();
        QVERIFY(level.isActive());
        AdaptiveLevelMeter raw;
        // a quiet room, then a fan starts
        const Levels l = measure(level, raw, concat(m_hush, m_noise), 0.5);
        QVERIFY2(l.rawMax > 0.8f, qPrintable(QString::number(l.rawMax)));
        QVERIFY2(l.speechMax < 0.2f, qPrintable(QString::number(l.speechMax)));
    }

    void risesOnSpeech()
    {
        SpeechOnlyLevel level(*m_defaults, kEngines);
        level.beginTake();
        AdaptiveLevelMeter raw;
        const Levels l = measure(level, raw, concat(m_hush, m_speechInNoise));
        QVERIFY2(l.speechMax > 0.6f, qPrintable(QString::number(l.speechMax)));
        QVERIFY2(l.speechAbove >= 5, qPrintable(QString::number(l.speechAbove)));
        QVERIFY(level.speechBuffers() > 0);
        QVERIFY(level.barsUpBuffers() > 0);
        QVERIFY(level.buffers() >= level.speechBuffers());
        // the next take starts its counts again
        level.beginTake();
        QCOMPARE(level.buffers(), 0);
    }

    void settingSwitchesItOff_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("active");
        QTest::newRow("absent") << QVariant() << true;
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("a string") << QVariant(QStringLiteral("false")) << true;
    }
    void settingSwitchesItOff()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, active);
        m_defaults->set(audiosettings::kSpeechOnlyBars.name, stored);
        SpeechOnlyLevel level(*m_defaults, kEngines);
        level.beginTake();
        QCOMPARE(level.isActive(), active);
        QCOMPARE(level.process(fixtures::sine(0.1)).has_value(), active);
    }

    // Without the module the bars follow the raw meter, and the log says why in
    // the user's words, naming the file looked for.
    void aMissingEngineModuleIsNamed()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("vantorix_speech_engines.so"));
        SpeechOnlyLevel level(*m_defaults, QStringList{missing});
        QVERIFY(!level.hasDetector());
        QVERIFY2(level.unavailableReason().startsWith(QStringLiteral(
                     "The level bars follow every sound, not only speech: the speech detector could not be loaded (")),
                 qPrintable(level.unavailableReason()));
        QVERIFY2(level.unavailableReason().contains(missing + QStringLiteral(": no such file")),
                 qPrintable(level.unavailableReason()));
        level.beginTake();
        QVERIFY(!level.isActive());
        QVERIFY(!level.process(fixtures::sine(0.1)).has_value());
        // the module the build makes gives a detector and no reason
        SpeechOnlyLevel loaded(*m_defaults, kEngines);
        QVERIFY(loaded.hasDetector());
        QVERIFY(loaded.unavailableReason().isEmpty());
    }

    void failedDetectorResetFallsBackToTheRawMeter()
    {
        SpeechOnlyLevel level(*m_defaults, [] { return SpeechDetector::create(0.5f, 0.85f, failingAtReset()); });
        QVERIFY(level.hasDetector());
        MemoryAudioInput input;
        input.deviceList.append({QStringLiteral("mic"), QStringLiteral("mic"), true, false});
        input.formats.insert(QStringLiteral("mic"), {48000, 1});
        input.defaultDeviceId = QStringLiteral("mic");
        RecordingTail tail;
        InputTap tap(tail, level, m_clock);
        QSignalSpy levels(&tap, &InputTap::inputLevel);
        QCOMPARE(tap.install(input, std::nullopt), InputTap::InstallResult::started); // resets the detector
        QVERIFY(!level.isActive());
        QVERIFY(!level.process(m_hush).has_value());
        // the bar follows the raw meter: loud audio after a quiet start moves it
        input.feedSamples(concat(m_hush, fixtures::sine(1.0, 48000, 1, 440, 0.3f)).samples, {48000, 1});
        QTRY_VERIFY(levels.size() >= 20);
        float top = 0;
        for (const auto &args : levels)
            top = std::max(top, args.at(0).toFloat());
        QVERIFY2(top > 0.8f, qPrintable(QString::number(top)));
    }
};
VANTORIX_TEST(SpeechOnlyLevelTest)

#include "tst_SpeechOnlyLevel.moc"

#include "AudioFixtures.h"
#include "platform/Clock.h"

#include "audio/InputTap.h"
#include "audio/TakeFileWriter.h"

#include "platform/audio/linux/LinuxAudioInput.h"
#include "platform/UserDefaults.h"
#include "platform/audio/linux/WavFileAudioInput.h"
#include "support/TestRunner.h"

#include <QMutex>
#include <QObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

class WavFileAudioInputTest : public QObject {
    Q_OBJECT
    // Fresh settings for each test.
    std::shared_ptr<UserDefaults> m_defaults;
    SystemClock m_clock;
private Q_SLOTS:
    void init() { m_defaults = std::make_shared<UserDefaults>(); }

    void playsTheFileAsTheMicrophone()
    {
        if (!fixtures::toolsAvailable())
            QSKIP("sox is not installed");
        QTemporaryDir dir;
        QVERIFY(fixtures::run(dir.path(), "sox",
                              {"-R", "-n", "-r", "44100", "-c", "2", "-b", "16", "tone.wav", "synth", "1.5", "sine",
                               "300", "vol", "0.3"}));
        WavFileAudioInput input(dir.filePath("tone.wav"), WavFileAudioInput::Pace::asFastAsPossible);
        QCOMPARE(input.currentFormat(), (AudioFormat{44100, 2}));
        QVERIFY(input.isDefaultInputBluetooth() == false);
        QVERIFY(!input.installTap(AudioFormat{48000, 1}, 4096, [](const AudioBuffer &) {}).isEmpty());

        RecordingTail tail;
        SpeechOnlyLevel level(*m_defaults, [] { return std::unique_ptr<SpeechDetector>(); });
        InputTap tap(tail, level, m_clock);
        auto writer = std::shared_ptr<TakeFileWriter>(TakeFileWriter::open(dir.filePath("take.wav"), TakeFileFormat{}));
        tap.setTakeFile(writer);
        QSignalSpy finished(&input, &WavFileAudioInput::finished);
        QCOMPARE(tap.install(input, AudioFormat{48000, 1}), InputTap::InstallResult::started);
        QVERIFY(finished.wait(10000));
        input.waitUntilDone();
        QCOMPARE(tap.tapCallbackCount(), qint64(std::ceil(1.5 * 44100 / 4096)));
        QVERIFY(std::abs(tail.secondsBeforeRelease() - 1.5) < 1e-6);
        writer->close();
        const AudioBuffer take = fixtures::readWav(dir.filePath("take.wav"));
        QCOMPARE(take.format, (AudioFormat{16000, 1}));
        QVERIFY(std::abs(take.frameCount() / 16000.0 - 1.5) < 0.01);
    }
};
VANTORIX_TEST(WavFileAudioInputTest)

// Capture through Qt Multimedia. Without a sound server there is no device and
// the tap reports the microphone as unavailable; under with_virtual_mic.sh a
// private PulseAudio plays speech into a virtual microphone.
class LinuxAudioInputTest : public QObject {
    Q_OBJECT
    // Fresh settings for each test.
    std::shared_ptr<UserDefaults> m_defaults;
    SystemClock m_clock;
private Q_SLOTS:
    void init() { m_defaults = std::make_shared<UserDefaults>(); }

    void withoutADeviceTheMicIsUnavailable()
    {
        LinuxAudioInput input;
        if (!input.devices().isEmpty())
            QSKIP("a sound server with inputs is running");
        QVERIFY(!input.currentFormat().isValid());
        RecordingTail tail;
        SpeechOnlyLevel level(*m_defaults, [] { return std::unique_ptr<SpeechDetector>(); });
        InputTap tap(tail, level, m_clock);
        QSignalSpy unavailable(&tap, &InputTap::micUnavailable);
        QCOMPARE(tap.install(input, std::nullopt), InputTap::InstallResult::micUnavailable);
        QCOMPARE(unavailable.size(), 1);
        QVERIFY(!input.isRunning());
    }

    void capturesFromTheVirtualMicrophone()
    {
        const QString feed = qEnvironmentVariable("AUDIO_FEED_CMD");
        if (feed.isEmpty())
            QSKIP("needs the private PulseAudio of with_virtual_mic.sh");
        LinuxAudioInput input;
        std::optional<QString> vmic;
        for (const auto &d : input.devices())
            if (d.id == QLatin1String("vmic"))
                vmic = d.id;
        QVERIFY2(vmic, "the virtual microphone is not listed");
        const QString systemDefault = input.defaultDevice() ? input.defaultDevice()->id : QString();
        input.setPreferredDevice(vmic); // our stream only
        QCOMPARE(input.currentFormat().sampleRate, 48000.0);

        QMutex lock;
        std::vector<float> captured;
        QVERIFY(input
                    .installTap(std::nullopt, 4096,
                                [&](const AudioBuffer &b) {
                                    QMutexLocker l(&lock);
                                    captured.insert(captured.end(), b.samples.begin(), b.samples.end());
                                })
                    .isEmpty());
        QCOMPARE(input.start(), QString());
        QProcess feeder;
        feeder.startCommand(feed);
        // the first data can take about 2 s on a virtual source: wait for an amount of audio
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     QMutexLocker l(&lock);
                                     return captured.size() >= 48000 * 2;
                                 }()),
                                 15000);
        input.stop();
        feeder.kill();
        feeder.waitForFinished(2000);
        double sum = 0;
        {
            QMutexLocker l(&lock);
            for (float s : captured)
                sum += double(s) * s;
            sum /= double(captured.size());
        }
        QVERIFY2(std::sqrt(sum) > 0.01, qPrintable(QString::number(std::sqrt(sum))));
        QCOMPARE(input.defaultDevice() ? input.defaultDevice()->id : QString(), systemDefault);
    }
};
VANTORIX_TEST(LinuxAudioInputTest)

#include "tst_AudioInputs.moc"

#include "AudioFixtures.h"
#include "platform/Clock.h"

#include "audio/InputTap.h"
#include "audio/TakeFileWriter.h"

#include "platform/audio/linux/LinuxAudioInput.h"
#include "platform/UserDefaults.h"
#include "platform/audio/linux/WavFileAudioInput.h"
#include "support/TestRunner.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QObject>
#include <QProcess>
#include <QRegularExpression>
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

    // Without the sound module (missing, refused, not a library) there is no
    // device, a take's tap says why in the user's words, and the reason is
    // logged once however often it is asked for.
    void withoutTheSoundModuleATakeSaysWhy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing"
                                 << ": no such file";
        QTest::newRow("others can write it") << "group-writable"
                                             << ": refused, other users can write it";
        QTest::newRow("not a library") << "text"
                                       << "vantorix_sound.so";
    }
    void withoutTheSoundModuleATakeSaysWhy()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("vantorix_sound.so"));
        if (kind == QLatin1String("group-writable")) {
            // The real module, which loads when only its owner may change it.
            const QString beside = SoundModule::defaultModuleFiles().value(0);
            QVERIFY2(QFile::copy(beside, file), qPrintable(beside));
            QVERIFY(QFile::setPermissions(file,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                              | QFile::WriteGroup | QFile::ExeGroup));
        } else if (kind == QLatin1String("text")) {
            QFile text(file);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("not a library");
        }
        const QRegularExpression logged(QStringLiteral("^\\[SoundModule\\] Recording, the cues and spoken clips "
                                                       "cannot be used: the sound module could not be loaded: .*")
                                        + QRegularExpression::escape(reason));
        QTest::ignoreMessage(QtWarningMsg, logged);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("SoundModule")));
        LinuxAudioInput input{SoundModule(QStringList{file})};
        QVERIFY(input.devices().isEmpty());
        QVERIFY(!input.defaultDevice());
        QVERIFY(!input.currentFormat().isValid());
        const QString error = input.installTap(std::nullopt, 4096, [](const AudioBuffer &) {});
        QVERIFY2(error.startsWith(QStringLiteral("Recording could not start: the sound module could not be loaded: "))
                     && error.contains(reason),
                 qPrintable(error));
        QCOMPARE(input.start(), error);
        QVERIFY(!input.isRunning());
        // A take over it reports the microphone as unavailable, as for a
        // microphone that cannot be opened.
        RecordingTail tail;
        SpeechOnlyLevel level(*m_defaults, [] { return std::unique_ptr<SpeechDetector>(); });
        InputTap tap(tail, level, m_clock);
        QSignalSpy unavailable(&tap, &InputTap::micUnavailable);
        QCOMPARE(tap.install(input, std::nullopt), InputTap::InstallResult::micUnavailable);
        QCOMPARE(unavailable.size(), 1);
        // The warm-up's wait for the module ends too.
        bool ready = false;
        input.whenReady(this, [&] { ready = true; });
        QTRY_VERIFY2(ready, "the input never said it was ready");
    }

    // The module beside the program loads, and gives the device list.
    void theSoundModuleLoads()
    {
        SoundModule module{SoundModule::defaultModuleFiles()};
        QVERIFY2(module.backend(), qPrintable(module.error()));
        QVERIFY(module.isLoaded());
        QVERIFY(module.error().isEmpty());
        LinuxAudioInput input{SoundModule(SoundModule::defaultModuleFiles())};
        bool ready = false;
        input.whenReady(this, [&] { ready = true; });
        QTRY_VERIFY2(ready, "the input never said it was ready");
        QCOMPARE(input.devices().isEmpty(), !input.defaultDevice().has_value());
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

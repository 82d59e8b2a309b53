#include "AudioFixtures.h"

#include "api/APISettings.h"
#include "platform/Clock.h"

#include "audio/AudioQualityPresets.h"
#include "audio/InputTap.h"
#include "audio/MicrophoneWarmup.h"
#include "audio/TakeFileWriter.h"

#include "platform/audio/memory/MemoryAudioInput.h"
#include "platform/linux/SndfileLibrary.h"
#include "platform/UserDefaults.h"
#include "support/FileMode.h"
#include "support/FileSizeLimit.h"
#include "support/TestRunner.h"

#include <QFileInfo>
#include <QObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <optional>
#include <sys/stat.h>

namespace {

// A speech-only level that is always off, so the raw meter drives the level.
std::unique_ptr<SpeechOnlyLevel> rawOnly(UserDefaults &defaults)
{
    return std::make_unique<SpeechOnlyLevel>(defaults, [] { return std::unique_ptr<SpeechDetector>(); });
}

void addDevice(MemoryAudioInput &in, const QString &id, AudioFormat f, bool builtIn, bool bluetooth)
{
    in.deviceList.append({id, id, builtIn, bluetooth});
    in.formats.insert(id, f);
}

} // namespace

class InputTapTest : public QObject {
    Q_OBJECT
    // Fresh settings for each test.
    std::shared_ptr<UserDefaults> m_defaults;
    SystemClock m_clock;
private Q_SLOTS:
    void init() { m_defaults = std::make_shared<UserDefaults>(); }

    void installAttempts_data()
    {
        QTest::addColumn<bool>("hasDevice");
        QTest::addColumn<bool>("liveFails");
        QTest::addColumn<bool>("ownFormatFails");
        QTest::addColumn<bool>("hasBuiltIn");
        QTest::addColumn<bool>("builtInStarts");
        QTest::addColumn<bool>("headsetStartFails");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("streamDevice");
        QTest::addColumn<int>("socketStops");

        using R = InputTap::InstallResult;
        QTest::newRow("live format") << true << false << false << true << true << false << int(R::started) << "headset"
                                     << 0;
        QTest::newRow("device's own format")
            << true << true << false << true << true << false << int(R::started) << "headset" << 0;
        QTest::newRow("built-in fall-back")
            << true << true << true << true << true << false << int(R::startedOnBuiltIn) << "builtin" << 0;
        QTest::newRow("built-in does not start")
            << true << true << true << true << false << false << int(R::micInaccessible) << "builtin" << 1;
        QTest::newRow("no built-in") << true << true << true << false << true << false << int(R::micInaccessible)
                                     << "headset" << 1;
        QTest::newRow("no device") << false << false << false << false << false << false << int(R::micUnavailable) << ""
                                   << 1;
        QTest::newRow("engine start fails")
            << true << false << false << true << true << true << int(R::engineStartFailed) << "headset" << 0;
    }
    void installAttempts()
    {
        QFETCH(bool, hasDevice);
        QFETCH(bool, liveFails);
        QFETCH(bool, ownFormatFails);
        QFETCH(bool, hasBuiltIn);
        QFETCH(bool, builtInStarts);
        QFETCH(bool, headsetStartFails);
        QFETCH(int, result);
        QFETCH(QString, streamDevice);
        QFETCH(int, socketStops);

        MemoryAudioInput input;
        if (hasDevice) {
            addDevice(input, QStringLiteral("headset"), {16000, 1}, false, true);
            input.defaultDeviceId = QStringLiteral("headset");
        }
        if (hasBuiltIn)
            addDevice(input, QStringLiteral("builtin"), {48000, 2}, true, false);
        input.installError = [&](const QString &device, const std::optional<AudioFormat> &f) -> QString {
            if (device != QLatin1String("headset"))
                return {};
            if (f && liveFails)
                return QStringLiteral("format not supported");
            if (!f && ownFormatFails)
                return QStringLiteral("no format works");
            return {};
        };
        if (!builtInStarts)
            input.startErrors.insert(QStringLiteral("builtin"), QStringLiteral("device busy"));
        if (headsetStartFails)
            input.startErrors.insert(QStringLiteral("headset"), QStringLiteral("device busy"));

        RecordingTail tail;
        auto level = rawOnly(*m_defaults);
        InputTap tap(tail, *level, m_clock);
        QSignalSpy stops(&tap, &InputTap::stopSocketTake);
        QSignalSpy unavailable(&tap, &InputTap::micUnavailable);
        QSignalSpy inaccessible(&tap, &InputTap::micInaccessible);
        QSignalSpy startFailed(&tap, &InputTap::engineStartFailed);

        QCOMPARE(int(tap.install(input, AudioFormat{16000, 1})), result);
        QCOMPARE(stops.size(), socketStops);
        QCOMPARE(unavailable.size(), result == int(InputTap::InstallResult::micUnavailable) ? 1 : 0);
        QCOMPARE(inaccessible.size(), result == int(InputTap::InstallResult::micInaccessible) ? 1 : 0);
        QCOMPARE(startFailed.size(), result == int(InputTap::InstallResult::engineStartFailed) ? 1 : 0);
        QCOMPARE(input.activeDeviceId(), streamDevice);
        // the system's default input never moves
        QCOMPARE(input.defaultDeviceId, hasDevice ? std::optional<QString>(QStringLiteral("headset")) : std::nullopt);
        const bool running = result == int(InputTap::InstallResult::started)
            || result == int(InputTap::InstallResult::startedOnBuiltIn);
        QCOMPARE(input.isRunning(), running);
        if (running)
            QVERIFY(input.hasTap());
        if (hasDevice && liveFails) {
            // the live format first, then the device's own
            QVERIFY(input.installCalls.size() >= 2);
            QVERIFY(input.installCalls[0].format.has_value());
            QVERIFY(!input.installCalls[1].format.has_value());
        }
    }

    void warmUp_data()
    {
        QTest::addColumn<int>("authorization");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("bluetoothDefault");
        QTest::addColumn<bool>("warmed");
        QTest::newRow("ready") << int(MicrophoneAuthorization::authorized) << false << false << true;
        QTest::newRow("no permission") << int(MicrophoneAuthorization::denied) << false << false << false;
        QTest::newRow("during a take") << int(MicrophoneAuthorization::authorized) << true << false << false;
        QTest::newRow("Bluetooth default") << int(MicrophoneAuthorization::authorized) << false << true << false;
    }
    void warmUp()
    {
        QFETCH(int, authorization);
        QFETCH(bool, recording);
        QFETCH(bool, bluetoothDefault);
        QFETCH(bool, warmed);
        MemoryAudioInput input;
        addDevice(input, QStringLiteral("mic"), {48000, 1}, !bluetoothDefault, bluetoothDefault);
        input.defaultDeviceId = QStringLiteral("mic");
        MicrophoneWarmup w;
        QCOMPARE(w.prewarm(input, MicrophoneAuthorization(authorization), recording), warmed);
        QCOMPARE(w.isPrewarmed(), warmed);
        QVERIFY(!input.isRunning()); // never opens the microphone
        QCOMPARE(input.installCalls.size(), 0);
        if (warmed) {
            QVERIFY(!w.prewarm(input, MicrophoneAuthorization(authorization), recording)); // once
            w.clear();
            QVERIFY(w.prewarm(input, MicrophoneAuthorization(authorization), recording));
        }
        QCOMPARE(microphone::statusMessage(MicrophoneAuthorization(authorization)),
                 authorization == int(MicrophoneAuthorization::authorized)
                     ? QStringLiteral("Ready to record")
                     : QStringLiteral("Microphone permission denied. Enable in Settings."));
    }

    void strideRms_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<float>("expected");
        // samples alternate 0.5 (even) and 0 (odd): a stride of 2 sees only the 0.5s
        QTest::newRow("below 100: every sample") << 50 << float(std::sqrt(0.125));
        QTest::newRow("250: stride 2, divided by 125") << 250 << 0.5f;
        QTest::newRow("empty") << 0 << 0.0f;
    }
    void strideRms()
    {
        QFETCH(int, frames);
        QFETCH(float, expected);
        AudioBuffer b;
        b.format = {48000, 1};
        for (int i = 0; i < frames; ++i)
            b.samples.push_back(i % 2 ? 0.0f : 0.5f);
        QVERIFY(std::abs(InputTap::strideRms(b) - expected) < 1e-6);
    }

    void buffersReachFileSocketTailAndLevel()
    {
        QTemporaryDir dir;
        MemoryAudioInput input;
        addDevice(input, QStringLiteral("mic"), {48000, 1}, true, false);
        input.defaultDeviceId = QStringLiteral("mic");
        RecordingTail tail;
        auto level = rawOnly(*m_defaults);
        InputTap tap(tail, *level, m_clock);
        double now = 0;
        tap.setUptime([&] { return now; });
        auto writer = std::shared_ptr<TakeFileWriter>(TakeFileWriter::open(dir.filePath("take.wav"), TakeFileFormat{}));
        QVERIFY(writer);
        tap.setTakeFile(writer);
        int socketBuffers = 0;
        QSignalSpy levels(&tap, &InputTap::inputLevel);
        QSignalSpy verdicts(&tap, &InputTap::tailFinished);
        QCOMPARE(tap.install(input, std::nullopt), InputTap::InstallResult::started);

        // no socket hand-off set: the file is still written
        AudioBuffer quiet = fixtures::sine(4096 / 48000.0, 48000, 1, 440, 0.001f);
        now += 0.085;
        input.feed(quiet);
        QCOMPARE(writer->framesWritten() > 1000, true);
        QTRY_COMPARE(levels.size(), 1);

        tap.setSocketAudio([&](const AudioBuffer &) { ++socketBuffers; });
        const AudioBuffer speech = fixtures::sine(2.0, 48000, 1, 300, 0.3f);
        for (const AudioBuffer &b : fixtures::split(speech)) {
            now += b.frameCount() / 48000.0;
            input.feed(b);
        }
        QCOMPARE(socketBuffers, 24);
        QTRY_COMPARE(levels.size(), 25);
        QVERIFY(levels.last().at(0).toFloat() > 0.5f);

        // an empty buffer goes to the socket but changes neither tracker nor level
        const double before = tail.secondsBeforeRelease();
        AudioBuffer empty;
        empty.format = {48000, 1};
        input.feed(empty);
        QCOMPARE(socketBuffers, 25);
        QCOMPARE(tail.secondsBeforeRelease(), before);
        QTest::qWait(10);
        QCOMPARE(levels.size(), 25);

        // the tracker's verdict arrives once, on the main thread
        tail.beginTail(now, now);
        for (int i = 0; i < 20; ++i) {
            now += 0.085;
            input.feed(quiet);
        }
        QTRY_COMPARE(verdicts.size(), 1);
        QCOMPARE(verdicts.at(0).at(0).toString(), QStringLiteral("quiet"));
        QCOMPARE(tap.tapCallbackCount(), 46);
    }

    void takeFilePerPreset_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("subtype");
        QTest::newRow("compact") << "compact_16k" << 16000 << 1 << int(SF_FORMAT_PCM_16);
        QTest::newRow("standard") << "standard_24k" << 24000 << 1 << int(SF_FORMAT_PCM_16);
        QTest::newRow("high") << "high_44k" << 44100 << 1 << int(SF_FORMAT_PCM_16);
        QTest::newRow("hardware") << "hardware" << 48000 << 2 << int(SF_FORMAT_FLOAT);
        QTest::newRow("unknown value") << "High_44k" << 16000 << 1 << int(SF_FORMAT_PCM_16);
    }
    void takeFilePerPreset()
    {
        QFETCH(QString, preset);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, subtype);
        m_defaults->setString(apisettings::kAudioQualityPreset.name, preset);

        QTemporaryDir dir;
        const QString path = dir.filePath("recording_1767261600.25.wav");
        const AudioFormat input{48000, 2};
        const AudioBuffer stereo = fixtures::sine(2.0, input.sampleRate, input.channelCount, 440, 0.5f);
        {
            auto writer = TakeFileWriter::open(path,
                                               audioquality::takeFileFormat(audioquality::current(*m_defaults), input));
            QVERIFY(writer);
            for (const AudioBuffer &b : fixtures::split(stereo))
                QVERIFY(writer->write(b));
        }
        SF_INFO info{};
        SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
        QVERIFY(f);
        sf_close(f);
        QCOMPARE(info.format & SF_FORMAT_TYPEMASK, int(SF_FORMAT_WAV));
        QCOMPARE(info.format & SF_FORMAT_SUBMASK, subtype);
        QCOMPARE(info.samplerate, rate);
        QCOMPARE(info.channels, channels);
        const double seconds = double(info.frames) / info.samplerate;
        QVERIFY2(std::abs(seconds - 2.0) < 0.01, qPrintable(QString::number(seconds)));
        // the converted audio is the signal, not silence or garbage
        const AudioBuffer back = fixtures::readWav(path);
        double sum = 0;
        for (int i = 0; i < back.frameCount(); ++i)
            sum += double(back.at(i)) * back.at(i);
        const double rms = std::sqrt(sum / back.frameCount());
        QVERIFY2(std::abs(rms - 0.5 / std::sqrt(2.0)) < 0.02, qPrintable(QString::number(rms)));
    }

    // A take file is the user's alone from its first byte, and one that
    // cannot be made (a full disk takes even the header, the sound file
    // library is not there) leaves nothing behind and a reason the user can
    // read.
    void takeFileIsPrivateOrGone_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("sizeLimit"); // 0: none
        QTest::addColumn<QByteArray>("library"); // empty: the program's
        QTest::addColumn<QString>("told"); // empty: the file is made
        QTest::newRow("room on the disk") << "take.wav" << qint64(0) << QByteArray() << QString();
        QTest::newRow("no room for the header")
            << "take.wav" << qint64(16) << QByteArray() << "The recording could not be saved: File too large.";
        QTest::newRow("no such folder") << "missing/take.wav" << qint64(0) << QByteArray()
                                        << "The recording could not be saved: No such file or directory.";
        QTest::newRow("no sound file library")
            << "take.wav" << qint64(0) << QByteArray("libvantorix-no-such-sndfile.so.1")
            << "The recording could not be saved: the sound file library could not be loaded: "
               "libvantorix-no-such-sndfile.so.1: cannot open shared object file: No such file or directory.";
    }
    void takeFileIsPrivateOrGone()
    {
        QFETCH(QString, name);
        QFETCH(qint64, sizeLimit);
        QFETCH(QByteArray, library);
        QFETCH(QString, told);
        std::optional<sndfilelibrary::Functions> given;
        if (!library.isEmpty())
            given = sndfilelibrary::load(library.constData());
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        const mode_t oldMask = ::umask(022);
        QString error;
        QString userText;
        std::unique_ptr<TakeFileWriter> writer;
        {
            std::optional<testsupport::FileSizeLimit> full;
            if (sizeLimit > 0)
                full.emplace(sizeLimit);
            writer = given ? TakeFileWriter::open(path, TakeFileFormat{}, *given, &error, &userText)
                           : TakeFileWriter::open(path, TakeFileFormat{}, &error, &userText);
        }
        ::umask(oldMask);
        if (told.isEmpty()) {
            QVERIFY(writer);
            QCOMPARE(testsupport::fileMode(path), 0600);
            return;
        }
        QVERIFY(!writer);
        QVERIFY2(error.startsWith("Cannot create the take file " + path), qPrintable(error));
        QCOMPARE(userText, told);
        QVERIFY(!QFileInfo::exists(path));
    }
    void fullDiskIsToldAsSuch()
    {
        QCOMPARE(TakeFileWriter::failureText(ENOSPC, "ignored"),
                 QStringLiteral("Not enough disk space to save the recording."));
        QCOMPARE(TakeFileWriter::failureText(0, "Unspecified internal error"),
                 QStringLiteral("The recording could not be saved: Unspecified internal error."));
    }

    void presetRows()
    {
        const auto all = audioquality::allCases();
        QCOMPARE(all.size(), 4);
        QCOMPARE(all.first().rawValue(), QStringLiteral("compact_16k"));
        QCOMPARE(audioquality::sizeFor17Seconds(AudioQualityPreset::Compact16k), 544000);
        QCOMPARE(audioquality::sizeFor17Seconds(AudioQualityPreset::High44k), 1499400);
        QCOMPARE(audioquality::sizeFor17Seconds(AudioQualityPreset::Hardware), 5997600);

        // choosing the selected preset still marks the choice as the user's
        audioquality::SettingsModel model(*m_defaults);
        QCOMPARE(model.selectedPreset(), AudioQualityPreset::Compact16k);
        model.choose(AudioQualityPreset::Compact16k);
        QVERIFY(m_defaults->boolValue(apisettings::kUserOverrodeAudioQualityPreset.name));
        model.choose(AudioQualityPreset::Hardware);
        QCOMPARE(audioquality::current(*m_defaults), AudioQualityPreset::Hardware);
        m_defaults->setString(apisettings::kAudioQualityPreset.name, QStringLiteral("high_44k"));
        model.refresh();
        QVERIFY(model.isSelected(AudioQualityPreset::High44k));
    }
};
VANTORIX_TEST(InputTapTest)

#include "tst_InputTap.moc"

#include "support/TestRunner.h"
#include "support/WordEdits.h"

#include "localmodels/LocalASRService.h"
#include "localmodels/LocalSpeech.h"
#include "localmodels/LocalTTSService.h"
#include "localmodels/QtDaemonProcess.h"
#include "localmodels/SinkAudioFilePlayer.h"

#include "platform/Clock.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

#include <sndfile.h>

namespace {
constexpr int kSinkTestRate = 16000;

bool writeWav16k(const QString &path, const QByteArray &samples)
{
    SF_INFO info{};
    info.samplerate = kSinkTestRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!f)
        return false;
    const sf_count_t frames = samples.size() / 2;
    const bool written = sf_writef_short(f, reinterpret_cast<const short *>(samples.constData()), frames) == frames;
    sf_close(f);
    return written;
}
} // namespace

// The local voice heard as a user hears it: run under
// tests/Vantorix/audio/with_virtual_mic.sh, whose private sound server has one
// output (a null sink) and a microphone that hears it.
class LocalSpeechSinkTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One reading through the default output device; what the sink's
    // microphone heard is recognised back by the local recognition daemon.
    void readingIsHeardThroughTheSink()
    {
        if (qEnvironmentVariableIsEmpty("AUDIO_FEED_CMD"))
            QSKIP("needs the private sound server of with_virtual_mic.sh");
        QAudioDevice microphone;
        for (const QAudioDevice &d : QMediaDevices::audioInputs())
            if (d.id() == "vmic")
                microphone = d;
        if (microphone.isNull())
            QSKIP("the private sound server has no microphone");
        const QString setup = qEnvironmentVariable("VANTORIX_SOURCE_DIR") + "/scripts/setup-local-speech";
        QTemporaryDir data;
        if (QProcess::execute(setup, {data.path()}) != 0)
            QSKIP("the local speech environment cannot be made here (python3-venv, python3-pocketsphinx)");
        const QString support = QDir(data.path()).filePath("Vantorix");

        QAudioFormat format;
        format.setSampleRate(kSinkTestRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        QAudioSource source(microphone, format);
        QByteArray captured;
        QIODevice *io = source.start();
        QVERIFY(io);
        connect(io, &QIODevice::readyRead, this, [&] { captured += io->readAll(); });
        // The first samples of a sound server's source come late: listen first.
        QTRY_VERIFY_WITH_TIMEOUT(!captured.isEmpty(), 10000);

        QtScheduler scheduler;
        LocalTTSService tts({&scheduler, [] { return std::make_unique<QtDaemonProcess>(); }, support});
        SinkAudioFilePlayer player;
        int heardToTheEnd = 0;
        connect(&player, &AudioFilePlayer::finished, this, [&] { ++heardToTheEnd; });
        LocalSpeech speech(tts, player);
        const QString sentence = QStringLiteral("please call me back in ten minutes");
        int finishes = 0;
        speech.speak(sentence, LocalSpeech::Engine::flite, "am_adam", {}, [&] { ++finishes; });
        QTRY_COMPARE_WITH_TIMEOUT(finishes, 1, 60000);
        QVERIFY(!speech.isSpeaking());
        QCOMPARE(heardToTheEnd, 1); // the file went to the output device and was played out
        // The source hands its samples over in periods of up to two seconds:
        // wait for another three seconds of them, so the end of the reading is in.
        const qsizetype heardAtTheEnd = captured.size();
        QTRY_VERIFY_WITH_TIMEOUT(captured.size() >= heardAtTheEnd + 3 * 2 * kSinkTestRate, 20000);
        source.stop();

        const QString take = data.filePath("heard.wav");
        QVERIFY(writeWav16k(take, captured));
        LocalASRService asr({[] { return QStringLiteral("appleSpeech"); }, &scheduler,
                             [] { return std::make_unique<QtDaemonProcess>(); }, support});
        const std::optional<QString> heard = QCoro::waitFor(asr.transcribe(take));
        QVERIFY(heard);
        qInfo().noquote() << "heard through the sink:" << *heard;
        QVERIFY2(testsupport::wordEdits(testsupport::wordsOf(*heard), testsupport::wordsOf(sentence)) <= 1,
                 qPrintable(*heard));
    }
};

VANTORIX_TEST(LocalSpeechSinkTest)
#include "tst_LocalSpeechSink.moc"

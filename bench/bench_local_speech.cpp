// The local speech engines on this machine, in the environment
// scripts/setup-local-speech makes (a private copy in a temporary folder):
//   - the local voice (the flite daemon): its time to ready, its resident
//     memory, and a sentence to WAV through the daemon against the same
//     sentence made by flite alone;
//   - recognition ("appleSpeech", the pocketsphinx row): the daemon's time
//     to ready, its resident memory and the decode time per sentence;
//   - accuracy: 20 held-out sentences spoken by flite (kal16 and rms voices),
//     recognised by the local daemon (the call a local take makes) and by the
//     stand-in service's recogniser in this process (the pocketsphinx C API, the
//     decode floor); word error rates of both and the time per sentence;
//   - release to text through the program's own dictation wiring (a WAV file
//     as the microphone, the socket connected, the text pasted into a
//     simulated field): "appleSpeech" (pocketsphinx) against "server" (the stand-in service in
//     this process recognising the streamed take), the same sentences
//     alternating between the two. The local daemon decodes the take while it
//     is recorded, so its time is mostly the tail's; the word error rates of
//     both routes are compared in the same run.
// Goals: a sentence to WAV <= 1.2x flite alone; each daemon ready under 1 s;
// the recognition daemon under 160 MB, the voice's under 40 MB; the local word
// error rate <= 1.0x the stand-in's; the daemon's time <= 1.15x the floor's;
// release to text, local <= 0.8x the stand-in's.
//
//   bench_local_speech [sentences=10] [takes=10]

#include "localmodels/ASREngine.h"
#include "localmodels/LocalASRService.h"
#include "localmodels/LocalTTSService.h"
#include "localmodels/QtDaemonProcess.h"

#include "devservice/transcription/SpeechRecognizer.h"
#include "app/LocalModelsWiring.h"
#include "insertion/AppSettings.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "support/StandInDictation.h"
#include "support/WordEdits.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <QCoroTask>

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
const QStringList kBenchSentences = {
    "please send the report to the team by friday",
    "call me back in ten minutes",
    "the meeting moved to three in the afternoon",
    "buy milk and bread on the way home",
    "remind me to water the plants tomorrow",
    "open the spreadsheet with last month's numbers",
    "book a table for four at seven",
    "the train leaves at half past eight",
    "add eggs and butter to the shopping list",
    "turn off the lights in the kitchen",
};

// Sentences no recogniser was tuned on; each is spoken by both voices.
const QStringList kHeldOut = {
    "the printer on the second floor is out of paper",
    "move my dentist appointment to next tuesday",
    "send a thank you note to the whole family",
    "the weather will be cold and windy all week",
    "please order two new chairs for the office",
    "my flight lands at six in the evening",
    "write down the phone number of the plumber",
    "the library closes early on sunday",
    "start a timer for twenty minutes",
    "we need more coffee filters and sugar",
};

// The file's samples as 16-bit little-endian mono PCM (flite's voices speak at 16 kHz).
QByteArray pcm16(const QString &wav)
{
    SF_INFO info{};
    SNDFILE *f = sf_open(QFile::encodeName(wav).constData(), SFM_READ, &info);
    if (!f)
        return {};
    QByteArray out(int(info.frames * info.channels) * 2, Qt::Uninitialized);
    sf_readf_short(f, reinterpret_cast<short *>(out.data()), info.frames);
    sf_close(f);
    if (info.samplerate != 16000 || info.channels != 1)
        return {};
    return out;
}

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The resident memory of this process's child running `script`, in MiB; -1 when none.
double childRssMB(const QString &script)
{
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + pid + "/stat");
        QFile cmdline("/proc/" + pid + "/cmdline");
        if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> fields = stat.readAll().split(' ');
        if (fields.value(3) != self.toUtf8() || !cmdline.readAll().contains(script.toUtf8()))
            continue;
        return LocalASRService::processRSSMB(pid.toLongLong()).value_or(-1);
    }
    return -1;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

struct TakeTimes {
    QList<double> ms;
    int edits = 0;
    int words = 0;
    int missed = 0;
};

// One spoken take through the program's wiring: the key held while the file
// plays, then released; the time from the release until the text is pasted.
// Negative when no text landed.
double timedTake(standin::Rig &rig, const QString &engine, const QString &wav, QString *text)
{
    rig.app().settings().setAgentASREngine(engine);
    rig.beginTake(0, WavFileAudioInput::Pace::realTime, wav);
    rig.socket->transcriber = devservice::TranscriptionSocketServer::Transcriber::Recognize;
    // The rig makes the pipeline afresh for every take; the program's runs
    // from its launch, when the picked engine's daemon is started.
    if (engine != QLatin1String("server")) {
        LocalASRService &local = rig.shell->onDeviceDictation->service();
        local.prewarmSelectedEngine();
        if (!QTest::qWaitFor([&local, &engine] { return local.isLoaded(ASREngine::named(engine)); }, 30000))
            return -1;
    }
    rig.shell->takeControl->handleHotkeyPress();
    if (!QTest::qWaitFor([&rig] { return rig.vm().isRecording(); }, 5000)
        || !QTest::qWaitFor([&rig] { return rig.played.load(); }, 20000))
        return -1;
    QElapsedTimer t;
    t.start();
    rig.release();
    if (!QTest::qWaitFor([&rig] { return !rig.pasted().isEmpty(); }, 60000))
        return -1;
    const double ms = msSince(t);
    *text = rig.pasted().first();
    return ms;
}

// Release to text, local recognition against the stand-in, `takes` sentences each.
void releaseToText(int takes, const QString &dir)
{
    standin::Rig rig;
    if (!rig.started) {
        std::printf("release to text: the stand-in did not start\n");
        return;
    }
    QMap<QString, TakeTimes> times;
    const QStringList engines = {QStringLiteral("appleSpeech"), QStringLiteral("server")};
    QString text;
    // The first take of each engine launches its daemon or connects; not timed.
    const QString warm = QDir(dir).filePath("warm.wav");
    QProcess::execute("flite", {"-voice", "kal16", "-t", "good morning", "-o", warm});
    for (const QString &engine : engines)
        timedTake(rig, engine, warm, &text);
    for (int i = 0; i < takes; ++i) {
        const QString sentence = kHeldOut.at(i % kHeldOut.size());
        const QString voice = i % 2 ? QStringLiteral("rms") : QStringLiteral("kal16");
        const QString wav = QDir(dir).filePath(QStringLiteral("take-%1.wav").arg(i));
        QProcess::execute("flite", {"-voice", voice, "-t", sentence, "-o", wav});
        const QStringList truth = testsupport::wordsOf(sentence);
        for (const QString &engine : engines) {
            TakeTimes &r = times[engine];
            const double ms = timedTake(rig, engine, wav, &text);
            r.words += int(truth.size());
            if (ms < 0) {
                ++r.missed;
                r.edits += int(truth.size());
                continue;
            }
            r.ms << ms;
            r.edits += testsupport::wordEdits(truth, testsupport::wordsOf(text));
        }
    }
    rig.app().settings().setAgentASREngine("server");
    rig.endTake();
    for (const QString &engine : engines) {
        const TakeTimes &r = times[engine];
        std::printf("release to text, %s: median %.1f ms (%lld takes, %d without text), word error rate %.1f %%\n",
                    qPrintable(engine), median(r.ms), qlonglong(r.ms.size()), r.missed,
                    100.0 * r.edits / std::max(r.words, 1));
    }
    const double server = median(times["server"].ms);
    std::printf("release to text, local / stand-in: %.2fx (goal <= 0.8x)\n",
                server > 0 ? median(times["appleSpeech"].ms) / server : 0.0);
    const TakeTimes &local = times["appleSpeech"];
    const TakeTimes &standIn = times["server"];
    const double localWer = double(local.edits) / std::max(local.words, 1);
    const double standInWer = double(standIn.edits) / std::max(standIn.words, 1);
    std::printf("word error rate through the wiring, local / stand-in: %.2fx (goal <= 1.0x)\n",
                standInWer > 0 ? localWer / standInWer : (localWer > 0 ? 99.0 : 1.0));
}
} // namespace

int main(int argc, char **argv)
{
    // The program's folders in a private place: the speech environment is
    // made in its data folder, where the dictation wiring looks for it.
    QTemporaryDir root;
    for (const char *var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        qputenv(var, QFile::encodeName(root.filePath(QString::fromLatin1(var))));
    QCoreApplication app(argc, argv);
    const int count = std::clamp(argc > 1 ? std::atoi(argv[1]) : 10, 1, int(kBenchSentences.size()));
    const int takes = std::max(argc > 2 ? std::atoi(argv[2]) : 10, 0);
    const QString support = Paths::applicationSupport();
    QDir data(QFileInfo(support).absolutePath());
    if (!QDir().mkpath(data.path())
        || QProcess::execute(QStringLiteral(VANTORIX_SOURCE_DIR "/scripts/setup-local-speech"), {data.path()}) != 0) {
        std::fprintf(stderr, "the local speech environment cannot be made here\n");
        return 1;
    }
    QtScheduler scheduler;
    const auto processes = [] { return std::make_unique<QtDaemonProcess>(); };

    // The local voice (the flite daemon).
    LocalTTSService tts({&scheduler, processes, support});
    QElapsedTimer t;
    t.start();
    if (!QCoro::waitFor(tts.warmUpFlite())) {
        std::fprintf(stderr, "the flite daemon did not start\n");
        return 1;
    }
    const double voiceReadyMs = msSince(t);
    double daemonMs = 0;
    double fliteMs = 0;
    QStringList spoken;
    for (int i = 0; i < count; ++i) {
        const QString sentence = kBenchSentences.at(i);
        t.restart();
        const std::optional<QString> wav = QCoro::waitFor(tts.synthesizeFlite(sentence));
        daemonMs += msSince(t);
        if (!wav) {
            std::fprintf(stderr, "no file for: %s\n", qPrintable(sentence));
            return 1;
        }
        spoken << *wav;
        t.restart();
        QProcess::execute("flite",
                          {"-voice", LocalTTSService::kFliteVoice, "-t", sentence, "-o", data.filePath("flite.wav")});
        fliteMs += msSince(t);
    }
    const double voiceRss = childRssMB("flite_server.py");

    // Recognition.
    LocalASRService asr({[] { return QStringLiteral("appleSpeech"); }, &scheduler, processes, support});
    const ASREngine &engine = ASREngine::named("appleSpeech");
    t.restart();
    if (!QCoro::waitFor(asr.daemon(engine))) {
        std::fprintf(stderr, "the recognition daemon did not start\n");
        return 1;
    }
    const double asrReadyMs = msSince(t);
    double decodeMs = 0;
    for (const QString &wav : spoken) {
        t.restart();
        QCoro::waitFor(asr.transcribeFile(wav, engine));
        decodeMs += msSince(t);
    }
    const double asrRss = asr.ramMB(engine).value_or(-1);

    // Accuracy: the local daemon against the stand-in's recogniser.
    devservice::SpeechRecognizer floor;
    QString why;
    const bool haveFloor = floor.isAvailable(&why);
    int words = 0, localEdits = 0, floorEdits = 0;
    double localMs = 0, floorMs = 0;
    int heard = 0;
    for (const QString voice : {QStringLiteral("kal16"), QStringLiteral("rms")}) {
        for (int i = 0; i < kHeldOut.size(); ++i) {
            const QString sentence = kHeldOut.at(i);
            const QString wav = data.filePath(QStringLiteral("held-%1-%2.wav").arg(voice).arg(i));
            QProcess::execute("flite", {"-voice", voice, "-t", sentence, "-o", wav});
            const QStringList truth = testsupport::wordsOf(sentence);
            words += int(truth.size());
            t.restart();
            const std::optional<QString> local = QCoro::waitFor(asr.transcribeFile(wav, engine));
            localMs += msSince(t);
            localEdits += testsupport::wordEdits(truth, testsupport::wordsOf(local.value_or(QString())));
            if (haveFloor) {
                const QByteArray pcm = pcm16(wav);
                t.restart();
                const QString text = floor.recognize(pcm);
                if (heard++ > 0) // the first call loads the model
                    floorMs += msSince(t);
                floorEdits += testsupport::wordEdits(truth, testsupport::wordsOf(text));
            }
        }
    }
    const int heldOut = int(kHeldOut.size()) * 2;

    std::printf("sentences: %d\n", count);
    std::printf("flite daemon ready: %.0f ms; resident %.1f MB\n", voiceReadyMs, voiceRss);
    std::printf("sentence to WAV: daemon %.1f ms, flite alone %.1f ms, ratio %.2fx\n", daemonMs / count,
                fliteMs / count, daemonMs / fliteMs);
    std::printf("recognition daemon ready: %.0f ms; resident %.1f MB; decode %.1f ms per sentence\n", asrReadyMs,
                asrRss, decodeMs / count);
    const double localWer = 100.0 * localEdits / std::max(words, 1);
    std::printf("held-out sentences: %d (%d words)\n", heldOut, words);
    std::printf("local daemon: word error rate %.1f %%, %.1f ms per sentence (conversion and reply included)\n",
                localWer, localMs / heldOut);
    if (haveFloor) {
        const double floorWer = 100.0 * floorEdits / std::max(words, 1);
        const double floorPer = floorMs / std::max(heard - 1, 1);
        std::printf("stand-in recogniser in process: word error rate %.1f %%, %.1f ms per sentence\n", floorWer,
                    floorPer);
        std::printf("word error rate local / stand-in: %.2fx; time local / in-process floor: %.2fx\n",
                    floorWer > 0 ? localWer / floorWer : (localWer > 0 ? 99.0 : 1.0), (localMs / heldOut) / floorPer);
    } else {
        std::printf("stand-in recogniser unavailable: %s\n", qPrintable(why));
    }
    std::fflush(stdout);
    if (takes > 0)
        releaseToText(takes, data.path());
    return 0;
}

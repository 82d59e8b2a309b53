#include "FakeDaemonProcess.h"
#include "TaskOutcome.h"

#include "support/TestRunner.h"
#include "support/WordEdits.h"

#include "devservice/DevService.h"
#include "devservice/modelhub/ModelHubStandIn.h"
#include "localmodels/ASREngine.h"
#include "localmodels/LocalASRService.h"
#include "localmodels/QtDaemonProcess.h"
#include "localmodels/WavConversion.h"

#include "platform/Clock.h"

#include <QCoroTask>
#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QtEndian>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {
using Text = std::optional<QString>;

QString writeTone(const QString &path, int rate, int channels, double seconds)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!f)
        return {};
    const sf_count_t frames = sf_count_t(seconds * rate);
    std::vector<float> samples(size_t(frames) * size_t(channels));
    for (sf_count_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[size_t(i) * size_t(channels) + size_t(c)] = float(0.3
                                                                      * std::sin(2 * M_PI * 440 * double(i) / rate));
    sf_writef_float(f, samples.data(), frames);
    sf_close(f);
    return path;
}

struct WavShape {
    int rate = 0;
    int channels = 0;
    int format = 0;
    sf_count_t frames = -1;
};

WavShape shapeOf(const QString &path)
{
    SF_INFO info{};
    SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!f)
        return {};
    sf_close(f);
    return {info.samplerate, info.channels, info.format, info.frames};
}

// A tap buffer of `frames` frames of a 440 Hz tone.
AudioBuffer toneBuffer(double rate, int channels, int frames)
{
    AudioBuffer b;
    b.format.sampleRate = rate;
    b.format.channelCount = channels;
    b.samples.resize(size_t(frames) * size_t(channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            b.samples[size_t(i) * size_t(channels) + size_t(c)] = float(0.3 * std::sin(2 * M_PI * 440 * i / rate));
    return b;
}

// The audio of the stream's pieces the daemon was sent, in order.
QByteArray streamedAudio(const FakeDaemonProcess &p, qint64 stream)
{
    QByteArray pcm;
    for (const QJsonObject &line : p.requests())
        if (line.value("stream").toInteger() == stream && line.contains("audio"))
            pcm += QByteArray::fromBase64(line.value("audio").toString().toLatin1());
    return pcm;
}

QStringList kindsOfLines(const FakeDaemonProcess &p);

// The streams named by the lines of one kind ("begin", "cancel"), in order.
QList<qint64> numbersOf(const FakeDaemonProcess &p, const QString &kind)
{
    QList<qint64> numbers;
    for (const QJsonObject &line : p.requests())
        if (line.contains(kind))
            numbers << line.value("stream").toInteger();
    return numbers;
}

QStringList kindsOfLines(const FakeDaemonProcess &p)
{
    QStringList kinds;
    for (const QJsonObject &line : p.requests())
        kinds << (line.contains("begin")        ? "begin"
                      : line.contains("finish") ? "finish"
                      : line.contains("cancel") ? "cancel"
                      : line.contains("stream") ? "audio"
                                                : "file");
    return kinds;
}

// A service over a data folder of its own and fake daemon processes.
struct ServiceRig {
    QTemporaryDir data;
    ManualClock clock;
    QString engine = QStringLiteral("appleSpeech");
    QList<QPointer<FakeDaemonProcess>> processes;
    std::unique_ptr<LocalASRService> service;

    ServiceRig()
    {
        LocalASRService::Sources s;
        s.selectedEngine = [this] { return engine; };
        s.scheduler = &clock;
        s.processes = [this] {
            auto p = std::make_unique<FakeDaemonProcess>();
            processes << p.get();
            return p;
        };
        s.supportFolder = data.path();
        // Debian's packages as far as the rows ask (folders that exist), and
        // no environment made here.
        s.torchPackage = data.path();
        s.pocketsphinxModel = data.path();
        s.systemPython = QStringLiteral("/bin/false");
        service = std::make_unique<LocalASRService>(std::move(s));
    }
    // The speech environment's interpreter, as far as readiness asks (an
    // executable file), and the Whisper engines' model files.
    void installInterpreter()
    {
        QDir().mkpath(data.filePath("tts/venv/bin"));
        QFile::copy("/bin/true", data.filePath("tts/venv/bin/python3"));
        for (const char *name : {"whisperLargeV3", "whisperTurbo"}) {
            const QDir model(service->modelFolder(ASREngine::named(name)));
            QDir().mkpath(model.path());
            for (const char *file : {"model.pt", "multilingual.tiktoken", ".download_complete"}) {
                QFile f(model.filePath(file));
                f.open(QIODevice::WriteOnly);
            }
        }
    }
    // Hands one tone buffer to the take's stream and lets the service take it.
    static void feed(const std::function<void(const AudioBuffer &)> &handOff, double rate, int channels, int frames)
    {
        handOff(toneBuffer(rate, channels, frames));
        QCoreApplication::processEvents();
    }
};
} // namespace

class LocalASRServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void engineReadiness_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("interpreter");
        QTest::addColumn<bool>("ready");
        QTest::newRow("server") << "server" << true << false;
        QTest::newRow("another system's runtime") << "whisperKit" << true << false;
        QTest::newRow("not packaged for Debian") << "moonshine" << true << false;
        QTest::newRow("unknown value counts as the server") << "on-device" << true << false;
        QTest::newRow("daemon engine, no environment") << "appleSpeech" << false << false;
        QTest::newRow("daemon engine") << "appleSpeech" << true << true;
        QTest::newRow("whisper engine") << "whisperTurbo" << true << true;
    }
    // An engine that is not ready gives no text at once: no process, no file.
    void engineReadiness()
    {
        QFETCH(QString, engine);
        QFETCH(bool, interpreter);
        QFETCH(bool, ready);
        ServiceRig rig;
        rig.engine = engine;
        if (interpreter)
            rig.installInterpreter();
        QCOMPARE(rig.service->isSelectedEngineReady(), ready);
        if (ready)
            return;
        rig.service->prewarmSelectedEngine();
        const QString take = writeTone(rig.data.filePath("take.wav"), 16000, 1, 1.0);
        auto text = runTask(rig.service->transcribe(take));
        QVERIFY(text->done && !text->value);
        QVERIFY(rig.processes.isEmpty());
        QVERIFY(!QFile::exists(rig.service->scriptPath()));
    }

    void engineTable()
    {
        QCOMPARE(ASREngine::named("whisperTurbo").daemonKey(), QString("whisper|whisper-large-v3-turbo"));
        QCOMPARE(ASREngine::named("appleSpeech").displayName, QString("Pocketsphinx (on this computer)"));
        QCOMPARE(ASREngine::named("whisperLargeV3").displayName, QString("Whisper large-v3 (torch)"));
        QVERIFY(!ASREngine::named("moonshine").unavailable.isEmpty());
        QCOMPARE(ASREngine::named("nonsense").id, ASREngine::Id::server);
        QStringList raw;
        for (const ASREngine &e : ASREngine::all())
            raw << e.rawValue;
        QCOMPARE(raw,
                 QStringList({"server", "appleSpeech", "moonshine", "whisperLargeV3", "whisperTurbo", "whisperKit"}));
    }

    // The cold run follows an unloaded daemon (a new process); the warm run
    // only follows a text, and its text wins unless it has none.
    void coldWarmBenchmark_data()
    {
        QTest::addColumn<QString>("coldText"); // empty: the script's error
        QTest::addColumn<QString>("warmText");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("warmRun");
        QTest::newRow("both runs give a text") << "cold words"
                                               << "warm words" << true << "warm words" << true;
        QTest::newRow("warm run without a text") << "cold words"
                                                 << "" << true << "cold words" << true;
        QTest::newRow("cold run without a text") << ""
                                                 << "unused" << false << "" << false;
    }
    void coldWarmBenchmark()
    {
        QFETCH(QString, coldText);
        QFETCH(QString, warmText);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        QFETCH(bool, warmRun);
        ServiceRig rig;
        rig.installInterpreter();
        const QString take = writeTone(rig.data.filePath("take.wav"), 16000, 1, 0.5);
        const auto reply = [](FakeDaemonProcess &p, int id, const QString &t) {
            QJsonObject o{{"id", id}, {"ok", !t.isEmpty()}};
            if (!t.isEmpty())
                o.insert("text", t);
            p.say(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
        };
        // A daemon that is loaded already.
        auto first = runTask(rig.service->transcribe(take));
        rig.processes.first()->say("{\"ready\": true}\n");
        QTRY_COMPARE(rig.processes.first()->requests().size(), 1);
        reply(*rig.processes.first(), 1, "loaded");
        QTRY_VERIFY(first->done);

        auto result = runTask(rig.service->coldWarmBenchmark(take, ASREngine::named("appleSpeech")));
        QVERIFY(rig.processes.first().isNull() || rig.processes.first()->ended);
        QCOMPARE(rig.processes.size(), 2);
        FakeDaemonProcess &p = *rig.processes.last();
        p.pid = QCoreApplication::applicationPid(); // a process whose memory can be read
        p.say("{\"ready\": true}\n");
        QTRY_COMPARE(p.requests().size(), 1);
        reply(p, 1, coldText);
        if (warmRun) {
            QTRY_COMPARE(p.requests().size(), 2);
            reply(p, 2, warmText);
        }
        QTRY_VERIFY(result->done);
        const LocalASRService::ColdWarmResult &r = result->value;
        QCOMPARE(r.engine.rawValue, QString("appleSpeech"));
        QVERIFY(r.forcedCold);
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.text, ok ? Text(text) : Text());
        QCOMPARE(r.warmMs.has_value(), warmRun);
        QVERIFY(r.coldMs >= 0);
        QCOMPARE(p.requests().size(), warmRun ? 2 : 1);
        QVERIFY(r.ramMB && *r.ramMB > 0);
        QVERIFY(!r.id.isNull());
    }

    // A daemon engine's figure is its daemon's; the engines without one count
    // the program itself; no process, no figure.
    void memoryFigures()
    {
        ServiceRig rig;
        rig.installInterpreter();
        QCOMPARE(rig.service->ramMB(ASREngine::named("appleSpeech")), std::optional<double>());
        const std::optional<double> own = rig.service->ramMB(ASREngine::named("whisperKit"));
        QVERIFY(own && *own > 1);
        QCOMPARE(rig.service->ramMB(ASREngine::named("server")).has_value(), true);
        QCOMPARE(LocalASRService::processRSSMB(0), std::optional<double>());
        QCOMPARE(LocalASRService::processRSSMB(std::numeric_limits<int>::max()), std::optional<double>());
        // Unloading an engine that has no daemon changes nothing.
        rig.service->unload(ASREngine::named("whisperTurbo"));
        QVERIFY(rig.processes.isEmpty());
    }

    // One daemon per backend and model, kept between takes; the daemon gets a
    // converted 16 kHz mono file in a private folder, deleted after its answer.
    void daemonsPerEngineAndConvertedFiles()
    {
        ServiceRig rig;
        rig.installInterpreter();
        const QString take = writeTone(rig.data.filePath("take.wav"), 48000, 2, 1.0);

        for (int round = 1; round <= 2; ++round) {
            auto text = runTask(rig.service->transcribe(take));
            QCOMPARE(rig.processes.size(), 1);
            FakeDaemonProcess &p = *rig.processes.first();
            QCOMPARE(p.launched->arguments, QStringList({rig.service->scriptPath(), "pocketsphinx", "en-us"}));
            if (round == 1) {
                QVERIFY(QFile::exists(rig.service->scriptPath()));
                p.say("{\"ready\": true}\n");
            }
            QTRY_COMPARE(p.requests().size(), round);
            const QString wav = p.requests().last().value("audio").toString();
            QVERIFY(QFileInfo(wav).fileName().startsWith("vx_asr_"));
            QCOMPARE(QFileInfo(QFileInfo(wav).absolutePath()).permissions() & 0x0077, QFileDevice::Permissions());
            const WavShape shape = shapeOf(wav);
            QCOMPARE(shape.rate, 16000);
            QCOMPARE(shape.channels, 1);
            QCOMPARE(shape.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
            QVERIFY2(std::abs(shape.frames - 16000) < 200, qPrintable(QString::number(shape.frames)));
            p.say(QByteArray("{\"id\": ") + QByteArray::number(round) + ", \"ok\": true, \"text\": \"take "
                  + QByteArray::number(round) + "\"}\n");
            QTRY_VERIFY(text->done);
            QCOMPARE(text->value, Text(QString("take %1").arg(round)));
            QVERIFY(!QFile::exists(wav));
            QVERIFY(QFile::exists(take)); // the recording itself stays the pipeline's
        }

        rig.engine = "whisperTurbo";
        auto other = runTask(rig.service->transcribe(take));
        QCOMPARE(rig.processes.size(), 2);
        QCOMPARE(rig.processes.last()->launched->arguments.mid(1),
                 QStringList({"whisper", rig.service->modelFolder(ASREngine::named("whisperTurbo"))}));
        rig.processes.last()->say("{\"ready\": false, \"error\": \"the torch runtime is missing: x\"}\n");
        QTRY_VERIFY(other->done);
        QVERIFY(!other->value);
        QVERIFY(rig.processes.first()->running); // the first engine's daemon stays
    }

    // A take's audio reaches the daemon while it is recorded: what came
    // before the daemon was ready waits for it, every buffer is 16 kHz mono
    // 16-bit, and the take's text is the stream's, with no file request.
    void takeStreamedWhileRecorded()
    {
        ServiceRig rig;
        rig.installInterpreter();
        QSignalSpy finished(rig.service.get(), &LocalASRService::takeStreamFinished);
        const QString take = rig.data.filePath("take.wav");
        const auto handOff = rig.service->streamTake(take);
        QVERIFY(handOff);
        QCOMPARE(rig.processes.size(), 1);
        ServiceRig::feed(handOff, 48000, 2, 4800); // 0.1 s while the daemon starts
        FakeDaemonProcess &p = *rig.processes.first();
        QVERIFY(p.written.isEmpty());
        p.say("{\"ready\": true, \"streaming\": true}\n");
        QTRY_COMPARE(kindsOfLines(p), QStringList({"begin", "audio"}));
        ServiceRig::feed(handOff, 48000, 2, 9600);
        ServiceRig::feed(handOff, 48000, 2, 9600);
        QCOMPARE(kindsOfLines(p), QStringList({"begin", "audio", "audio", "audio"}));
        const qint64 number = p.requests().first().value("stream").toInteger();
        QVERIFY(number > 0);
        // 0.5 s at 16 kHz, give or take the resampler's delay.
        const QByteArray pcm = streamedAudio(p, number);
        QVERIFY2(std::abs(pcm.size() / 2 - 8000) < 100, qPrintable(QString::number(pcm.size())));
        QCOMPARE(rig.service->streamedMs(take), std::optional<qint64>(pcm.size() / 32));
        // The tone is there at its level (0.3 of full scale), not clipped or silent.
        qint16 peak = 0;
        for (qsizetype i = 0; i + 1 < pcm.size(); i += 2)
            peak = std::max(peak, qint16(qFromLittleEndian<qint16>(pcm.constData() + i)));
        QVERIFY2(std::abs(peak - 9830) < 300, qPrintable(QString::number(peak)));

        auto text = runTask(rig.service->transcribe(take));
        QTRY_COMPARE(kindsOfLines(p).last(), QString("finish"));
        const QJsonObject finish = p.requests().last();
        QCOMPARE(finish.value("stream").toInteger(), number);
        p.say(QByteArray("{\"id\": ") + QByteArray::number(finish.value("id").toInteger())
              + ", \"ok\": true, \"text\": \"from the stream\"}\n");
        QTRY_VERIFY(text->done);
        QCOMPARE(text->value, Text("from the stream"));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(1).toBool(), true);
        QVERIFY(!kindsOfLines(p).contains("file"));
        QVERIFY(!rig.service->streamedMs(take));
        // Audio of a finished take goes nowhere.
        ServiceRig::feed(handOff, 48000, 2, 4800);
        QCOMPARE(kindsOfLines(p).count("audio"), 3);
    }

    // Whenever the stream gives no text the take's file is transcribed.
    void streamWithoutTextFallsBackToTheFile_data()
    {
        QTest::addColumn<QByteArray>("readyLine");
        QTest::addColumn<QByteArray>("finishReply"); // empty: no finish is asked
        QTest::addColumn<bool>("engineChanged");
        QTest::newRow("the stream's error")
            << QByteArray(R"({"ready": true, "streaming": true})")
            << QByteArray(R"("ok": false, "error": "stream 1 was begun twice")") << false;
        QTest::newRow("an empty text") << QByteArray(R"({"ready": true, "streaming": true})")
                                       << QByteArray(R"("ok": true, "text": "  ")") << false;
        QTest::newRow("a backend that does not stream") << QByteArray(R"({"ready": true})") << QByteArray() << false;
        QTest::newRow("another engine picked during the take")
            << QByteArray(R"({"ready": true, "streaming": true})") << QByteArray() << true;
    }
    void streamWithoutTextFallsBackToTheFile()
    {
        QFETCH(QByteArray, readyLine);
        QFETCH(QByteArray, finishReply);
        QFETCH(bool, engineChanged);
        ServiceRig rig;
        rig.installInterpreter();
        QSignalSpy finished(rig.service.get(), &LocalASRService::takeStreamFinished);
        const QString take = writeTone(rig.data.filePath("take.wav"), 16000, 1, 1.0);
        const auto handOff = rig.service->streamTake(take);
        FakeDaemonProcess &p = *rig.processes.first();
        p.say(readyLine + '\n');
        QTRY_VERIFY(rig.service->isLoaded(ASREngine::named("appleSpeech")));
        ServiceRig::feed(handOff, 16000, 1, 4096);
        if (engineChanged)
            rig.engine = "whisperTurbo";

        auto text = runTask(rig.service->transcribe(take));
        if (!finishReply.isEmpty()) {
            QTRY_COMPARE(kindsOfLines(p).last(), QString("finish"));
            p.say(QByteArray("{\"id\": ") + QByteArray::number(p.requests().last().value("id").toInteger()) + ", "
                  + finishReply + "}\n");
        }
        if (engineChanged) {
            // The stream ends in the first engine's daemon; the new engine's reads the file.
            QVERIFY(kindsOfLines(p).contains("cancel"));
            QTRY_COMPARE(rig.processes.size(), 2);
            rig.processes.last()->say("{\"ready\": true}\n");
        }
        FakeDaemonProcess &fileDaemon = *rig.processes.last();
        QTRY_COMPARE(kindsOfLines(fileDaemon).count("file"), 1);
        QCOMPARE(kindsOfLines(p).contains("finish"), !finishReply.isEmpty());
        fileDaemon.say(QByteArray("{\"id\": ")
                       + QByteArray::number(fileDaemon.requests().last().value("id").toInteger())
                       + ", \"ok\": true, \"text\": \"from the file\"}\n");
        QTRY_VERIFY(text->done);
        QCOMPARE(text->value, Text("from the file"));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(1).toBool(), false);
        // A backend that does not stream is sent no stream lines at all.
        if (!readyLine.contains("streaming"))
            QCOMPARE(kindsOfLines(p), QStringList({"file"}));
    }

    // An ended take's stream is cancelled in the daemon, its later audio goes
    // nowhere and its file is transcribed as any other; a third open take ends
    // the oldest stream; a hand-off that outlives the service does nothing.
    void endedStreams()
    {
        ServiceRig rig;
        rig.installInterpreter();
        const auto first = rig.service->streamTake(rig.data.filePath("one.wav"));
        FakeDaemonProcess &p = *rig.processes.first();
        p.say("{\"ready\": true, \"streaming\": true}\n");
        QTRY_COMPARE(kindsOfLines(p), QStringList({"begin"}));
        ServiceRig::feed(first, 16000, 1, 1600);
        rig.service->endStream(rig.data.filePath("one.wav"));
        QCOMPARE(kindsOfLines(p), QStringList({"begin", "audio", "cancel"}));
        ServiceRig::feed(first, 16000, 1, 1600);
        QCOMPARE(kindsOfLines(p).count("audio"), 1);
        QVERIFY(!rig.service->streamedMs(rig.data.filePath("one.wav")));

        const auto two = rig.service->streamTake(rig.data.filePath("two.wav"));
        const auto three = rig.service->streamTake(rig.data.filePath("three.wav"));
        const auto four = rig.service->streamTake(rig.data.filePath("four.wav"));
        QTRY_COMPARE(numbersOf(p, "begin").size(), 4);
        const QList<qint64> begun = numbersOf(p, "begin");
        QCOMPARE(numbersOf(p, "cancel"), QList<qint64>({begun.at(0), begun.at(1)}));
        QVERIFY(!rig.service->streamedMs(rig.data.filePath("two.wav")));
        QVERIFY(rig.service->streamedMs(rig.data.filePath("three.wav")));

        // Two takes' audio never mixes: each piece names its own stream.
        ServiceRig::feed(three, 16000, 1, 1600);
        ServiceRig::feed(four, 16000, 1, 3200);
        ServiceRig::feed(two, 16000, 1, 800);
        QCOMPARE(streamedAudio(p, begun.at(2)).size() / 2, 1600);
        QCOMPARE(streamedAudio(p, begun.at(3)).size() / 2, 3200);
        QCOMPARE(streamedAudio(p, begun.at(1)).size(), 0);

        // The capture thread may still hold a hand-off when the service goes.
        rig.service.reset();
        QVERIFY(rig.processes.first().isNull());
        four(toneBuffer(16000, 1, 1600));
        QCoreApplication::processEvents();
    }

    void conversion_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<double>("seconds");
        QTest::newRow("stereo 48 kHz") << 48000 << 2 << 1.5;
        QTest::newRow("mono 44.1 kHz") << 44100 << 1 << 1.0;
        QTest::newRow("already 16 kHz mono") << 16000 << 1 << 1.0;
        QTest::newRow("8 kHz") << 8000 << 1 << 0.5;
        QTest::newRow("no frames") << 16000 << 1 << 0.0;
    }
    void conversion()
    {
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(double, seconds);
        QTemporaryDir dir;
        const QString in = writeTone(dir.filePath("in.wav"), rate, channels, seconds);
        const std::optional<QString> out = wavconversion::toWav16kMono(in, dir.path());
        QVERIFY(out);
        const WavShape shape = shapeOf(*out);
        QCOMPARE(shape.rate, 16000);
        QCOMPARE(shape.channels, 1);
        QVERIFY2(std::abs(double(shape.frames) - seconds * 16000) <= 16000 * 0.01,
                 qPrintable(QString::number(shape.frames)));
    }

    void unreadableInputLeavesNothing()
    {
        QTemporaryDir dir;
        QFile junk(dir.filePath("junk.wav"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not audio at all");
        junk.close();
        QVERIFY(!wavconversion::toWav16kMono(junk.fileName(), dir.path()));
        QVERIFY(!wavconversion::toWav16kMono(dir.filePath("missing.wav"), dir.path()));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"junk.wav"});
    }

    // The real script in the environment scripts/setup-local-speech makes: a
    // spoken sentence (48 kHz stereo) comes back as its words; the MLX engines
    // are not installed here and give no text.
    void realDaemonRecognisesSpeech()
    {
        const QString setup = qEnvironmentVariable("VANTORIX_SOURCE_DIR") + "/scripts/setup-local-speech";
        if (QStandardPaths::findExecutable("flite").isEmpty() || QStandardPaths::findExecutable("sox").isEmpty())
            QSKIP("flite and sox make the spoken take");
        QTemporaryDir data;
        if (QProcess::execute(setup, {data.path()}) != 0)
            QSKIP("the local speech environment cannot be made here (python3-venv, python3-pocketsphinx)");
        const QString sentence = QStringLiteral("please send the report to the team by friday");
        QVERIFY(QProcess::execute("flite", {"-voice", "kal16", "-t", sentence, "-o", data.filePath("voice.wav")}) == 0);
        QVERIFY(QProcess::execute("sox",
                                  {"-R", data.filePath("voice.wav"), "-r", "48000", "-c", "2",
                                   data.filePath("take.wav"), "pad", "0.3", "0.5"})
                == 0);

        QtScheduler scheduler;
        QString engine = QStringLiteral("appleSpeech");
        LocalASRService::Sources s;
        s.selectedEngine = [&engine] { return engine; };
        s.scheduler = &scheduler;
        s.processes = [] { return std::make_unique<QtDaemonProcess>(); };
        s.supportFolder = QDir(data.path()).filePath("Vantorix");
        LocalASRService service(std::move(s));
        QVERIFY(service.isSelectedEngineReady());

        const Text heard = QCoro::waitFor(service.transcribe(data.filePath("take.wav")));
        QVERIFY(heard);
        qInfo().noquote() << "recognised:" << *heard;
        QVERIFY2(testsupport::wordEdits(testsupport::wordsOf(*heard), testsupport::wordsOf(sentence)) <= 1,
                 qPrintable(*heard));
        QVERIFY(service.isLoaded(ASREngine::named("appleSpeech")));

        engine = QStringLiteral("whisperTurbo");
        QCOMPARE(QCoro::waitFor(service.transcribe(data.filePath("take.wav"))), Text());
        QVERIFY(service.isLoaded(ASREngine::named("appleSpeech")));
        QVERIFY(!service.isLoaded(ASREngine::named("whisperTurbo")));

        service.unload(ASREngine::named("appleSpeech"));
        QVERIFY(!service.isLoaded(ASREngine::named("appleSpeech")));
    }

    // A Whisper engine chosen with nothing in place: the speech environment is
    // made over Debian's python3, the tiny checkpoint of the stand-in hub is
    // downloaded, the daemon on torch loads it; then a file and a streamed
    // take come back as text (the tiny model's words are noise: the path
    // counts, not the words).
    void whisperOnTheTinyCheckpoint()
    {
        if (QProcess::execute("/usr/bin/python3", {"-c", "import torch, sentencepiece"}) != 0)
            QSKIP("python3-torch and python3-sentencepiece are not installed");
        devservice::DevService hubService;
        devservice::ModelHubStandIn *hub = devservice::ModelHubStandIn::install(hubService);
        QString error;
        QVERIFY2(hubService.start(&error), qPrintable(error));
        QTemporaryDir data;
        QtScheduler scheduler;
        LocalASRService::Sources s;
        s.selectedEngine = [] { return QStringLiteral("whisperTurbo"); };
        s.scheduler = &scheduler;
        s.processes = [] { return std::make_unique<QtDaemonProcess>(); };
        s.supportFolder = data.path();
        s.hub = hub->baseUrl();
        LocalASRService service(std::move(s));
        const ASREngine &engine = service.selectedEngine();
        QVERIFY(!service.unavailableReason(engine));
        QVERIFY(!service.isSelectedEngineReady());
        QCOMPARE(service.notReadyReason(engine), QString("its Python environment is not made yet"));
        QSignalSpy preparation(&service, &LocalASRService::preparationChanged);
        service.prewarmSelectedEngine();
        QVERIFY(service.isPreparing(engine));
        QTRY_VERIFY_WITH_TIMEOUT(!service.isPreparing(engine), 240000);
        QVERIFY2(service.isSelectedEngineReady(), qPrintable(service.notReadyReason(engine)));
        QVERIFY(service.isLoaded(engine));
        QVERIFY(QFileInfo(data.filePath("tts/venv/bin/python3")).isExecutable());
        QVERIFY(QFileInfo::exists(service.modelFolder(engine) + "/model.pt"));
        QVERIFY(preparation.size() >= 2);

        const QString take = writeTone(data.filePath("take.wav"), 48000, 2, 2.0);
        const Text fromFile = QCoro::waitFor(service.transcribeFile(take, engine));
        QVERIFY(fromFile && !fromFile->trimmed().isEmpty());

        // The take streamed while it is recorded: its text is the stream's.
        QSignalSpy finished(&service, &LocalASRService::takeStreamFinished);
        const QString streamed = data.filePath("streamed.wav");
        writeTone(streamed, 48000, 2, 2.0);
        const auto handOff = service.streamTake(streamed);
        QVERIFY(handOff);
        for (int i = 0; i < 20; ++i)
            ServiceRig::feed(handOff, 48000, 2, 4800);
        QTRY_VERIFY_WITH_TIMEOUT(service.streamedMs(streamed).value_or(0) >= 1900, 10000);
        const Text fromStream = QCoro::waitFor(service.transcribe(streamed));
        QVERIFY(fromStream && !fromStream->trimmed().isEmpty());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(1).toBool(), true);
    }

    // A Whisper model that cannot load: the preparation ends, the engine
    // stays not ready and says why.
    void aBrokenWhisperModelIsNotReady()
    {
        if (QProcess::execute("/usr/bin/python3", {"-c", "import torch"}) != 0)
            QSKIP("python3-torch is not installed");
        devservice::DevService hubService;
        devservice::ModelHubStandIn *hub = devservice::ModelHubStandIn::install(hubService);
        QString error;
        QVERIFY2(hubService.start(&error), qPrintable(error));
        hub->addFile("someone/broken-whisper", {"model.pt", "not a checkpoint", {}, true});
        hub->addFile("someone/broken-whisper", {"multilingual.tiktoken", "QQ== 0\n", {}, true});
        QTemporaryDir data;
        QtScheduler scheduler;
        LocalASRService::Sources s;
        s.selectedEngine = [] { return QStringLiteral("whisperLargeV3"); };
        s.scheduler = &scheduler;
        s.processes = [] { return std::make_unique<QtDaemonProcess>(); };
        s.supportFolder = data.path();
        s.hub = hub->baseUrl();
        LocalASRService service(std::move(s));
        ASREngine engine = service.selectedEngine();
        engine.repository = QStringLiteral("someone/broken-whisper");
        const bool ready = QCoro::waitFor(service.prepare(engine));
        QVERIFY(!ready);
        QCOMPARE(service.notReadyReason(engine), QString("its model did not start (the log has the details)"));
        // A repository the hub does not have: the download's own reason.
        engine.repository = QStringLiteral("someone/missing");
        engine.model = QStringLiteral("missing");
        QVERIFY(!QCoro::waitFor(service.prepare(engine)));
        QCOMPARE(service.notReadyReason(engine), LocalASRService::kDownloadFailed);
    }
};

VANTORIX_TEST(LocalASRServiceTest)
#include "tst_LocalASRService.moc"

#include "FakeDaemonProcess.h"
#include "TaskOutcome.h"

#include "support/TestRunner.h"

#include "support/WordEdits.h"

#include "localmodels/ASRDaemon.h"
#include "localmodels/LocalDaemon.h"
#include "localmodels/QtDaemonProcess.h"

#include "platform/Clock.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

namespace {
using Text = std::optional<QString>;

QByteArray reply(qint64 id, const QString &text)
{
    return QJsonDocument(QJsonObject{{"id", id}, {"ok", true}, {"text", text}}).toJson(QJsonDocument::Compact) + '\n';
}

// A file's 16-bit samples as little-endian bytes (flite speaks 16 kHz mono).
QByteArray pcmOf(const QString &wav)
{
    SF_INFO info{};
    SNDFILE *f = sf_open(QFile::encodeName(wav).constData(), SFM_READ, &info);
    if (!f)
        return {};
    QByteArray out(qsizetype(info.frames) * 2, Qt::Uninitialized);
    sf_readf_short(f, reinterpret_cast<short *>(out.data()), info.frames);
    sf_close(f);
    return info.samplerate == 16000 && info.channels == 1 ? out : QByteArray();
}

// One ASR daemon over fake processes, on a hand-driven clock.
struct DaemonRig {
    ManualClock clock;
    QList<QPointer<FakeDaemonProcess>> processes;
    ASRDaemon daemon{QStringLiteral("/bin/sh"),
                     QStringLiteral("/data/asr/asr_server.py"),
                     QStringLiteral("moonshine"),
                     QStringLiteral("moonshine/tiny"),
                     clock,
                     [this] {
                         auto p = std::make_unique<FakeDaemonProcess>();
                         processes << p.get();
                         return p;
                     }};

    FakeDaemonProcess &process() { return *processes.last(); }
    // Starts the daemon and answers its handshake.
    bool startReady()
    {
        auto started = runTask(daemon.start());
        if (processes.isEmpty())
            return false;
        process().say("{\"ready\": true}\n");
        // Waiters resume on the event loop.
        return QTest::qWaitFor([&] { return started->done; }, 2000) && started->value;
    }
};
} // namespace

class LocalDaemonTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void launchesTheScriptWithItsEnvironment()
    {
        DaemonRig rig;
        auto started = runTask(rig.daemon.start());
        QCOMPARE(rig.processes.size(), 1);
        const FakeDaemonProcess::Launch launch = *rig.process().launched;
        QCOMPARE(launch.program, QString("/bin/sh"));
        QCOMPARE(launch.arguments, QStringList({"/data/asr/asr_server.py", "moonshine", "moonshine/tiny"}));
        QCOMPARE(launch.workingDirectory, QString("/data/asr"));
        QVERIFY(launch.environment.value("PATH").startsWith("/usr/local/bin:/usr/bin:/bin"));
        QCOMPARE(launch.environment.value("PYTHONUNBUFFERED"), QString("1"));
        QCOMPARE(launch.environment.value("HF_HUB_OFFLINE"), QString("1"));
        QCoreApplication::processEvents();
        QVERIFY(!started->done);
        rig.process().say("{\"ready\": true}\n");
        QTRY_VERIFY(started->done && started->value);

        // A ready daemon whose process runs answers at once, with no launch.
        auto again = runTask(rig.daemon.start());
        QTRY_VERIFY(again->done && again->value);
        QCOMPARE(rig.processes.size(), 1);
    }

    // A real daemon runs in its script's folder, not in the program's working
    // directory (where the interpreter would find modules first).
    void daemonRunsInItsOwnFolder()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed");
        QTemporaryDir dir;
        QFile script(dir.filePath("asr_server.py"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("import os, sys\n"
                     "open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'cwd.txt'), 'w')"
                     ".write(os.getcwd())\n"
                     "print('{\"ready\": true}', flush=True)\n"
                     "sys.stdin.read()\n");
        script.close();
        QVERIFY(QDir::currentPath() != dir.path());
        QtScheduler scheduler;
        ASRDaemon daemon(QStandardPaths::findExecutable(QStringLiteral("python3")), script.fileName(), "moonshine",
                         "moonshine/tiny", scheduler, [] { return std::make_unique<QtDaemonProcess>(); });
        QVERIFY(QCoro::waitFor(daemon.start()));
        QFile cwd(dir.filePath("cwd.txt"));
        QVERIFY(cwd.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(cwd.readAll()), QFileInfo(dir.path()).canonicalFilePath());
    }

    void childPath_data()
    {
        QTest::addColumn<QString>("inherited");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no PATH: the system's folders, no trailing colon")
            << QString() << QString("/usr/local/bin:/usr/bin:/bin");
        QTest::newRow("the user's PATH after them")
            << QString("/home/dee/bin:/usr/bin") << QString("/usr/local/bin:/usr/bin:/bin:/home/dee/bin:/usr/bin");
    }
    void childPath()
    {
        QFETCH(QString, inherited);
        QFETCH(QString, expected);
        QProcessEnvironment env;
        if (!inherited.isEmpty())
            env.insert("PATH", inherited);
        const QProcessEnvironment child = LocalDaemon::childEnvironment(env, {{"PYTHONUNBUFFERED", "1"}});
        QCOMPARE(child.value("PATH"), expected);
        QVERIFY(!child.value("PATH").split(':').contains(QString()));
        QCOMPARE(child.value("PYTHONUNBUFFERED"), QString("1"));
    }

    // How the daemon's output is cut into lines: each request gets its own
    // reply whatever the pieces, and a line that is no JSON object changes nothing.
    void repliesFromPieces_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::newRow("two replies in one read") << QList<QByteArray>{reply(1, "one") + reply(2, "two")};
        QTest::newRow("reply split across reads") << QList<QByteArray>{
            reply(1, "one").left(7), reply(1, "one").mid(7) + reply(2, "two").left(3), reply(2, "two").mid(3)};
        QTest::newRow("garbage between replies")
            << QList<QByteArray>{"not json\n", "[1, 2]\n", reply(1, "one"), "{\"id\": \"2\"}\n\n", reply(2, "two")};
        QTest::newRow("replies in the other order") << QList<QByteArray>{reply(2, "two"), reply(1, "one")};
    }
    void repliesFromPieces()
    {
        QFETCH(QList<QByteArray>, pieces);
        DaemonRig rig;
        QVERIFY(rig.startReady());
        auto first = runTask(rig.daemon.transcribe("/tmp/a.wav", 120000));
        auto second = runTask(rig.daemon.transcribe("/tmp/b.wav", 120000));
        QTRY_COMPARE(rig.process().requests().size(), 2);
        QCOMPARE(rig.process().requests().at(0).value("id").toInt(), 1);
        QCOMPARE(rig.process().requests().at(1).value("audio").toString(), QString("/tmp/b.wav"));
        QVERIFY(rig.process().written.first().endsWith('\n'));
        for (const QByteArray &piece : pieces)
            rig.process().say(piece);
        QTRY_VERIFY(first->done && second->done);
        QCOMPARE(first->value, Text("one"));
        QCOMPARE(second->value, Text("two"));
    }

    void replyText_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<Text>("expected");
        QTest::newRow("text") << QByteArray(R"({"id":1,"ok":true,"text":"hi there"})") << Text("hi there");
        QTest::newRow("success without text is empty") << QByteArray(R"({"id":1,"ok":true})") << Text(QString());
        QTest::newRow("text not a string is empty") << QByteArray(R"({"id":1,"ok":true,"text":3})") << Text(QString());
        QTest::newRow("the script's error") << QByteArray(R"({"id":1,"ok":false,"error":"boom"})") << Text();
        QTest::newRow("no ok") << QByteArray(R"({"id":1,"text":"hi"})") << Text();
        QTest::newRow("ok not a Boolean") << QByteArray(R"({"id":1,"ok":"true","text":"hi"})") << Text();
    }
    void replyText()
    {
        QFETCH(QByteArray, line);
        QFETCH(Text, expected);
        DaemonRig rig;
        QVERIFY(rig.startReady());
        auto text = runTask(rig.daemon.transcribe("/tmp/a.wav", 120000));
        rig.process().say(line + '\n');
        QTRY_VERIFY(text->done);
        QCOMPARE(text->value, expected);
    }

    // The handshake ends false without a ready line; the process is ended and
    // a ready line it writes later finds nothing; the next start launches anew.
    void readyTimeOutAndLateReady()
    {
        DaemonRig rig;
        auto started = runTask(rig.daemon.start());
        rig.clock.advance(44999);
        QCoreApplication::processEvents();
        QVERIFY(!started->done);
        rig.clock.advance(1);
        QTRY_VERIFY(started->done && !started->value);
        QVERIFY(!rig.daemon.isReady());
        QTRY_VERIFY(rig.processes.first().isNull() || rig.processes.first()->ended);
        auto restarted = runTask(rig.daemon.start());
        QCOMPARE(rig.processes.size(), 2);
        if (rig.processes.first())
            rig.processes.first()->say("{\"ready\": true}\n"); // the old process, late
        QCoreApplication::processEvents();
        QVERIFY(!restarted->done);
        rig.process().say("{\"ready\": true}\n");
        QTRY_VERIFY(restarted->done && restarted->value);
    }

    void notReadyLine()
    {
        DaemonRig rig;
        auto started = runTask(rig.daemon.start());
        rig.process().say("{\"ready\": false, \"error\": \"moonshine not installed: no module\"}\n{\"ready\": true}\n");
        QTRY_VERIFY(started->done && !started->value);
        QCOMPARE(rig.daemon.startupError(), QString("moonshine not installed: no module"));
        QVERIFY(!rig.processes.last() || rig.processes.last()->ended);
        QCOMPARE(rig.clock.pendingTimers(), 0);
    }

    // Two callers that start the daemon together share one launch.
    void overlappingStartsShareOneLaunch()
    {
        DaemonRig rig;
        auto first = runTask(rig.daemon.start());
        auto second = runTask(rig.daemon.start());
        QCOMPARE(rig.processes.size(), 1);
        rig.process().say("{\"ready\": true}\n");
        QTRY_VERIFY(first->done && first->value);
        QTRY_VERIFY(second->done && second->value);
    }

    void lateReplyIsDropped()
    {
        DaemonRig rig;
        QVERIFY(rig.startReady());
        auto slow = runTask(rig.daemon.transcribe("/tmp/a.wav", 120000));
        rig.clock.advance(120000);
        QTRY_VERIFY(slow->done);
        QCOMPARE(slow->value, Text());
        auto next = runTask(rig.daemon.transcribe("/tmp/b.wav", 120000));
        rig.process().say(reply(1, "for the old request"));
        QCoreApplication::processEvents();
        QVERIFY(!next->done);
        rig.process().say(reply(2, "for the next one"));
        QTRY_COMPARE(next->value, Text("for the next one"));
        QCOMPARE(rig.clock.pendingTimers(), 0);
    }

    void stopEndsEveryWaiter()
    {
        DaemonRig rig;
        QVERIFY(rig.startReady());
        auto a = runTask(rig.daemon.transcribe("/tmp/a.wav", 120000));
        auto b = runTask(rig.daemon.transcribe("/tmp/b.wav", 120000));
        QPointer<FakeDaemonProcess> process = &rig.process();
        rig.daemon.stop();
        QTRY_VERIFY(a->done && b->done);
        QCOMPARE(a->value, Text());
        QCOMPARE(b->value, Text());
        QVERIFY(!process || process->ended);
        QVERIFY(!rig.daemon.isReady());
        QCOMPARE(rig.clock.pendingTimers(), 0);
        auto after = runTask(rig.daemon.transcribe("/tmp/c.wav", 120000));
        QTRY_VERIFY(after->done && !after->value);
    }

    // A streamed utterance on the wire: lines without an id except the
    // finish, a hand-off over the piece limit cut in order, nothing written
    // without a ready daemon, and a death while the finish waits fails it.
    void streamedUtteranceLines()
    {
        DaemonRig rig;
        QVERIFY(!rig.daemon.beginStream(7));
        auto started = runTask(rig.daemon.start());
        rig.process().say("{\"ready\": true, \"streaming\": true}\n");
        QTRY_VERIFY(started->done && started->value);
        QVERIFY(rig.daemon.streams());

        QByteArray audio(100000, Qt::Uninitialized);
        for (qsizetype i = 0; i < audio.size(); ++i)
            audio[i] = char(i * 7);
        QVERIFY(rig.daemon.beginStream(7));
        QVERIFY(rig.daemon.sendStreamAudio(7, audio));
        auto text = runTask(rig.daemon.finishStream(7, 120000));
        const QList<QJsonObject> lines = rig.process().requests();
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(0), QJsonObject({{"stream", 7}, {"begin", true}}));
        QByteArray sent;
        for (int i : {1, 2}) {
            QVERIFY(!lines.at(i).contains("id"));
            QCOMPARE(lines.at(i).value("stream").toInteger(), 7);
            const QByteArray piece = QByteArray::fromBase64(lines.at(i).value("audio").toString().toLatin1());
            QVERIFY(piece.size() <= ASRDaemon::kMaxPieceBytes);
            sent += piece;
        }
        QCOMPARE(sent, audio);
        QCOMPARE(lines.at(3).value("finish"), QJsonValue(true));
        QCOMPARE(lines.at(3).value("stream").toInteger(), 7);
        QVERIFY(lines.at(3).value("id").isDouble());

        rig.process().die();
        QTRY_VERIFY(text->done);
        QCOMPARE(text->value, Text());
        QVERIFY(!rig.daemon.sendStreamAudio(7, audio));
    }

    void aBackendWithoutStreaming()
    {
        DaemonRig rig;
        QVERIFY(rig.startReady());
        QVERIFY(!rig.daemon.streams());
    }

    // The real script's streamed utterances (the system's Python with
    // pocketsphinx): each step a line or two; every finish and file request
    // gives a result, "a"/"b": the words of that sentence (one slip allowed),
    // "" an empty text, "none" a failure.
    void scriptStreamedUtterance_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("results");
        QTest::newRow("pieces in order") << QStringList{"begin 1", "a 1", "finish 1"} << QStringList{"a"};
        QTest::newRow("one hand-off over the piece limit")
            << QStringList{"begin 1", "a-whole 1", "finish 1"} << QStringList{"a"};
        QTest::newRow("finish without begin") << QStringList{"finish 1"} << QStringList{"none"};
        QTest::newRow("a second begin fails the stream")
            << QStringList{"begin 1", "a 1", "begin 1", "finish 1", "begin 1", "b 1", "finish 1"}
            << QStringList{"none", "b"};
        QTest::newRow("an oversized piece fails the stream")
            << QStringList{"begin 1", "a 1", "oversized 1", "finish 1"} << QStringList{"none"};
        QTest::newRow("cancelled") << QStringList{"begin 1", "a 1", "cancel 1", "finish 1"} << QStringList{"none"};
        QTest::newRow("no audio") << QStringList{"begin 1", "finish 1"} << QStringList{""};
        QTest::newRow("two streams and a file never mix")
            << QStringList{"begin 1", "a-first 1", "begin 2", "b 2", "file", "a-rest 1", "finish 2", "finish 1"}
            << QStringList{"b", "b", "a"};
    }
    void scriptStreamedUtterance()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, results);
        if (QProcess::execute("/usr/bin/python3", {"-c", "import pocketsphinx"}) != 0)
            QSKIP("the system's Python has no pocketsphinx (scripts/setup installs it)");
        if (QStandardPaths::findExecutable("flite").isEmpty())
            QSKIP("flite speaks the sentences");
        QTemporaryDir dir;
        const QMap<QString, QString> sentences{{"a", "please send the report to the team by friday"},
                                               {"b", "call me back in ten minutes"}};
        QMap<QString, QByteArray> pcm;
        for (auto it = sentences.cbegin(); it != sentences.cend(); ++it) {
            const QString wav = dir.filePath(it.key() + ".wav");
            QCOMPARE(QProcess::execute("flite", {"-voice", "kal16", "-t", it.value(), "-o", wav}), 0);
            pcm[it.key()] = pcmOf(wav);
            QVERIFY(!pcm[it.key()].isEmpty());
        }
        QVERIFY(pcm["a"].size() > ASRDaemon::kMaxPieceBytes);
        QtScheduler scheduler;
        ASRDaemon daemon("/usr/bin/python3",
                         qEnvironmentVariable("VANTORIX_SOURCE_DIR") + "/resources/localmodels/asr_server.py",
                         "pocketsphinx", "en-us", scheduler, [] { return std::make_unique<QtDaemonProcess>(); });
        QVERIFY(QCoro::waitFor(daemon.start()));
        QVERIFY(daemon.streams());

        // Pieces of the size a capture buffer gives (0.256 s).
        const auto sendPieces = [&daemon](qint64 stream, const QByteArray &bytes) {
            for (qsizetype at = 0; at < bytes.size(); at += 8192)
                QVERIFY(daemon.sendStreamAudio(stream, bytes.mid(at, 8192)));
        };
        QStringList heard;
        for (const QString &step : steps) {
            const QString what = step.section(' ', 0, 0);
            const qint64 stream = step.section(' ', 1, 1).toLongLong();
            const QByteArray a = pcm.value("a");
            if (what == "begin") {
                QVERIFY(daemon.beginStream(stream));
            } else if (what == "a" || what == "b") {
                sendPieces(stream, pcm.value(what));
            } else if (what == "a-whole") {
                QVERIFY(daemon.sendStreamAudio(stream, a));
            } else if (what == "a-first") {
                sendPieces(stream, a.left(a.size() / 2 & ~1));
            } else if (what == "a-rest") {
                sendPieces(stream, a.mid(a.size() / 2 & ~1));
            } else if (what == "oversized") {
                QVERIFY(daemon.notify(QJsonObject{
                    {"stream", stream},
                    {"audio", QString::fromLatin1(QByteArray(ASRDaemon::kMaxPieceBytes + 2, '\0').toBase64())}}));
            } else if (what == "cancel") {
                daemon.cancelStream(stream);
            } else {
                const Text text = what == "file" ? QCoro::waitFor(daemon.transcribe(dir.filePath("b.wav"), 60000))
                                                 : QCoro::waitFor(daemon.finishStream(stream, 60000));
                heard << text.value_or("none");
            }
        }
        QCOMPARE(heard.size(), results.size());
        for (int i = 0; i < results.size(); ++i) {
            if (sentences.contains(results.at(i)))
                QVERIFY2(testsupport::wordEdits(testsupport::wordsOf(heard.at(i)),
                                                testsupport::wordsOf(sentences.value(results.at(i))))
                             <= 1,
                         qPrintable(heard.at(i)));
            else
                QCOMPARE(heard.at(i), results.at(i));
        }
        daemon.stop();
    }

    // A process that dies frees its waiters at once, not at their time-outs,
    // and the next start launches a new one.
    void deathMidRequest()
    {
        DaemonRig rig;
        QVERIFY(rig.startReady());
        auto pending = runTask(rig.daemon.transcribe("/tmp/a.wav", 120000));
        rig.process().die();
        QTRY_VERIFY(pending->done);
        QCOMPARE(pending->value, Text());
        QVERIFY(rig.startReady());
        QCOMPARE(rig.processes.size(), 2);
    }

    void deathDuringHandshake()
    {
        DaemonRig rig;
        auto started = runTask(rig.daemon.start());
        rig.process().die();
        QTRY_VERIFY(started->done && !started->value);
        QCOMPARE(rig.clock.pendingTimers(), 0);
    }

    void failedWriteEndsTheRequestAtOnce()
    {
        DaemonRig rig;
        QVERIFY(rig.startReady());
        rig.process().failWrites = true;
        auto text = runTask(rig.daemon.transcribe("/tmp/a.wav", 120000));
        QTRY_VERIFY(text->done && !text->value);
        QCOMPARE(rig.clock.pendingTimers(), 0);
    }

    void missingInterpreterLaunchesNothing()
    {
        ManualClock clock;
        int launches = 0;
        ASRDaemon daemon("/nonexistent/venv/bin/python3", "/data/asr/asr_server.py", "moonshine", "moonshine/tiny",
                         clock, [&launches] {
                             ++launches;
                             return std::make_unique<FakeDaemonProcess>();
                         });
        auto started = runTask(daemon.start());
        QTRY_VERIFY(started->done && !started->value);
        QCOMPARE(launches, 0);
        auto text = runTask(daemon.transcribe("/tmp/a.wav", 1000));
        QTRY_VERIFY(text->done && !text->value);
    }

    // Waiters left when the daemon goes are ended, not abandoned.
    void destroyedDaemonEndsItsWaiters()
    {
        auto rig = std::make_unique<DaemonRig>();
        QVERIFY(rig->startReady());
        auto text = runTask(rig->daemon.transcribe("/tmp/a.wav", 120000));
        rig.reset();
        QTRY_VERIFY(text->done && !text->value);
    }
};

VANTORIX_TEST(LocalDaemonTest)
#include "tst_LocalDaemon.moc"

#include "FakeDaemonProcess.h"
#include "TaskOutcome.h"

#include "support/TestRunner.h"
#include "support/WordEdits.h"

#include "localmodels/LocalASRService.h"
#include "localmodels/LocalTTSService.h"
#include "localmodels/QtDaemonProcess.h"

#include "platform/Clock.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
using File = std::optional<QString>;

// One reply line of the daemon; no "out" when `out` is empty.
QByteArray kokoroReply(qint64 id, const QString &out = QString())
{
    QJsonObject o{{"id", id}, {"ok", true}};
    if (!out.isEmpty())
        o.insert("out", out);
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

struct SynthesisRig {
    QTemporaryDir data;
    ManualClock clock;
    QList<QPointer<FakeDaemonProcess>> processes;
    std::unique_ptr<LocalTTSService> service;

    SynthesisRig()
    {
        LocalTTSService::Sources s;
        s.scheduler = &clock;
        s.processes = [this] {
            auto p = std::make_unique<FakeDaemonProcess>();
            processes << p.get();
            return p;
        };
        s.supportFolder = data.path();
        service = std::make_unique<LocalTTSService>(std::move(s));
    }
    void installKokoro()
    {
        QDir().mkpath(data.filePath("tts/venv/bin"));
        QFile::copy("/bin/true", data.filePath("tts/venv/bin/python3"));
        touch(data.filePath("tts/kokoro/kokoro-v1.0.onnx"));
        touch(data.filePath("tts/kokoro/voices-v1.0.bin"));
    }
    FakeDaemonProcess &ready()
    {
        FakeDaemonProcess &p = *processes.last();
        p.say("{\"ready\": true}\n");
        return p;
    }
};
} // namespace

class LocalTTSServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void installed_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("native");
        QTest::addColumn<bool>("piper");
        QTest::addColumn<bool>("kokoro");
        const QString py = "tts/venv/bin/python3";
        QTest::newRow("nothing: the system voice only") << QStringList{} << true << false << false;
        QTest::newRow("full-precision model is enough")
            << QStringList{py, "tts/kokoro/kokoro-v1.0.onnx", "tts/kokoro/voices-v1.0.bin"} << true << false << true;
        QTest::newRow("half-precision model is enough")
            << QStringList{py, "tts/kokoro/kokoro-v1.0.fp16.onnx", "tts/kokoro/voices-v1.0.bin"} << true << false
            << true;
        QTest::newRow("no voices file") << QStringList{py, "tts/kokoro/kokoro-v1.0.onnx",
                                                       "tts/kokoro/kokoro-v1.0.fp16.onnx"}
                                        << true << false << false;
        QTest::newRow("no interpreter") << QStringList{"tts/kokoro/kokoro-v1.0.onnx", "tts/kokoro/voices-v1.0.bin",
                                                       "tts/piper/en_US-lessac-medium.onnx"}
                                        << true << false << false;
        QTest::newRow("piper") << QStringList{py, "tts/piper/en_US-lessac-medium.onnx"} << true << true << false;
    }
    void installed()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, native);
        QFETCH(bool, piper);
        QFETCH(bool, kokoro);
        SynthesisRig rig;
        for (const QString &f : files)
            touch(rig.data.filePath(f));
        QCOMPARE(rig.service->isInstalled(LocalTTSService::Engine::native), native);
        QCOMPARE(rig.service->isInstalled(LocalTTSService::Engine::piper), piper);
        QCOMPARE(rig.service->isInstalled(LocalTTSService::Engine::kokoro), kokoro);
        QCOMPARE(LocalTTSService::engineNamed("kokoro"), std::optional(LocalTTSService::Engine::kokoro));
        QVERIFY(!LocalTTSService::engineNamed("Kokoro"));
    }

    // The request carries the trimmed text and a file of its own; equal texts
    // get two files, a blank text sends nothing.
    void kokoroRequests()
    {
        SynthesisRig rig;
        rig.installKokoro();
        auto blank = runTask(rig.service->synthesizeKokoro(" \n\t ", "af_heart"));
        QTRY_VERIFY(blank->done && !blank->value);
        QVERIFY(rig.processes.isEmpty());

        auto first = runTask(rig.service->synthesizeKokoro("  Same words.\n", "af_heart"));
        QCOMPARE(rig.processes.size(), 1);
        QCOMPARE(rig.processes.first()->launched->arguments,
                 QStringList({rig.service->kokoroScriptPath(), rig.service->kokoroModelPath(),
                              rig.service->kokoroVoicesPath()}));
        QVERIFY(QFile::exists(rig.service->kokoroScriptPath()));
        FakeDaemonProcess &p = rig.ready();
        auto second = runTask(rig.service->synthesizeKokoro("Same words.", "am_adam"));
        QTRY_COMPARE(p.requests().size(), 2);
        // The second may go first: the first still resumes from the daemon's start.
        const bool inOrder = p.requests().at(0).value("voice").toString() == "af_heart";
        const QJsonObject a = p.requests().at(inOrder ? 0 : 1);
        const QJsonObject b = p.requests().at(inOrder ? 1 : 0);
        QCOMPARE(a.value("text").toString(), QString("Same words."));
        QCOMPARE(b.value("voice").toString(), QString("am_adam"));
        QVERIFY(a.value("out").toString() != b.value("out").toString());
        QCOMPARE(QFileInfo(a.value("out").toString()).absolutePath(),
                 QFileInfo(b.value("out").toString()).absolutePath());
        QCOMPARE(QFileInfo(QFileInfo(a.value("out").toString()).absolutePath()).permissions() & 0x0077,
                 QFileDevice::Permissions());

        p.say(kokoroReply(b.value("id").toInt()));
        QTRY_VERIFY(second->done && !second->value); // no "out": no file
        p.say(kokoroReply(a.value("id").toInt(), a.value("out").toString()));
        QTRY_VERIFY(first->done);
        QCOMPARE(first->value, File(a.value("out").toString()));
    }

    void failPendingEndsWaitersAndKeepsTheDaemon()
    {
        SynthesisRig rig;
        rig.installKokoro();
        auto first = runTask(rig.service->synthesizeKokoro("One.", "af_heart"));
        FakeDaemonProcess &p = rig.ready();
        auto second = runTask(rig.service->synthesizeKokoro("Two.", "af_heart"));
        QTRY_COMPARE(p.requests().size(), 2);
        rig.service->failPending();
        QTRY_VERIFY(first->done && !first->value);
        QTRY_VERIFY(second->done && !second->value);
        QVERIFY(p.running);
        p.say(kokoroReply(1, "/tmp/late.wav"));
        auto third = runTask(rig.service->synthesizeKokoro("Three.", "af_heart"));
        QTRY_COMPARE(p.requests().size(), 3);
        QCOMPARE(rig.processes.size(), 1);
        p.say(kokoroReply(3, p.requests().last().value("out").toString()));
        QTRY_VERIFY(third->done && third->value);
    }

    void killedDaemonFreesItsWaiter()
    {
        SynthesisRig rig;
        rig.installKokoro();
        auto pending = runTask(rig.service->synthesizeKokoro("One.", "af_heart"));
        FakeDaemonProcess &p = rig.ready();
        QTRY_COMPARE(p.requests().size(), 1);
        p.die();
        QTRY_VERIFY(pending->done && !pending->value);
    }

    // Each voice row names what speaks; Kokoro and Piper cannot run here and
    // say why, flite can when its program is there, the system voice always.
    void rowsOfTheVoices_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("flite"); // the flite program the service is given
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason"); // empty: it runs here
        const QString none = QStringLiteral("/nonexistent/flite");
        QTest::newRow("system voice") << "native" << none << "System voice (speech-dispatcher)"
                                      << "";
        QTest::newRow("flite") << "flite"
                               << "/usr/bin/flite"
                               << "Flite kal16 (on this computer)"
                               << "";
        QTest::newRow("flite missing") << "flite" << none << "Flite kal16 (on this computer)"
                                       << "flite is not installed (sudo apt install flite)";
        QTest::newRow("kokoro") << "kokoro"
                                << "/usr/bin/flite"
                                << "Kokoro (local)"
                                << "Kokoro's model needs the ONNX runtime, which Debian does not have";
        QTest::newRow("piper") << "piper"
                               << "/usr/bin/flite"
                               << "Piper (local)"
                               << "Piper and its voices need the ONNX runtime, which Debian does not have";
    }
    void rowsOfTheVoices()
    {
        QFETCH(QString, raw);
        QFETCH(QString, flite);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        if (raw == QLatin1String("flite") && reason.isEmpty() && !QFileInfo(flite).isExecutable())
            QSKIP("flite is not installed here (sudo apt install flite)");
        QTemporaryDir data;
        ManualClock clock;
        LocalTTSService::Sources s;
        s.scheduler = &clock;
        s.processes = [] { return std::make_unique<FakeDaemonProcess>(); };
        s.supportFolder = data.path();
        s.flite = flite;
        LocalTTSService tts(std::move(s));
        const std::optional<LocalTTSService::Engine> engine = LocalTTSService::engineNamed(raw);
        QVERIFY(engine);
        QCOMPARE(LocalTTSService::rawValue(*engine), raw);
        QVERIFY(LocalTTSService::all().contains(*engine));
        QCOMPARE(LocalTTSService::displayName(*engine), name);
        QCOMPARE(tts.unavailableReason(*engine).value_or(QString()), reason);
        if (*engine == LocalTTSService::Engine::flite) {
            QCOMPARE(tts.isInstalled(*engine), reason.isEmpty());
            // A voice that cannot run never starts a daemon nor makes a file.
            if (!reason.isEmpty())
                QVERIFY(!QCoro::waitFor(tts.synthesizeFlite(QStringLiteral("hello"))));
        }
    }

    // The local voice in the environment scripts/setup-local-speech makes: the
    // flite daemon's file is read back by the recognition daemon, and nothing
    // there claims to be Kokoro or Piper.
    void spokenFileIsHeardBack()
    {
        const QString setup = qEnvironmentVariable("VANTORIX_SOURCE_DIR") + "/scripts/setup-local-speech";
        QTemporaryDir data;
        if (QProcess::execute(setup, {data.path()}) != 0)
            QSKIP("the local speech environment cannot be made here (python3-venv, python3-pocketsphinx)");
        const QString support = QDir(data.path()).filePath("Vantorix");
        QtScheduler scheduler;
        LocalTTSService tts({&scheduler, [] { return std::make_unique<QtDaemonProcess>(); }, support});
        if (!tts.isInstalled(LocalTTSService::Engine::flite))
            QSKIP("flite is not installed here (sudo apt install flite)");
        QVERIFY(!tts.isInstalled(LocalTTSService::Engine::kokoro));
        QVERIFY(!tts.isInstalled(LocalTTSService::Engine::piper));
        const QString sentence = QStringLiteral("please call me back in ten minutes");
        const File wav = QCoro::waitFor(tts.synthesizeFlite(sentence));
        QVERIFY(wav && QFileInfo(*wav).size() > 1000);
        QVERIFY(QFileInfo(*wav).fileName().startsWith(QLatin1String("vx_flite_")));
        QVERIFY(!QCoro::waitFor(tts.synthesizeFlite("   ")));

        LocalASRService asr({[] { return QStringLiteral("appleSpeech"); }, &scheduler,
                             [] { return std::make_unique<QtDaemonProcess>(); }, support});
        const std::optional<QString> heard = QCoro::waitFor(asr.transcribe(*wav));
        QVERIFY(heard);
        qInfo().noquote() << "heard back:" << *heard;
        QVERIFY2(testsupport::wordEdits(testsupport::wordsOf(*heard), testsupport::wordsOf(sentence)) <= 1,
                 qPrintable(*heard));
    }
};

VANTORIX_TEST(LocalTTSServiceTest)
#include "tst_LocalTTSService.moc"

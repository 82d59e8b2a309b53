#include "FakeDaemonProcess.h"
#include "TaskOutcome.h"

#include "support/TestRunner.h"

#include "devservice/DevService.h"
#include "devservice/modelhub/ModelHubStandIn.h"
#include "localmodels/LocalLLMService.h"
#include "localmodels/QtDaemonProcess.h"

#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using devservice::ModelHubStandIn;
using Phase = LocalLLMService::InstallPhase;

namespace {
const QString kPython311 = QStringLiteral("/usr/bin/python3.11");
const QString kRepo = QString::fromLatin1(ModelHubStandIn::kFakeRepository);

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Sets an environment variable for the children of one test, restoring it after.
struct ScopedEnv {
    QByteArray name;
    QByteArray old;
    bool had;
    ScopedEnv(const char *n, const QByteArray &value) : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n))
    {
        qputenv(n, value);
    }
    ~ScopedEnv()
    {
        if (had)
            qputenv(name.constData(), old);
        else
            qunsetenv(name.constData());
    }
};

// A service over a private root, the stand-in hub, and every phase it published.
struct InstallRig {
    QTemporaryDir dir;
    QtScheduler scheduler;
    devservice::DevService service;
    ModelHubStandIn *hub = nullptr;
    std::unique_ptr<LocalLLMService> llm;
    QList<Phase> phases;

    explicit InstallRig(const QString &repository = kRepo)
    {
        hub = ModelHubStandIn::install(service);
        QString error;
        if (!service.start(&error))
            qWarning("stand-in: %s", qPrintable(error));
        LocalLLMService::Sources s;
        s.root = dir.filePath(QStringLiteral("data/llm"));
        s.scheduler = &scheduler;
        s.processes = [] { return std::make_unique<FakeDaemonProcess>(); };
        s.hub = hub->baseUrl();
        s.repository = repository;
        s.pythonCandidates = {QStringLiteral("/nonexistent/python3.11"), kPython311};
        llm = std::make_unique<LocalLLMService>(s);
        QObject::connect(llm.get(), &LocalLLMService::installChanged, llm.get(), [this] { phases << llm->install(); });
    }
    bool finish(int ms = 60000)
    {
        return QTest::qWaitFor([this] { return !llm->install().isRunning(); }, ms);
    }
    QStringList runningTexts() const
    {
        QStringList out;
        for (const Phase &p : phases) {
            if (p.isRunning() && (out.isEmpty() || out.last() != p.text))
                out << p.text;
        }
        return out;
    }
};

// Modules standing in for the runtime packages the system lacks, on the
// children's import path.
struct StubModules {
    QTemporaryDir dir;
    std::unique_ptr<ScopedEnv> path;
    StubModules()
    {
        for (const char *name : {"coremltools", "tokenizers", "numpy", "wheel"})
            writeFile(dir.filePath(QString::fromLatin1(name) + ".py"), "# stand-in\n");
        path = std::make_unique<ScopedEnv>("PYTHONPATH", dir.path().toUtf8());
    }
};
} // namespace

class LocalLLMServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Resumed files are fetched again at once in tests.
        qputenv("VX_DOWNLOAD_PAUSE_SECONDS", "0");
    }

    void availabilityNeedsEveryPart()
    {
        InstallRig rig;
        const QString model = rig.llm->modelFolder();
        QVERIFY(!rig.llm->isAvailable());
        writeFile(model + "/model.mlpackage/Manifest.json", "{}");
        writeFile(model + "/hf_model/tokenizer.json", "{}");
        writeFile(model + "/.download_complete", "ok");
        QVERIFY(!rig.llm->isAvailable()); // no interpreter yet
        writeFile(rig.llm->pythonPath(), "#!/bin/sh\n");
        QVERIFY(!rig.llm->isAvailable()); // not executable
        QFile::setPermissions(rig.llm->pythonPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(rig.llm->isAvailable());
        QFile::remove(model + "/.download_complete");
        QVERIFY(!rig.llm->isAvailable());
    }

    void notInstalledAnswersAtOnce()
    {
        InstallRig rig;
        QStringList pieces;
        auto answer = runTask(rig.llm->generate("hello", {}, 512, [&](const QString &p) { pieces << p; }));
        QTRY_VERIFY(answer->done);
        QCOMPARE(answer->value, std::optional<QString>(LocalLLMService::kNotInstalled));
        QVERIFY(pieces.isEmpty());
    }

    // A model the runtime cannot load: the script's not-ready text is the answer.
    void aModelThatCannotLoadAnswersWhy()
    {
        InstallRig rig;
        QPointer<FakeDaemonProcess> process;
        LocalLLMService::Sources s;
        s.root = rig.dir.filePath("llm");
        s.scheduler = &rig.scheduler;
        s.processes = [&process] {
            auto p = std::make_unique<FakeDaemonProcess>();
            process = p.get();
            return p;
        };
        LocalLLMService llm(s);
        writeFile(llm.modelFolder() + "/model.mlpackage/Manifest.json", "{}");
        writeFile(llm.modelFolder() + "/hf_model/tokenizer.json", "{}");
        writeFile(llm.modelFolder() + "/.download_complete", "ok");
        QVERIFY(QDir().mkpath(QFileInfo(llm.pythonPath()).absolutePath()));
        QVERIFY(QFile::copy("/bin/true", llm.pythonPath()));
        QVERIFY(llm.isAvailable());
        auto answer = runTask(llm.generate("hello", {}, 512, {}));
        QTRY_VERIFY(process);
        QCOMPARE(process->launched->arguments, QStringList({llm.root() + "/llm_server.py", llm.modelFolder()}));
        QVERIFY(QFileInfo::exists(llm.root() + "/llm_server.py"));
        process->say("{\"ready\": false, \"error\": \"coremltools not installed: No module named 'coremltools'\"}\n");
        QTRY_VERIFY(answer->done);
        QCOMPARE(answer->value, std::optional<QString>("coremltools not installed: No module named 'coremltools'"));
    }

    // The real script over the hub's fake model, its runtime packages stood
    // in for: the answer piece by piece, cut at the token limit, nothing but
    // the done line for a limit of none.
    void theScriptAnswersPieceByPiece_data()
    {
        QTest::addColumn<int>("maxTokens");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("whole answer, the end of turn not shown")
            << 512 << QStringList{"Hello", " from", " this", " computer."};
        QTest::newRow("cut at the limit") << 2 << QStringList{"Hello", " from"};
        QTest::newRow("no tokens") << 0 << QStringList();
    }
    void theScriptAnswersPieceByPiece()
    {
        QFETCH(int, maxTokens);
        QFETCH(QStringList, pieces);
        if (!QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable())
            QSKIP("Debian's python3 runs the script");
        QTemporaryDir dir;
        QtScheduler scheduler;
        LocalLLMService::Sources s;
        s.root = dir.filePath("llm");
        s.scheduler = &scheduler;
        s.processes = [] { return std::make_unique<QtDaemonProcess>(); };
        LocalLLMService llm(s);
        for (const auto &entry : ModelHubStandIn::fakeModel())
            writeFile(QDir(llm.modelFolder()).filePath(entry.path), entry.bytes);
        writeFile(QDir(llm.modelFolder()).filePath(".download_complete"), "");
        QVERIFY(QDir().mkpath(QFileInfo(llm.pythonPath()).absolutePath()));
        QVERIFY(QFile::link(QStringLiteral("/usr/bin/python3"), llm.pythonPath()));
        ScopedEnv stubs("PYTHONPATH", qgetenv("VANTORIX_SOURCE_DIR") + "/tests/Vantorix/localmodels/runtime_stubs");
        QStringList got;
        auto answer = runTask(llm.generate("Who are you?", {{"system", "Be brief."}, {"assistant", "Hi."}}, maxTokens,
                                           [&got](const QString &piece) { got << piece; }));
        QTRY_VERIFY_WITH_TIMEOUT(answer->done, 30000);
        QCOMPARE(answer->value, std::optional<QString>());
        QCOMPARE(got, pieces);
    }

    void lastLines_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("six lines, blanks dropped") << "a\n\nb\nc\nd\n\ne\nf\n"
                                                   << "c\nd\ne\nf";
        QTest::newRow("two") << "x\ny"
                             << "x\ny";
    }
    void lastLines()
    {
        QFETCH(QString, output);
        QFETCH(QString, expected);
        QCOMPARE(LocalLLMService::lastLines(output), expected);
    }

    void theSystemPythonStopsAtTheRuntimeCheck()
    {
        if (!QFileInfo(kPython311).isExecutable())
            QSKIP("python3.11 is not installed");
        InstallRig rig;
        rig.llm->startInstall();
        rig.llm->startInstall(); // a second press while it runs does nothing
        QVERIFY(rig.finish());
        QCOMPARE(rig.runningTexts(),
                 QStringList({"Starting…", "Locating Python 3.11…", "Creating Python environment…", "Upgrading pip…",
                              "Installing the CoreML runtime — this can take a few minutes…"}));
        const Phase end = rig.llm->install();
        QCOMPARE(end.kind, Phase::Kind::Failed);
        QVERIFY2(end.text.startsWith("pip install failed.\n"), qPrintable(end.text));
        QVERIFY2(end.text.contains("No module named 'coremltools'"), qPrintable(end.text));
        QVERIFY(end.text.count(u'\n') <= 4);
        QVERIFY(QFileInfo(rig.llm->pythonPath()).isExecutable());
        QVERIFY(!rig.llm->isAvailable());
        QVERIFY(rig.hub->requests().isEmpty());

        // A retry finds the environment in place and goes straight on.
        rig.phases.clear();
        rig.llm->startInstall();
        QVERIFY(rig.finish());
        QVERIFY(!rig.runningTexts().contains("Creating Python environment…"));
        QCOMPARE(rig.llm->install().kind, Phase::Kind::Failed);
    }

    void installsFromTheHubResumingACutFile()
    {
        if (!QFileInfo(kPython311).isExecutable())
            QSKIP("python3.11 is not installed");
        StubModules stubs;
        InstallRig rig;
        const QString weights = QStringLiteral("model.mlpackage/Data/weights/weight.bin");
        rig.hub->failFile(kRepo, weights, ModelHubStandIn::Failure::Cut, 1, 10000);
        rig.llm->startInstall();
        QVERIFY(rig.finish());
        QVERIFY2(rig.llm->install().kind == Phase::Kind::Done,
                 qPrintable(rig.runningTexts().join(" | ") + " => " + rig.llm->install().text));
        QVERIFY(rig.llm->isAvailable());
        QVERIFY(rig.runningTexts().contains("Downloading weight.bin — 0 / 0 MB"));

        // The cut file continued from the bytes on disk, and landed whole.
        QStringList ranges;
        for (const auto &r : rig.hub->requests()) {
            if (r.path.endsWith(weights))
                ranges << QString::fromLatin1(r.range);
        }
        QCOMPARE(ranges.size(), 2);
        QCOMPARE(ranges.first(), QString());
        QVERIFY2(ranges.last().startsWith("bytes=") && ranges.last() != "bytes=0-", qPrintable(ranges.last()));
        QFile landed(QDir(rig.llm->modelFolder()).filePath(weights));
        QVERIFY(landed.open(QIODevice::ReadOnly));
        QCOMPARE(landed.readAll(), ModelHubStandIn::fakeModel().at(1).bytes);
        QVERIFY(!QFileInfo::exists(QDir(rig.llm->modelFolder()).filePath("README.md")));
        QVERIFY(QFileInfo::exists(rig.llm->root() + "/llm_server.py"));

        // Installed: a second run downloads nothing.
        const qsizetype asked = rig.hub->requests().size();
        rig.llm->startInstall();
        QVERIFY(rig.finish());
        QCOMPARE(rig.llm->install().kind, Phase::Kind::Done);
        QCOMPARE(rig.hub->requests().size(), asked);
    }

    void downloadFailures_data()
    {
        QTest::addColumn<QString>("badPath"); // listed and served
        QTest::addColumn<bool>("notFound"); // the tokenizer answers 404
        QTest::addColumn<bool>("emptyRepo");
        QTest::addColumn<bool>("tooLarge"); // a listed file larger than the disk
        QTest::addColumn<QString>("extra"); // "larger than listed", "no sha256": model.mlpackage/Data/extra.bin
        QTest::addColumn<QString>("failure");
        const QString retry = QStringLiteral("Couldn't download the model. Check your connection and retry.");
        QTest::newRow("a path leaving the folder")
            << "hf_model/../../escaped.txt" << false << false << false << QString() << retry;
        QTest::newRow("an absolute path") << "hf_model//tmp/x" << false << false << false << QString() << retry;
        QTest::newRow("a file the hub does not have") << "" << true << false << false << QString() << retry;
        QTest::newRow("no model files") << "" << false << true << false << QString() << retry;
        QTest::newRow("no room on the disk")
            << "" << false << false << true << QString()
            << "Couldn't download the model: there is not enough free space on the disk.";
        QTest::newRow("a file larger than listed") << "" << false << false << false << "larger than listed" << retry;
        QTest::newRow("a file without its sha256") << "" << false << false << false << "no sha256" << retry;
    }
    void downloadFailures()
    {
        if (!QFileInfo(kPython311).isExecutable())
            QSKIP("python3.11 is not installed");
        QFETCH(QString, badPath);
        QFETCH(bool, notFound);
        QFETCH(bool, emptyRepo);
        QFETCH(bool, tooLarge);
        QFETCH(QString, extra);
        QFETCH(QString, failure);
        StubModules stubs;
        InstallRig rig(emptyRepo ? QStringLiteral("someone/empty") : kRepo);
        if (emptyRepo)
            rig.hub->addFile("someone/empty", {"README.md", "nothing here", {}, true});
        if (!badPath.isEmpty())
            rig.hub->addFile(kRepo, {badPath, "escaped", {}, true});
        if (notFound)
            rig.hub->failFile(kRepo, "hf_model/tokenizer.json", ModelHubStandIn::Failure::NotFound, 1000);
        if (tooLarge)
            rig.hub->addFile(kRepo, {"model.mlpackage/Data/huge.bin", "x", qint64(1) << 60, false});
        const QString extraPath = QStringLiteral("model.mlpackage/Data/extra.bin");
        if (extra == QLatin1String("larger than listed")) // 4 MB served for 1,000 bytes listed
            rig.hub->addFile(kRepo, {extraPath, QByteArray(4 * 1024 * 1024, 'x'), qint64(1000), true});
        if (extra == QLatin1String("no sha256"))
            rig.hub->addFile(kRepo, {extraPath, "anything at all", {}, false, false});
        rig.llm->startInstall();
        QVERIFY(rig.finish());
        QCOMPARE(rig.llm->install().text, failure);
        QCOMPARE(rig.llm->install().kind, Phase::Kind::Failed);
        QVERIFY(!rig.llm->isAvailable());
        QVERIFY(!QFileInfo::exists(rig.dir.filePath("data/escaped.txt")));
        QVERIFY(!QFileInfo::exists(rig.dir.filePath("escaped.txt")));
        if (!extra.isEmpty()) {
            // Nothing of it stays on the disk; a file without its sha256 is never asked for.
            QVERIFY(!QFileInfo::exists(QDir(rig.llm->modelFolder()).filePath(extraPath)));
            int asked = 0;
            for (const auto &r : rig.hub->requests())
                asked += r.path.endsWith(extraPath);
            QCOMPARE(asked, extra == QLatin1String("no sha256") ? 0 : 1);
        }
        if (notFound) {
            // Refused once, not tried again and again.
            int asked = 0;
            for (const auto &r : rig.hub->requests())
                asked += r.path.endsWith("hf_model/tokenizer.json");
            QCOMPARE(asked, 1);
        }
    }

    void cancelEndsAStalledDownload()
    {
        if (!QFileInfo(kPython311).isExecutable())
            QSKIP("python3.11 is not installed");
        StubModules stubs;
        InstallRig rig;
        rig.hub->failFile(kRepo, "model.mlpackage/Data/weights/weight.bin", ModelHubStandIn::Failure::Stall, 1, 4096);
        rig.llm->startInstall();
        QTRY_VERIFY_WITH_TIMEOUT(rig.runningTexts().contains("Downloading weight.bin — 0 / 0 MB"), 30000);
        rig.llm->cancelInstall();
        QVERIFY(rig.finish(10000));
        QCOMPARE(rig.llm->install(), Phase::failed(LocalLLMService::kCancelled));
        QVERIFY(!rig.llm->isAvailable());
    }
};

// The chat model's daemon over a fake process: pieces in order, the closing
// lines, and a process that dies mid-answer.
class LLMDaemonTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QString>("error"); // empty: complete
        QTest::newRow("pieces then done") << QByteArray("{\"id\":1,\"token\":\"Hel\"}\n{\"id\":1,\"token\":\"lo \"}\n"
                                                        "{\"id\":1,\"done\":false}\n{\"id\":9,\"token\":\"x\"}\n"
                                                        "not json\n{\"id\":1,\"done\":true}\n")
                                          << QStringList{"Hel", "lo "} << "";
        QTest::newRow("an immediate end") << QByteArray("{\"id\":1,\"done\":true}\n") << QStringList{} << "";
        QTest::newRow("the script's error")
            << QByteArray("{\"id\":1,\"token\":\"a\"}\n{\"id\":1,\"error\":\"boom\"}\n") << QStringList{"a"} << "boom";
    }
    void answers()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QStringList, pieces);
        QFETCH(QString, error);
        ManualClock clock;
        QPointer<FakeDaemonProcess> process;
        LLMDaemon daemon("/bin/sh", "/data/llm/llm_server.py", "/data/llm/gemma-4-e2b", clock, [&process] {
            auto p = std::make_unique<FakeDaemonProcess>();
            process = p.get();
            return p;
        });
        auto started = runTask(daemon.start());
        QVERIFY(process);
        QCOMPARE(process->launched->arguments, QStringList({"/data/llm/llm_server.py", "/data/llm/gemma-4-e2b"}));
        QCOMPARE(process->launched->environment.value("TOKENIZERS_PARALLELISM"), QString("false"));
        process->say("{\"ready\":true}\n");
        QTRY_VERIFY(started->done && started->value);

        QStringList got;
        auto answer = runTask(
            daemon.generate("hi", {{"assistant", "earlier"}}, 512, [&](const QString &p) { got << p; }));
        const QJsonObject request = process->requests().value(0);
        QCOMPARE(request.value("prompt").toString(), QString("hi"));
        QCOMPARE(request.value("max_tokens").toInt(), 512);
        QCOMPARE(request.value("history").toArray().at(0).toObject().value("role").toString(), QString("assistant"));
        // Split anywhere: the frame joins the pieces into lines.
        process->say(lines.left(7));
        process->say(lines.mid(7));
        QTRY_VERIFY(answer->done);
        QCOMPARE(got, pieces);
        QCOMPARE(answer->value, error.isEmpty() ? std::nullopt : std::optional<QString>(error));
    }

    void aDeadProcessEndsTheAnswer()
    {
        ManualClock clock;
        QPointer<FakeDaemonProcess> process;
        LLMDaemon daemon("/bin/sh", "/s.py", "/m", clock, [&process] {
            auto p = std::make_unique<FakeDaemonProcess>();
            process = p.get();
            return p;
        });
        auto started = runTask(daemon.start());
        process->say("{\"ready\":true}\n");
        QTRY_VERIFY(started->done);
        QStringList got;
        auto answer = runTask(daemon.generate("hi", {}, 512, [&](const QString &p) { got << p; }));
        process->say("{\"id\":1,\"token\":\"par\"}\n");
        process->die();
        QTRY_VERIFY(answer->done);
        QCOMPARE(got, QStringList{"par"});
        QCOMPARE(answer->value, std::optional<QString>("Local model is not running."));
    }
};

VANTORIX_TEST(LocalLLMServiceTest)
VANTORIX_TEST(LLMDaemonTest)
#include "tst_LocalLLMService.moc"

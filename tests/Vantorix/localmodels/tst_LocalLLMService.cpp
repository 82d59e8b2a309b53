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
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using devservice::ModelHubStandIn;
using Phase = LocalLLMService::InstallPhase;

namespace {
const QString kPython311 = QStringLiteral("/usr/bin/python3.11");
const QString kRepo = QString::fromLatin1(ModelHubStandIn::kChatRepository);
const QString kSystemPython = QStringLiteral("/usr/bin/python3");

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
        s.processes = [] { return std::make_unique<QtDaemonProcess>(); };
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

// A torch that cannot be imported, first on the children's import path: the
// runtime as a machine without python3-torch has it.
struct MissingTorch {
    QTemporaryDir dir;
    std::unique_ptr<ScopedEnv> path;
    MissingTorch()
    {
        writeFile(dir.filePath("torch.py"), "raise ModuleNotFoundError(\"No module named 'torch'\")\n");
        path = std::make_unique<ScopedEnv>("PYTHONPATH", dir.path().toUtf8());
    }
};

// Importing torch takes minutes on a loaded machine: ask once per run.
bool hasTorch()
{
    static const bool has = QProcess::execute(kSystemPython,
                                              {QStringLiteral("-c"), QStringLiteral("import torch, sentencepiece")})
        == 0;
    return has;
}

// The hub's tiny chat model in `folder`, marked complete.
void putTinyModel(const QString &folder)
{
    const QList<ModelHubStandIn::Entry> files = ModelHubStandIn::tinyModel(QStringLiteral("chat"));
    QVERIFY2(!files.isEmpty(), qPrintable([] {
        QString error;
        ModelHubStandIn::tinyModelsFolder(&error);
        return error;
    }()));
    for (const auto &entry : files)
        writeFile(QDir(folder).filePath(entry.path), entry.bytes);
    writeFile(QDir(folder).filePath(".download_complete"), "ok");
}

QStringList pythonLink(const QString &venvPython)
{
    QDir().mkpath(QFileInfo(venvPython).absolutePath());
    return QFile::link(kSystemPython, venvPython) ? QStringList{venvPython} : QStringList{};
}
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
        writeFile(model + "/config.json", "{}");
        writeFile(model + "/tokenizer.model", "x");
        writeFile(model + "/.download_complete", "ok");
        QVERIFY(!rig.llm->isAvailable()); // no interpreter yet
        writeFile(rig.llm->pythonPath(), "#!/bin/sh\n");
        QVERIFY(!rig.llm->isAvailable()); // not executable
        QFile::setPermissions(rig.llm->pythonPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(rig.llm->isAvailable());
        QFile::remove(model + "/tokenizer.model");
        QVERIFY(!rig.llm->isAvailable());
        writeFile(model + "/tokenizer.model", "x");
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
        writeFile(llm.modelFolder() + "/config.json", "{}");
        writeFile(llm.modelFolder() + "/tokenizer.model", "x");
        writeFile(llm.modelFolder() + "/.download_complete", "ok");
        QVERIFY(QDir().mkpath(QFileInfo(llm.pythonPath()).absolutePath()));
        QVERIFY(QFile::copy("/bin/true", llm.pythonPath()));
        QVERIFY(llm.isAvailable());
        auto answer = runTask(llm.generate("hello", {}, 512, {}));
        QTRY_VERIFY(process);
        QCOMPARE(process->launched->arguments, QStringList({llm.root() + "/llm_server.py", llm.modelFolder()}));
        QVERIFY(QFileInfo::exists(llm.root() + "/llm_server.py"));
        process->say("{\"ready\": false, \"error\": \"couldn't load model: the weights lack model.norm.weight\"}\n");
        QTRY_VERIFY(answer->done);
        QCOMPARE(answer->value, std::optional<QString>("couldn't load model: the weights lack model.norm.weight"));
    }

    // The real script on torch over the hub's tiny model: the answer piece by
    // piece, never more pieces than the limit, nothing but the done line for a
    // limit of none, and the same answer to the same question (greedy).
    void theScriptAnswersPieceByPiece_data()
    {
        QTest::addColumn<int>("maxTokens");
        QTest::newRow("a few tokens") << 6;
        QTest::newRow("one token") << 1;
        QTest::newRow("no tokens") << 0;
    }
    void theScriptAnswersPieceByPiece()
    {
        QFETCH(int, maxTokens);
        if (!hasTorch())
            QSKIP("Debian's python3 with python3-torch and python3-sentencepiece runs the script");
        QTemporaryDir dir;
        QtScheduler scheduler;
        LocalLLMService::Sources s;
        s.root = dir.filePath("llm");
        s.scheduler = &scheduler;
        s.processes = [] { return std::make_unique<QtDaemonProcess>(); };
        LocalLLMService llm(s);
        putTinyModel(llm.modelFolder());
        QVERIFY(!pythonLink(llm.pythonPath()).isEmpty());
        QList<QStringList> answers;
        for (int round = 0; round < 2; ++round) {
            QStringList got;
            auto answer = runTask(llm.generate("Who are you?", {{"system", "Be brief."}, {"assistant", "Hi."}},
                                               maxTokens, [&got](const QString &piece) { got << piece; }));
            QTRY_VERIFY_WITH_TIMEOUT(answer->done, 60000);
            QCOMPARE(answer->value, std::optional<QString>());
            QVERIFY2(got.size() <= maxTokens, qPrintable(got.join('|')));
            QVERIFY(!got.contains(QString()));
            if (maxTokens > 0)
                QVERIFY(!got.isEmpty());
            answers << got;
        }
        QCOMPARE(answers.at(1), answers.at(0));
    }

    // What the script says when it cannot start, as the chat shows it.
    void theScriptSaysWhyItCannotStart_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("answerStart");
        QTest::newRow("no torch") << "torch"
                                  << "The torch runtime is missing (No module named 'torch'). Install it with: "
                                     "sudo apt install python3-torch python3-sentencepiece";
        QTest::newRow("a weight file whose header runs past its end")
            << "header"
            << "couldn't load model: model.safetensors has a broken header";
        QTest::newRow("a tensor outside the file") << "tensor"
                                                   << "couldn't load model: model.safetensors: tensor ";
        QTest::newRow("no tokenizer") << "tokenizer"
                                      << "couldn't load tokenizer: ";
    }
    void theScriptSaysWhyItCannotStart()
    {
        QFETCH(QString, fault);
        QFETCH(QString, answerStart);
        if (!hasTorch())
            QSKIP("Debian's python3 with python3-torch and python3-sentencepiece runs the script");
        QTemporaryDir dir;
        QtScheduler scheduler;
        LocalLLMService::Sources s;
        s.root = dir.filePath("llm");
        s.scheduler = &scheduler;
        s.processes = [] { return std::make_unique<QtDaemonProcess>(); };
        LocalLLMService llm(s);
        putTinyModel(llm.modelFolder());
        QVERIFY(!pythonLink(llm.pythonPath()).isEmpty());
        std::unique_ptr<MissingTorch> missing;
        const QString weights = QDir(llm.modelFolder()).filePath("model.safetensors");
        QFile file(weights);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        if (fault == "torch") {
            missing = std::make_unique<MissingTorch>();
        } else if (fault == "header") {
            const quint64 huge = quint64(bytes.size());
            bytes.replace(0, 8, QByteArray(reinterpret_cast<const char *>(&huge), 8));
        } else if (fault == "tensor") {
            bytes.truncate(bytes.size() - 64);
        } else {
            QVERIFY(QFile::remove(QDir(llm.modelFolder()).filePath("tokenizer.model")));
            writeFile(QDir(llm.modelFolder()).filePath("tokenizer.model"), "not a tokenizer");
        }
        QVERIFY(file.resize(0));
        file.write(bytes);
        file.close();
        auto answer = runTask(llm.generate("hello", {}, 8, {}));
        QTRY_VERIFY_WITH_TIMEOUT(answer->done, 60000);
        QVERIFY(answer->value);
        QVERIFY2(answer->value->startsWith(answerStart), qPrintable(*answer->value));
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

    // Without torch the run stops at its check with the apt line, having
    // asked the hub for nothing; a retry finds the environment in place.
    void withoutTheRuntimeTheCardGivesTheAptLine()
    {
        if (!QFileInfo(kPython311).isExecutable())
            QSKIP("python3.11 is not installed");
        MissingTorch missing;
        InstallRig rig;
        rig.llm->startInstall();
        rig.llm->startInstall(); // a second press while it runs does nothing
        QVERIFY(rig.finish());
        QCOMPARE(rig.runningTexts(),
                 QStringList({"Starting…", "Checking Python 3.11", "Creating the Python environment",
                              "Checking the torch runtime"}));
        QCOMPARE(rig.llm->install(), Phase::failed(LocalLLMService::kRuntimeMissing));
        QCOMPARE(LocalLLMService::kRuntimeMissing,
                 QString("The torch runtime is missing; install it with: sudo apt install python3-torch "
                         "python3-sentencepiece"));
        QVERIFY(QFileInfo(rig.llm->pythonPath()).isExecutable());
        QVERIFY(!rig.llm->isAvailable());
        QVERIFY(rig.hub->requests().isEmpty());

        rig.phases.clear();
        rig.llm->startInstall();
        QVERIFY(rig.finish());
        QVERIFY(!rig.runningTexts().contains("Creating the Python environment"));
        QCOMPARE(rig.llm->install(), Phase::failed(LocalLLMService::kRuntimeMissing));
    }

    void installsFromTheHubResumingACutFile()
    {
        if (!QFileInfo(kPython311).isExecutable())
            QSKIP("python3.11 is not installed");
        if (!hasTorch())
            QSKIP("python3-torch and python3-sentencepiece are not installed");
        InstallRig rig;
        const QString weights = QStringLiteral("model.safetensors");
        rig.hub->failFile(kRepo, weights, ModelHubStandIn::Failure::Cut, 1, 10000);
        rig.llm->startInstall();
        QVERIFY(rig.finish(120000));
        QVERIFY2(rig.llm->install().kind == Phase::Kind::Done,
                 qPrintable(rig.runningTexts().join(" | ") + " => " + rig.llm->install().text));
        QVERIFY(rig.llm->isAvailable());
        // Every step names what it runs, the files counted, the model's first start last.
        const QStringList texts = rig.runningTexts();
        QCOMPARE(texts.mid(0, 4),
                 QStringList({"Starting…", "Checking Python 3.11", "Creating the Python environment",
                              "Checking the torch runtime"}));
        const QList<ModelHubStandIn::Entry> files = ModelHubStandIn::tinyModel("chat");
        QVERIFY(texts.contains(QString("Downloading model.safetensors (%1 of %2)")
                                   .arg(1
                                        + std::find_if(files.cbegin(), files.cend(),
                                                       [](const auto &e) { return e.path == "model.safetensors"; })
                                        - files.cbegin())
                                   .arg(files.size())));
        QCOMPARE(texts.constLast(), QString("Verifying the model"));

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
        for (const auto &entry : files) {
            if (entry.path == weights)
                QCOMPARE(landed.readAll(), entry.bytes);
        }
        QVERIFY(QFileInfo::exists(rig.llm->root() + "/llm_server.py"));

        // The daemon the check started answers, piece by piece.
        QStringList pieces;
        auto answer = runTask(rig.llm->generate("Hello?", {}, 4, [&pieces](const QString &p) { pieces << p; }));
        QTRY_VERIFY_WITH_TIMEOUT(answer->done, 30000);
        QCOMPARE(answer->value, std::optional<QString>());
        QVERIFY(!pieces.isEmpty() && pieces.size() <= 4);

        // Installed: a second run downloads nothing.
        const qsizetype asked = rig.hub->requests().size();
        rig.llm->startInstall();
        QVERIFY(rig.finish(120000));
        QCOMPARE(rig.llm->install().kind, Phase::Kind::Done);
        QCOMPARE(rig.hub->requests().size(), asked);
    }

    void downloadFailures_data()
    {
        QTest::addColumn<QString>("badPath"); // listed and served
        QTest::addColumn<bool>("notFound"); // the tokenizer answers 404
        QTest::addColumn<bool>("emptyRepo");
        QTest::addColumn<bool>("tooLarge"); // a listed file larger than the disk
        QTest::addColumn<QString>("extra"); // "larger than listed", "no sha256": extra.safetensors
        QTest::addColumn<QString>("failure");
        const QString retry = QStringLiteral("Couldn't download the model. Check your connection and retry.");
        QTest::newRow("a path leaving the folder")
            << "../../escaped.safetensors" << false << false << false << QString() << retry;
        QTest::newRow("an absolute path")
            << "shard//tmp/x.safetensors" << false << false << false << QString() << retry;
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
        if (!hasTorch())
            QSKIP("python3-torch and python3-sentencepiece are not installed");
        QFETCH(QString, badPath);
        QFETCH(bool, notFound);
        QFETCH(bool, emptyRepo);
        QFETCH(bool, tooLarge);
        QFETCH(QString, extra);
        QFETCH(QString, failure);
        InstallRig rig(emptyRepo ? QStringLiteral("someone/empty") : kRepo);
        if (emptyRepo)
            rig.hub->addFile("someone/empty", {"README.md", "nothing here", {}, true});
        if (!badPath.isEmpty())
            rig.hub->addFile(kRepo, {badPath, "escaped", {}, true});
        if (notFound)
            rig.hub->failFile(kRepo, "tokenizer.model", ModelHubStandIn::Failure::NotFound, 1000);
        if (tooLarge)
            rig.hub->addFile(kRepo, {"huge.safetensors", "x", qint64(1) << 60, false});
        const QString extraPath = QStringLiteral("extra.safetensors");
        if (extra == QLatin1String("larger than listed")) // 4 MB served for 1,000 bytes listed
            rig.hub->addFile(kRepo, {extraPath, QByteArray(4 * 1024 * 1024, 'x'), qint64(1000), true});
        if (extra == QLatin1String("no sha256"))
            rig.hub->addFile(kRepo, {extraPath, "anything at all", {}, false, false});
        rig.llm->startInstall();
        QVERIFY(rig.finish());
        QCOMPARE(rig.llm->install().text, failure);
        QCOMPARE(rig.llm->install().kind, Phase::Kind::Failed);
        QVERIFY(!rig.llm->isAvailable());
        QVERIFY(!QFileInfo::exists(rig.dir.filePath("data/escaped.safetensors")));
        QVERIFY(!QFileInfo::exists(rig.dir.filePath("escaped.safetensors")));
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
                asked += r.path.endsWith("/tokenizer.model");
            QCOMPARE(asked, 1);
        }
    }

    void cancelEndsAStalledDownload()
    {
        if (!hasTorch())
            QSKIP("python3-torch and python3-sentencepiece are not installed");
        InstallRig rig;
        rig.hub->failFile(kRepo, "model.safetensors", ModelHubStandIn::Failure::Stall, 1, 4096);
        rig.llm->startInstall();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.runningTexts()
                                      .filter(QRegularExpression("^Downloading model.safetensors \\(\\d of \\d\\)$"))
                                      .isEmpty(),
                                 30000);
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

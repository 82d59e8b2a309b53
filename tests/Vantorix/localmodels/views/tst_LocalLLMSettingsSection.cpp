#include "support/TestRunner.h"

#include "devservice/DevService.h"
#include "devservice/modelhub/ModelHubStandIn.h"
#include "localmodels/LocalLLMService.h"
#include "localmodels/QtDaemonProcess.h"
#include "localmodels/views/LocalLLMSettingsSection.h"

#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using Phase = LocalLLMService::InstallPhase;
using State = LocalLLMCardState;
Q_DECLARE_METATYPE(LocalLLMService::InstallPhase)

namespace {
void put(const QString &path, QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    f.setPermissions(permissions);
}

// A complete model folder under `root`.
void installModel(const QString &root)
{
    put(root + "/venv/bin/python3", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    put(root + "/gemma-4-e2b/config.json");
    put(root + "/gemma-4-e2b/tokenizer.model");
    put(root + "/gemma-4-e2b/.download_complete");
}
} // namespace

class LocalLLMSettingsSectionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stateOfPhase_data()
    {
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("tone");
        QTest::addColumn<int>("control");
        QTest::addColumn<QString>("button");
        const int chip = int(State::Icon::Chip), done = int(State::Icon::Installed);
        const int secondary = int(State::Tone::Secondary), green = int(State::Tone::Green), red = int(State::Tone::Red);
        const int progress = int(State::Control::Progress), mark = int(State::Control::InstalledMark),
                  button = int(State::Control::Button);
        QTest::newRow("running, not installed") << Phase::running("Checking the torch runtime") << false << chip
                                                << "Checking the torch runtime" << secondary << progress << "Download";
        QTest::newRow("running over an installed model")
            << Phase::running("Starting…") << true << done << "Starting…" << secondary << progress << "Download";
        QTest::newRow("failed, nothing installed") << Phase::failed(LocalLLMService::kRuntimeMissing) << false << chip
                                                   << LocalLLMService::kRuntimeMissing << red << button << "Retry";
        QTest::newRow("failed after an earlier install: mark, no retry")
            << Phase::failed(LocalLLMService::kRuntimeMissing) << true << done << LocalLLMService::kRuntimeMissing
            << red << mark << "Retry";
        QTest::newRow("idle, not installed")
            << Phase{} << false << chip << "~2.4 GB · runs on this computer" << secondary << button << "Download";
        QTest::newRow("idle with a complete model folder")
            << Phase{} << true << done << "Installed · ready in chat" << green << mark << "Download";
        QTest::newRow("done") << Phase{Phase::Kind::Done, {}} << true << done << "Installed · ready in chat" << green
                              << mark << "Download";
    }
    void stateOfPhase()
    {
        QFETCH(Phase, phase);
        QFETCH(bool, installed);
        QFETCH(int, icon);
        QFETCH(QString, status);
        QFETCH(int, tone);
        QFETCH(int, control);
        QFETCH(QString, button);
        const State s = State::of(phase, installed);
        QCOMPARE(int(s.icon), icon);
        QCOMPARE(s.status, status);
        QCOMPARE(int(s.tone), tone);
        QCOMPARE(int(s.control), control);
        QCOMPARE(s.buttonText, button);
    }

    void followsTheServiceAndTheDisk()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath("llm");
        ManualClock clock;
        LocalLLMService service({root, &clock, {}, QUrl("http://127.0.0.1:1/modelhub"), "a/b", {}, "/bin/false"});
        installModel(root);
        LocalLLMSettingsSection card(service);
        card.show();
        QCOMPARE(card.title(), QString("On-device Model"));
        QCOMPARE(card.statusText(), QString("Installed · ready in chat"));
        QVERIFY(card.showsInstalledMark());
        QVERIFY(card.button()->isHidden());
        QVERIFY(!card.tryField()->isHidden());

        // The folder removed while the card was away: shown again, it offers the download.
        card.hide();
        QVERIFY(QDir(root + "/gemma-4-e2b").removeRecursively());
        card.show();
        QCOMPARE(card.statusText(), QString("~2.4 GB · runs on this computer"));
        QVERIFY(!card.button()->isHidden());
        QCOMPARE(card.button()->text(), QString("Download"));
        QVERIFY(card.tryField()->isHidden());

        // Pressing it starts the run (no Python here: "which" is /bin/false), the
        // card follows it to the failure and offers a retry.
        QTest::mouseClick(card.button(), Qt::LeftButton);
        QVERIFY(service.install().isRunning());
        QVERIFY(card.showsProgress());
        QVERIFY(!card.cancelButton()->isHidden());
        QTRY_COMPARE(service.install().kind, Phase::Kind::Failed);
        QCOMPARE(card.statusText(),
                 QString("Python 3.11 was not found; install it with: sudo apt install python3.11 python3.11-venv"));
        QCOMPARE(card.button()->text(), QString("Retry"));
        QVERIFY(card.button()->isEnabled());
        QVERIFY(!card.showsProgress());
    }

    // A failure of several lines on a narrow card: every line is laid out
    // in full below the title, none cut.
    void aLongFailureIsNotClipped()
    {
        QTemporaryDir dir;
        ManualClock clock;
        LocalLLMService service(
            {dir.filePath("llm"), &clock, {}, QUrl("http://127.0.0.1:1/modelhub"), "a/b", {}, "/bin/false"});
        LocalLLMSettingsSection card(service);
        card.resize(360, 400);
        card.show();
        QTest::mouseClick(card.button(), Qt::LeftButton);
        QTRY_COMPARE(service.install().kind, Phase::Kind::Failed);
        card.adjustSize();
        QCoreApplication::processEvents();
        auto *status = card.findChild<QLabel *>("local-llm-status");
        QVERIFY(status);
        QVERIFY(status->fontMetrics().horizontalAdvance(status->text()) > status->width()); // it wraps
        QVERIFY2(status->height() >= status->heightForWidth(status->width()),
                 qPrintable(QString("%1 < %2").arg(status->height()).arg(status->heightForWidth(status->width()))));
        const QList<QLabel *> labels = card.findChildren<QLabel *>();
        const auto title = std::find_if(labels.cbegin(), labels.cend(),
                                        [](QLabel *l) { return l->text() == QLatin1String("Gemma 4 E2B (local)"); });
        QVERIFY(title != labels.cend());
        QVERIFY((*title)->geometry().bottom() < status->geometry().top());
    }

    // The card from its button to an answer, against the model hub stand-in:
    // download, verify, the daemon ready, the answer streamed into the card's
    // field; with the torch runtime missing the card gives the apt line.
    void theCardInstallsFromTheHubAndAnswers_data()
    {
        QTest::addColumn<bool>("torchMissing");
        QTest::newRow("torch installed") << false;
        QTest::newRow("torch missing") << true;
    }
    void theCardInstallsFromTheHubAndAnswers()
    {
        QFETCH(bool, torchMissing);
        const QString python311 = QStringLiteral("/usr/bin/python3.11");
        if (!QFileInfo(python311).isExecutable())
            QSKIP("python3.11 is not installed");
        if (!torchMissing && QProcess::execute("/usr/bin/python3", {"-c", "import torch, sentencepiece"}) != 0)
            QSKIP("python3-torch and python3-sentencepiece are not installed");
        // A torch that cannot be imported, first on the children's import path.
        QTemporaryDir shadow;
        const QByteArray oldPath = qgetenv("PYTHONPATH");
        const bool hadPath = qEnvironmentVariableIsSet("PYTHONPATH");
        if (torchMissing) {
            QFile torch(shadow.filePath("torch.py"));
            QVERIFY(torch.open(QIODevice::WriteOnly));
            torch.write("raise ModuleNotFoundError(\"No module named 'torch'\")\n");
            torch.close();
            qputenv("PYTHONPATH", shadow.path().toUtf8());
        }
        const auto restorePath = qScopeGuard([&] {
            if (hadPath)
                qputenv("PYTHONPATH", oldPath);
            else
                qunsetenv("PYTHONPATH");
        });
        devservice::DevService hubService;
        devservice::ModelHubStandIn *hub = devservice::ModelHubStandIn::install(hubService);
        QString error;
        QVERIFY2(hubService.start(&error), qPrintable(error));
        QTemporaryDir dir;
        QtScheduler scheduler;
        LocalLLMService::Sources s;
        s.root = dir.filePath("llm");
        s.scheduler = &scheduler;
        s.processes = [] { return std::make_unique<QtDaemonProcess>(); };
        s.hub = hub->baseUrl();
        s.repository = QString::fromLatin1(devservice::ModelHubStandIn::kChatRepository);
        s.pythonCandidates = {python311};
        LocalLLMService service(s);
        LocalLLMSettingsSection card(service);
        card.show();
        QVERIFY(card.tryField()->isHidden());
        QTest::mouseClick(card.button(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!service.install().isRunning(), 180000);
        auto *status = card.findChild<QLabel *>("local-llm-status");
        QVERIFY(status);
        if (torchMissing) {
            QCOMPARE(status->text(), LocalLLMService::kRuntimeMissing);
            QVERIFY(status->text().contains("sudo apt install python3-torch python3-sentencepiece"));
            QVERIFY(card.tryField()->isHidden());
            QVERIFY(hub->requests().isEmpty()); // nothing downloaded for a runtime that is not there
            return;
        }
        QVERIFY2(service.install().kind == Phase::Kind::Done, qPrintable(service.install().text));
        QVERIFY(!hub->requests().isEmpty());
        QVERIFY(service.isAvailable());
        QVERIFY(!card.tryField()->isHidden());
        QTest::keyClicks(card.tryField(), "Who are you?");
        QTest::keyClick(card.tryField(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(card.tryField()->isEnabled(), 60000);
        QVERIFY(!card.answerText().isEmpty() && card.answerText() != QString("…"));
        QVERIFY2(!card.answerText().startsWith("Couldn't") && !card.answerText().startsWith("The "),
                 qPrintable(card.answerText()));
    }

    // The field under the installed model: the question is answered in the
    // card by the model on torch, piece by piece.
    void theInstalledModelAnswersInTheCard()
    {
        if (QProcess::execute("/usr/bin/python3", {"-c", "import torch, sentencepiece"}) != 0)
            QSKIP("python3-torch and python3-sentencepiece are not installed");
        const QList<devservice::ModelHubStandIn::Entry> files = devservice::ModelHubStandIn::tinyModel("chat");
        QVERIFY(!files.isEmpty());
        QTemporaryDir dir;
        QtScheduler scheduler;
        const QString root = dir.filePath("llm");
        LocalLLMService service({root,
                                 &scheduler,
                                 [] { return std::make_unique<QtDaemonProcess>(); },
                                 QUrl("http://127.0.0.1:1/modelhub"),
                                 "a/b",
                                 {},
                                 "/bin/false"});
        for (const auto &entry : files) {
            put(root + "/gemma-4-e2b/" + entry.path);
            QFile f(root + "/gemma-4-e2b/" + entry.path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(entry.bytes);
        }
        put(root + "/gemma-4-e2b/.download_complete");
        QDir().mkpath(root + "/venv/bin");
        QVERIFY(QFile::link("/usr/bin/python3", root + "/venv/bin/python3"));
        LocalLLMSettingsSection card(service);
        card.show();
        QVERIFY(!card.tryField()->isHidden());
        QCOMPARE(card.answerText(), QString());
        QTest::keyClicks(card.tryField(), "Who are you?");
        QTest::keyClick(card.tryField(), Qt::Key_Return);
        QVERIFY(!card.tryField()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(card.tryField()->isEnabled(), 180000); // a torch answer on a loaded machine
        QVERIFY(!card.answerText().isEmpty());
        QVERIFY(card.answerText() != QString("…"));
        QVERIFY2(!card.answerText().startsWith("Couldn't") && !card.answerText().startsWith("The "),
                 qPrintable(card.answerText()));
    }
};

VANTORIX_TEST(LocalLLMSettingsSectionTest)
#include "tst_LocalLLMSettingsSection.moc"

#include "support/TestRunner.h"

#include "localmodels/LocalLLMService.h"
#include "localmodels/views/LocalLLMSettingsSection.h"

#include "platform/Clock.h"

#include <QDir>
#include <QFile>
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
    put(root + "/gemma-4-e2b/model.mlpackage/Manifest.json");
    put(root + "/gemma-4-e2b/hf_model/tokenizer.json");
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
        QTest::newRow("running, not installed") << Phase::running("Upgrading pip…") << false << chip << "Upgrading pip…"
                                                << secondary << progress << "Download";
        QTest::newRow("running over an installed model")
            << Phase::running("Starting…") << true << done << "Starting…" << secondary << progress << "Download";
        QTest::newRow("failed, nothing installed")
            << Phase::failed("pip install failed.\nNo module named 'coremltools'") << false << chip
            << "pip install failed.\nNo module named 'coremltools'" << red << button << "Retry";
        QTest::newRow("failed after an earlier install: mark, no retry")
            << Phase::failed("pip install failed.") << true << done << "pip install failed." << red << mark << "Retry";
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

        // The folder removed while the card was away: shown again, it offers the download.
        card.hide();
        QVERIFY(QDir(root + "/gemma-4-e2b").removeRecursively());
        card.show();
        QCOMPARE(card.statusText(), QString("~2.4 GB · runs on this computer"));
        QVERIFY(!card.button()->isHidden());
        QCOMPARE(card.button()->text(), QString("Download"));

        // Pressing it starts the run (no Python here: "which" is /bin/false), the
        // card follows it to the failure and offers a retry.
        QTest::mouseClick(card.button(), Qt::LeftButton);
        QVERIFY(service.install().isRunning());
        QVERIFY(card.showsProgress());
        QVERIFY(!card.cancelButton()->isHidden());
        QTRY_COMPARE(service.install().kind, Phase::Kind::Failed);
        QVERIFY(card.statusText().startsWith("Python 3.11 not found."));
        QCOMPARE(card.button()->text(), QString("Retry"));
        QVERIFY(card.button()->isEnabled());
        QVERIFY(!card.showsProgress());
    }
};

VANTORIX_TEST(LocalLLMSettingsSectionTest)
#include "tst_LocalLLMSettingsSection.moc"

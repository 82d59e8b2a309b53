// On-device dictation through the program's own wiring: the engine picked in
// the "Transcription" menu transcribes a spoken take on this machine, and the
// take never reaches the service unless that engine gives no text.
#include "AudioFixtures.h"

#include "support/StandInDictation.h"
#include "support/TestRunner.h"
#include "support/WordEdits.h"

#include "agent/core/AgentModeController.h"
#include "app/AgentWiring.h"
#include "app/LocalModelsWiring.h"
#include "insertion/AppSettings.h"
#include "localmodels/LocalASRService.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace testsupport;

class OnDeviceDictationAgainstStandIn : public standin::RigTest {
    Q_OBJECT

    // The local speech environment in this run's data folder, as scripts/run makes it.
    static bool localSpeechInstalled()
    {
        const QString data = QFileInfo(Paths::applicationSupport()).absolutePath();
        const QString setup = qEnvironmentVariable("VANTORIX_SOURCE_DIR") + "/scripts/setup-local-speech";
        return QProcess::execute(setup, {data}) == 0;
    }

private Q_SLOTS:
    void spokenTake_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("environment");
        QTest::addColumn<QString>("route");
        QTest::newRow("local engine: heard here, nothing sent") << "moonshine" << true << "local";
        QTest::newRow("engine without its libraries: the service over HTTP") << "whisperTurbo" << true << "http";
        QTest::newRow("no local environment: streamed as usual") << "moonshine" << false << "socket";
        QTest::newRow("server: streamed as usual") << "server" << true << "socket";
    }
    void spokenTake()
    {
        QFETCH(QString, engine);
        QFETCH(bool, environment);
        QFETCH(QString, route);
        const QString sentence = QStringLiteral("please send the report to the team by friday");
        const QString speech = fixtures::recognisableSpeechWav(rig->dir.path(), sentence);
        if (speech.isEmpty())
            QSKIP("flite and sox make the spoken take");
        if (!localSpeechInstalled())
            QSKIP("the local speech environment cannot be made here (python3-venv, python3-pocketsphinx)");
        const QString tts = QDir(Paths::applicationSupport()).filePath("tts");
        const QString aside = tts + ".aside";
        if (!environment)
            QVERIFY(QDir().rename(tts, aside));
        const auto restore = qScopeGuard([&] {
            rig->app().settings().setAgentASREngine("server");
            if (!environment)
                QDir().rename(aside, tts);
        });
        rig->app().settings().setAgentASREngine(engine);

        rig->beginTake(0, WavFileAudioInput::Pace::realTime, speech);
        QVERIFY(rig->vm().useWebSocket());
        rig->state().scriptTranscription("from the service");
        LocalASRService &recognition = rig->shell->onDeviceDictation->service();
        QSignalSpy streams(&recognition, &LocalASRService::takeStreamFinished);
        rig->shell->takeControl->handleHotkeyPress();
        QTRY_VERIFY(rig->vm().isRecording());
        const QString file = rig->vm().take().recordingURL.value_or(QString());
        QVERIFY(!file.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(rig->played.load(), 10000);
        // With the key still held, the engine has had the spoken sentence (about 2.5 s).
        const std::optional<qint64> heardBeforeRelease = recognition.streamedMs(file);
        rig->release();
        QTRY_COMPARE_WITH_TIMEOUT(rig->pasted().size(), 1, 60000);
        const QString text = rig->pasted().first();

        if (route == "local") {
            qInfo().noquote() << "recognised:" << text;
            QVERIFY2(wordEdits(wordsOf(text), wordsOf(sentence)) <= 1, qPrintable(text));
            QVERIFY(heardBeforeRelease && *heardBeforeRelease >= 2000);
            QCOMPARE(streams.size(), 1);
            QCOMPARE(streams.first().at(0).toString(), file);
            QVERIFY2(streams.first().at(1).toBool(), "the text is the stream's");
            QVERIFY(rig->socketTakes().isEmpty());
            QCOMPARE(rig->uploads(), 0);
        } else if (route == "http") {
            // The engine's daemon cannot start: the stream gave nothing, nor did the file.
            QCOMPARE(streams.size(), 1);
            QVERIFY(!streams.first().at(1).toBool());
            QCOMPARE(text, QString("from the service"));
            QVERIFY(rig->socketTakes().isEmpty());
            QCOMPARE(rig->uploads(), 1);
        } else {
            QVERIFY(!heardBeforeRelease);
            QCOMPARE(text, QString("from the service"));
            QCOMPARE(rig->socketTakes().size(), 1);
            QVERIFY(!rig->socketTakes().first().stop.isEmpty());
            QCOMPARE(rig->uploads(), 0);
        }
    }

    // Opening the voice agent starts the picked engine's daemon, so that the
    // first spoken question does not wait for its launch.
    void theAgentWarmsThePickedEngine()
    {
        if (!localSpeechInstalled())
            QSKIP("the local speech environment cannot be made here (python3-venv, python3-pocketsphinx)");
        const auto restore = qScopeGuard([&] { rig->app().settings().setAgentASREngine("server"); });
        rig->beginTake();
        rig->app().settings().setAgentASREngine("moonshine");
        LocalASRService &recognition = rig->shell->onDeviceDictation->service();
        const ASREngine &moonshine = ASREngine::named("moonshine");
        recognition.unload(moonshine);
        QVERIFY(!recognition.isLoaded(moonshine));
        AgentModeController &agent = rig->app().voiceAgent().controller();
        agent.activate(QStringLiteral("what time is it?"));
        QTRY_VERIFY_WITH_TIMEOUT(recognition.isLoaded(moonshine), 30000);
        agent.deactivate();
    }
};
VANTORIX_TEST(OnDeviceDictationAgainstStandIn)

#include "tst_OnDeviceDictationAgainstStandIn.moc"

// On-device dictation through the program's own wiring: the engine picked in
// the "Transcription" menu transcribes a spoken take on this machine, and the
// take never reaches the service unless that engine gives no text.
#include "AudioFixtures.h"

#include "support/StandInDictation.h"
#include "support/TestRunner.h"
#include "support/WordEdits.h"

#include "agent/core/AgentModeController.h"
#include "devservice/modelhub/ModelHubStandIn.h"
#include "app/AgentWiring.h"
#include "app/LocalModelsWiring.h"
#include "insertion/AppSettings.h"
#include "localmodels/LocalASRService.h"
#include "pipeline/ContentViewModel.h"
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
        QTest::newRow("local engine: heard here, nothing sent") << "appleSpeech" << true << "local";
        QTest::newRow("no local environment: streamed as usual") << "appleSpeech" << false << "socket";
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
        if (route == "local") {
            // The engine loads when it is picked; a user speaks once it has
            // (on a loaded machine that takes longer than the sentence).
            recognition.prewarmSelectedEngine();
            QTRY_VERIFY_WITH_TIMEOUT(recognition.isLoaded(recognition.selectedEngine()), 120000);
        }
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
        rig->app().settings().setAgentASREngine("appleSpeech");
        LocalASRService &recognition = rig->shell->onDeviceDictation->service();
        const ASREngine &sphinx = ASREngine::named("appleSpeech");
        recognition.unload(sphinx);
        QVERIFY(!recognition.isLoaded(sphinx));
        AgentModeController &agent = rig->app().voiceAgent().controller();
        agent.activate(QStringLiteral("what time is it?"));
        QTRY_VERIFY_WITH_TIMEOUT(recognition.isLoaded(sphinx), 30000);
        agent.deactivate();
    }

    // An engine chosen that cannot run here: the take goes to the service as
    // before, and the user is told why.
    void aChosenEngineThatCannotRunSaysSo()
    {
        const auto restore = qScopeGuard([&] { rig->app().settings().setAgentASREngine("server"); });
        rig->app().settings().setAgentASREngine("moonshine");
        rig->beginTake();
        QStringList toasts;
        connect(&rig->vm(), &ContentViewModel::toastMessageChanged, this, [&] {
            if (!rig->vm().toastMessage().isEmpty())
                toasts << rig->vm().toastMessage();
        });
        rig->state().scriptTranscription("from the service");
        QVERIFY(!rig->recordWholeFile().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(rig->pasted().size(), 1, 30000);
        QCOMPARE(rig->pasted().first(), QString("from the service"));
        QCOMPARE(rig->socketTakes().size(), 1);
        QCOMPARE(toasts.filter("isn't ready"),
                 QStringList{"Moonshine Tiny (local) isn't ready (its runtime is not packaged for Debian): dictation "
                             "goes to the service."});
    }

    // A Whisper engine chosen: its environment and the stand-in hub's tiny
    // checkpoint are made ready, a take streams through its daemon on torch
    // and its text is pasted; with the daemon killed mid-take, the take
    // still lands, through the service.
    void aWhisperTakeStreamsThroughTheDaemon()
    {
        if (QProcess::execute("/usr/bin/python3", {"-c", "import torch, sentencepiece"}) != 0)
            QSKIP("python3-torch and python3-sentencepiece are not installed");
        const QString speech = fixtures::recognisableSpeechWav(rig->dir.path(), "call me back in ten minutes");
        if (speech.isEmpty())
            QSKIP("flite and sox make the spoken take");
        if (!m_hub)
            m_hub = devservice::ModelHubStandIn::install(*rig->service);
        const auto restore = qScopeGuard([&] { rig->app().settings().setAgentASREngine("server"); });
        rig->beginTake(0, WavFileAudioInput::Pace::realTime, speech);
        LocalASRService &recognition = rig->shell->onDeviceDictation->service();
        const ASREngine &whisper = ASREngine::named("whisperTurbo");
        rig->app().settings().setAgentASREngine("whisperTurbo"); // choosing it prepares it
        QTRY_VERIFY_WITH_TIMEOUT(recognition.isPreparing(whisper), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!recognition.isPreparing(whisper), 240000);
        QVERIFY2(recognition.isReady(whisper), qPrintable(recognition.notReadyReason(whisper)));
        QVERIFY(recognition.isLoaded(whisper));

        QSignalSpy streams(&recognition, &LocalASRService::takeStreamFinished);
        rig->state().scriptTranscription("from the service");
        rig->shell->takeControl->handleHotkeyPress();
        QTRY_VERIFY(rig->vm().isRecording());
        const QString file = rig->vm().take().recordingURL.value_or(QString());
        QTRY_VERIFY_WITH_TIMEOUT(rig->played.load(), 10000);
        QVERIFY(recognition.streamedMs(file).value_or(0) >= 1000);
        rig->release();
        QTRY_COMPARE_WITH_TIMEOUT(rig->pasted().size(), 1, 120000);
        QVERIFY(!rig->pasted().first().trimmed().isEmpty());
        QVERIFY(rig->pasted().first() != QString("from the service"));
        QCOMPARE(streams.size(), 1);
        QVERIFY2(streams.first().at(1).toBool(), "the text is the stream's");
        QVERIFY(rig->socketTakes().isEmpty());
        QCOMPARE(rig->uploads(), 0);

        // The daemon dies while the next take is recorded (the rig makes the
        // program's dictation anew for it, whose daemon is started first).
        rig->beginTake(0, WavFileAudioInput::Pace::realTime, speech);
        LocalASRService &again = rig->shell->onDeviceDictation->service();
        again.prewarmSelectedEngine();
        QTRY_VERIFY_WITH_TIMEOUT(again.isLoaded(whisper), 120000);
        rig->state().scriptTranscription("from the service");
        rig->shell->takeControl->handleHotkeyPress();
        QTRY_VERIFY(rig->vm().isRecording());
        QTRY_VERIFY_WITH_TIMEOUT(rig->played.load(), 10000);
        const std::optional<qint64> pid = again.daemonProcessId(whisper);
        QVERIFY(pid);
        QCOMPARE(QProcess::execute("kill", {"-9", QString::number(*pid)}), 0);
        rig->release();
        QTRY_COMPARE_WITH_TIMEOUT(rig->pasted().size(), 1, 120000);
        QCOMPARE(rig->pasted().first(), QString("from the service"));
        QCOMPARE(rig->uploads(), 1);
    }

private:
    devservice::ModelHubStandIn *m_hub = nullptr;
};
VANTORIX_TEST(OnDeviceDictationAgainstStandIn)

#include "tst_OnDeviceDictationAgainstStandIn.moc"

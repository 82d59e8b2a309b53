// The voice agent speaking with the local voice, as the program wires it: with
// the local speech environment in place and flite chosen (the local voice
// that runs here), the agent's answer is made by the local engine, not the
// system voice, an update waits while it is spoken, and once it has been
// spoken the agent listens again. Kokoro, the default, cannot run here: its
// answer goes to the system voice.

#include "support/FeatureRig.h"
#include "support/StandInDictation.h"
#include "support/TestRunner.h"

#include "agent/core/AgentModeController.h"
#include "agent/core/AgentSettings.h"
#include "app/AgentWiring.h"
#include "app/LocalModelsWiring.h"
#include "app/TrayWiring.h"
#include "devservice/agent/AgentStandIn.h"
#include "localmodels/LocalSpeech.h"
#include "platform/Paths.h"
#include "platform/SettingsKey.h"
#include "platform/UserDefaults.h"
#include "shell/Feature.h"

#include "platform/speech/memory/MemorySpeechSynth.h"

#include <QFileInfo>
#include <QProcess>

class AgentLocalVoiceAgainstStandInTest : public standin::RigTest {
    Q_OBJECT
    MemorySpeechSynth m_voice;

    AgentModeController &agent() { return rig->app().voiceAgent().controller(); }

private Q_SLOTS:
    void initTestCase()
    {
        rig = std::make_unique<standin::Rig>();
        QVERIFY(rig->started);
        rig->app().useSystemVoice(&m_voice);
        devservice::AgentStandIn::install(*rig->service);
    }
    void cleanupTestCase() { rig.reset(); }

    void answerSpokenByTheLocalVoice()
    {
        // The local speech environment in this run's data folder, as scripts/run makes it.
        const QString data = QFileInfo(Paths::applicationSupport()).absolutePath();
        const QString setup = qEnvironmentVariable("VANTORIX_SOURCE_DIR") + "/scripts/setup-local-speech";
        if (QProcess::execute(setup, {data}) != 0)
            QSKIP("the local speech environment cannot be made here (python3-venv, python3-pocketsphinx)");
        wiring::LocalVoice &local = rig->app().localVoice();
        QVERIFY(!local.isInstalled("kokoro"));
        if (!local.isInstalled("flite"))
            QSKIP("flite is not installed here (sudo apt install flite)");
        settings::write(rig->app().defaults(), agentsettings::kTTSEngine, QStringLiteral("flite"));

        testsupport::FeatureRig features(rig->app());
        const std::unique_ptr<Feature> feature = wiring::localModelsFeature(features.context);
        QCOMPARE(feature->busy(), Feature::Busy::No);
        QList<std::pair<bool, Feature::Busy>> speaking;
        connect(&local.speech(), &LocalSpeech::isSpeakingChanged, this, [&] {
            speaking << std::pair{local.speech().isSpeaking(), feature->busy()};
        });

        rig->beginTake();
        rig->state().scriptTranscription(QStringLiteral("agent, what time is it?"));
        QVERIFY(!rig->recordWholeFile().isEmpty());
        QTRY_VERIFY(agent().isActive());
        QTRY_COMPARE(agent().answer(), QStringLiteral("It is 10:30. Anything else?"));

        // Spoken on this machine (this run has no sound device, so it is made
        // and not heard), and the system voice says nothing.
        rig->advance(2000); // the agent's own take gets a file of its own
        rig->played = false;
        QTRY_VERIFY_WITH_TIMEOUT(rig->vm().isRecording(), 60000);
        QCOMPARE(agent().phase(), AgentModeController::Phase::Listening);
        QVERIFY(m_voice.spoken.isEmpty());
        QVERIFY(speaking.size() >= 2);
        QCOMPARE(speaking.first(), (std::pair{true, Feature::Busy::Busy}));
        QCOMPARE(speaking.last(), (std::pair{false, Feature::Busy::No}));

        QTRY_VERIFY(rig->played.load());
        rig->state().scriptTranscription(QStringLiteral("Goodbye"));
        rig->release();
        QTRY_VERIFY(!agent().isActive());
        QVERIFY(!local.speech().isSpeaking());
        settings::remove(rig->app().defaults(), agentsettings::kTTSEngine);
    }
};

VANTORIX_TEST(AgentLocalVoiceAgainstStandInTest)
#include "tst_AgentLocalVoiceAgainstStandIn.moc"

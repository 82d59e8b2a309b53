// The voice agent as the program wires it: a dictated "agent, …" opens agent
// mode, the question goes to the stand-in's agent stream, the answer and its
// tool call arrive, hands-free listening starts a take, and "goodbye" ends it.

#include "support/StandInDictation.h"

#include "agent/AgentLoopService.h"
#include "agent/core/AgentModeController.h"
#include "app/AgentWiring.h"
#include "devservice/agent/AgentStandIn.h"

#include "platform/speech/memory/MemorySpeechSynth.h"

#include <QJsonArray>

class AgentAgainstStandInTest : public standin::RigTest {
    Q_OBJECT
    devservice::AgentStandIn *m_agentStandIn = nullptr;
    // The system voice of this rig's program; the test ends its utterances.
    MemorySpeechSynth m_voice;

    AgentModeController &agent() { return rig->app().voiceAgent().controller(); }

private Q_SLOTS:
    void initTestCase()
    {
        speechsynth::installShared(&m_voice);
        rig = std::make_unique<standin::Rig>();
        QVERIFY(rig->started);
        m_agentStandIn = devservice::AgentStandIn::install(*rig->service);
    }
    void cleanupTestCase()
    {
        rig.reset();
        speechsynth::installShared(nullptr);
    }

    void askAndCloseByVoice()
    {
        rig->beginTake();
        rig->state().scriptTranscription(QStringLiteral("agent, what time is it?"));
        QVERIFY(!rig->recordWholeFile().isEmpty());

        QTRY_VERIFY(agent().isActive());
        QCOMPARE(agent().question(), QStringLiteral("what time is it"));
        QTRY_COMPARE(agent().answer(), QStringLiteral("It is 10:30. Anything else?"));
        QCOMPARE(agent().toolCalls().size(), 1);
        QCOMPARE(agent().toolCalls().first().status, AgentToolCall::Status::Completed);
        QVERIFY(rig->pasted().isEmpty()); // the question is not typed into the field

        const auto streams = rig->state().requestsTo("POST", "/vantorix/team-agent/stream");
        QCOMPARE(streams.size(), 1);
        const QJsonObject body = streams.first().json();
        QCOMPARE(body.value("framework").toString(), QStringLiteral("pi"));
        QVERIFY(body.value("messages").toArray().last()["content"].toString().startsWith("what time is it"));

        // The answer is spoken whole by the system voice (no local engine here).
        QTRY_COMPARE(m_voice.spoken.size(), 1);
        QCOMPARE(m_voice.spoken.first().text, QStringLiteral("It is 10:30. Anything else?"));

        QCOMPARE(agent().phase(), AgentModeController::Phase::Speaking);

        // Hands-free: once the answer is spoken, the agent listens through a take of its own.
        rig->advance(2000); // a take file of its own
        rig->played = false;
        m_voice.finish(m_voice.spoken.first().number);
        QTRY_VERIFY(rig->vm().isRecording());
        QCOMPARE(agent().phase(), AgentModeController::Phase::Listening);
        QTRY_VERIFY(rig->played.load());
        rig->state().scriptTranscription(QStringLiteral("Goodbye"));
        rig->release();
        QTRY_VERIFY(!agent().isActive());
        QVERIFY(rig->pasted().isEmpty());
    }
};

VANTORIX_TEST(AgentAgainstStandInTest)
#include "tst_AgentAgainstStandIn.moc"

// The voice agent as the program wires it: a dictated "agent, …" opens agent
// mode, the question goes to the stand-in's agent stream, the answer and its
// tool call arrive, hands-free listening starts a take, and "goodbye" ends it.

#include "support/FeatureRig.h"
#include "support/StandInDictation.h"

#include "agent/AgentLoopService.h"
#include "agent/core/AgentModeController.h"
#include "app/AgentWiring.h"
#include "devservice/agent/AgentStandIn.h"
#include "floatingbar/FloatingChatController.h"

#include "platform/speech/memory/MemorySpeechSynth.h"

#include "shell/Feature.h"

#include <QDir>
#include <QFileInfo>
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
        rig = std::make_unique<standin::Rig>();
        QVERIFY(rig->started);
        rig->app().useSystemVoice(&m_voice);
        m_agentStandIn = devservice::AgentStandIn::install(*rig->service);
    }
    void cleanupTestCase() { rig.reset(); }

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

    // An employee's "Voice call" (its page, its row, the floating chat all
    // ask the same way) opens the agent to listen, with no question asked.
    void anEmployeesVoiceCallOpensTheAgent()
    {
        rig->beginTake(); // the program's pipeline
        QVERIFY(!agent().isActive());
        const qsizetype streams = rig->state().requestsTo("POST", "/vantorix/team-agent/stream").size();
        rig->app().notifications().post(FloatingChatController::kStartEmployeeVoiceCall,
                                        EmployeeVoiceCall{QStringLiteral("employee-1")});
        QTRY_VERIFY(agent().isActive());
        QVERIFY(agent().question().isEmpty());
        QCOMPARE(rig->state().requestsTo("POST", "/vantorix/team-agent/stream").size(), streams);
        agent().deactivate();
        QTRY_VERIFY(!agent().isActive());
        QTRY_VERIFY(!rig->vm().isRecording());
    }

    // Tools the service started but never ended (a shell command, a file
    // address, typed text) are shown as ended without a result, not as done;
    // nothing of them runs here.
    void toolsNeverEndedAreNotShownDone()
    {
        using Step = devservice::AgentStandIn::Step;
        devservice::AgentStandIn::Script script;
        script.steps << Step::event(
            "tool",
            {{QStringLiteral("name"), QStringLiteral("bash")},
             {QStringLiteral("toolUseId"), QStringLiteral("t-shell")},
             {QStringLiteral("input"), QJsonObject{{QStringLiteral("command"), QStringLiteral("touch ~/x")}}}})
                     << Step::event("tool",
                                    {{QStringLiteral("name"), QStringLiteral("open_url")},
                                     {QStringLiteral("toolUseId"), QStringLiteral("t-url")},
                                     {QStringLiteral("input"),
                                      QJsonObject{{QStringLiteral("url"), QStringLiteral("file:///etc/hosts")}}}})
                     << Step::event(
                            "tool",
                            {{QStringLiteral("name"), QStringLiteral("type_text")},
                             {QStringLiteral("toolUseId"), QStringLiteral("t-type")},
                             {QStringLiteral("input"), QJsonObject{{QStringLiteral("text"), QStringLiteral("hello")}}}})
                     << Step::event("delta", {{QStringLiteral("text"), QStringLiteral("All done.")}})
                     << Step::event("done");
        m_agentStandIn->scriptTurn(script);

        agent().activate(QStringLiteral("do three things"));
        QTRY_COMPARE(agent().answer(), QStringLiteral("All done."));
        QTRY_VERIFY(!rig->app().voiceAgent().turns().isRunning());
        const QList<AgentToolCall> calls = agent().toolCalls();
        QCOMPARE(calls.size(), 3);
        for (const AgentToolCall &call : calls) {
            QCOMPARE(call.status, AgentToolCall::Status::Unfinished);
            QVERIFY(!call.result);
        }
        QVERIFY(!QFileInfo::exists(QDir::home().filePath("x")));
        agent().deactivate();
    }

    // A very long answer (the service streams 300 pieces of 1,000 characters)
    // is cut where it passes the cap, the turn ends there with a notice, and
    // the cut answer is what is kept; the voice reads no more than a spoken
    // answer's cap of it.
    void longAnswerIsCut()
    {
        using Step = devservice::AgentStandIn::Step;
        devservice::AgentStandIn::Script script;
        const QString piece = QString(QStringLiteral("0123456789")).repeated(100);
        for (int i = 0; i < 300; ++i)
            script.steps << Step::event("delta", {{QStringLiteral("text"), piece}});
        script.steps << Step::event("done");
        m_agentStandIn->scriptTurn(script);
        m_voice.spoken.clear();

        agent().activate(QStringLiteral("tell me everything"));
        QTRY_VERIFY(agent().answer().endsWith(AgentModeController::answerCutNotice()));
        QCOMPARE(agent().answer().size(),
                 AgentModeController::kMaxAnswerChars + 2 + AgentModeController::answerCutNotice().size());
        QCOMPARE(agent().history().last().content.size(), AgentModeController::kMaxAnswerChars);
        QTRY_VERIFY(!rig->app().voiceAgent().turns().isRunning());
        QTRY_COMPARE(m_voice.spoken.size(), 1);
        QCOMPARE(m_voice.spoken.first().text.size(), AgentModeController::kMaxSpokenChars);
        QVERIFY(agent().answer().startsWith(m_voice.spoken.first().text));
        agent().deactivate();
        QVERIFY(!agent().isActive());
    }

    // A stream that keeps sending a byte now and then never ends the turn by
    // itself: the turn's own deadline does.
    void tricklingTurnMeetsItsDeadline()
    {
        using Step = devservice::AgentStandIn::Step;
        devservice::AgentStandIn::Script script;
        script.steps << Step::event("delta", {{QStringLiteral("text"), QStringLiteral("Working on it")}});
        for (int i = 0; i < 400; ++i)
            script.steps << Step::pause(50) << Step::rawLine(":");
        m_agentStandIn->scriptTurn(script);

        agent().activate(QStringLiteral("take your time"));
        QTRY_COMPARE(agent().answer(), QStringLiteral("Working on it"));
        QCOMPARE(agent().statusText(), QString::fromUtf8("Responding…"));
        rig->advance(AgentLoopService::kTurnDeadlineMs - 1000, 60000);
        QCOMPARE(agent().phase(), AgentModeController::Phase::Thinking);
        rig->advance(1000);
        QTRY_COMPARE(agent().phase(), AgentModeController::Phase::Error);
        QVERIFY2(agent().answer().contains(AgentLoopService::deadlineMessage()), qPrintable(agent().answer()));
        QTRY_VERIFY(!rig->app().voiceAgent().turns().isRunning());
        agent().deactivate();
    }

    // Closing the agent (its close button and Escape call deactivate) or
    // quitting the program (a termination signal included) ends a running
    // turn at once: its stream is closed, nothing of it is shown later.
    void closeAndQuitEndTheTurn_data()
    {
        QTest::addColumn<bool>("quit");
        QTest::newRow("close") << false;
        QTest::newRow("quit") << true;
    }
    void closeAndQuitEndTheTurn()
    {
        QFETCH(bool, quit);
        using Step = devservice::AgentStandIn::Step;
        devservice::AgentStandIn::Script script;
        script.steps << Step::event("delta", {{QStringLiteral("text"), QStringLiteral("Let me see")}});
        for (int i = 0; i < 100; ++i)
            script.steps << Step::pause(50) << Step::event("delta", {{QStringLiteral("text"), QStringLiteral(".")}});
        script.steps << Step::event("done");
        m_agentStandIn->scriptTurn(script);

        agent().activate(QStringLiteral("a slow one"));
        QTRY_VERIFY(agent().answer().startsWith(QStringLiteral("Let me see")));
        QVERIFY(rig->app().voiceAgent().turns().isRunning());
        if (quit) {
            testsupport::FeatureRig features(rig->app());
            wiring::voiceAgentFeature(features.context)->stop();
        } else
            agent().deactivate();
        QVERIFY(!agent().isActive());
        QTRY_VERIFY(!rig->app().voiceAgent().turns().isRunning());
        QTest::qWait(200);
        QCOMPARE(agent().answer(), QString());
    }
};

VANTORIX_TEST(AgentAgainstStandInTest)
#include "tst_AgentAgainstStandIn.moc"

// The voice agent on hand-driven time, a fed input level and recording
// speech roles: the trigger, listening windows, questions, answers and speech.

#include "agent/core/AgentModeController.h"
#include "agent/core/AgentSettings.h"
#include "agent/core/AgentTrigger.h"
#include "agent/core/AgentTurnRunner.h"
#include "support/TestRunner.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTest>

namespace {

struct RecordedTurns : AgentTurnRunner {
    struct Run {
        QString prompt;
        QList<ChatMessage> history;
        QString model, framework;
        AgentTurnHandlers h;
    };
    QList<Run> runs;
    void run(const QString &prompt, const QList<ChatMessage> &history, const QString &model, const QString &framework,
             AgentTurnHandlers handlers) override
    {
        runs.append({prompt, history, model, framework, std::move(handlers)});
    }
};

struct RecordedListening : AgentListening {
    bool recording = false;
    QStringList calls;
    bool isRecording() const override { return recording; }
    void startTranscriptionTake() override
    {
        recording = true;
        calls << "start";
    }
    void stopAndTranscribe() override
    {
        recording = false;
        calls << "stop";
    }
    void cancelTake() override
    {
        recording = false;
        calls << "cancel";
    }
};

struct RecordedVoice : AgentVoice {
    QStringList spoken;
    QString voice;
    double rate = 0;
    std::function<void()> finished;
    int stops = 0;
    void speak(const QString &text, const QString &v, double r, std::function<void()> f) override
    {
        spoken << text;
        voice = v;
        rate = r;
        finished = std::move(f);
    }
    void stop() override
    {
        ++stops;
        finished = nullptr;
    }
    void finish()
    {
        if (auto f = std::exchange(finished, nullptr))
            f();
    }
};

struct RecordedLocalSpeech : AgentLocalSpeech {
    QSet<QString> installed;
    QStringList pieces;
    QStringList calls;
    std::function<void()> finished;
    bool isInstalled(const QString &e) const override { return installed.contains(e); }
    void stop() override { finished = nullptr; }
    void warmUp() override { calls << "warm"; }
    void beginStream(const QString &e, const QString &v, std::function<void()> f) override
    {
        calls << "begin:" + e + ":" + v;
        finished = std::move(f);
    }
    void enqueueStreamText(const QString &t) override { pieces << t; }
    void finishStream() override { calls << "finish"; }
    void speak(const QString &t, const QString &e, const QString &, std::function<void()> f) override
    {
        calls << "speak:" + e + ":" + t;
        finished = std::move(f);
    }
};

struct RecordedRecognition : AgentLocalRecognition {
    int warmed = 0;
    void prewarmSelectedEngine() override { ++warmed; }
};

struct RecordedPanel : AgentPanel {
    int shown = 0, closed = 0;
    void show() override { ++shown; }
    void close() override { ++closed; }
};

struct Rig {
    ManualClock clock;
    UserDefaults defaults;
    RecordedTurns turns;
    RecordedListening listening;
    RecordedVoice voice;
    RecordedLocalSpeech local;
    RecordedPanel panel;
    RecordedRecognition recognition;
    AgentModeController agent{AgentModeController::Services{&turns, &listening, &voice, &local, &panel, &defaults,
                                                            &clock, &clock, &recognition}};

    RecordedTurns::Run &lastRun() { return turns.runs.last(); }
    // Feeds a level for ms milliseconds, one value every 50 ms.
    void level(double value, qint64 ms)
    {
        for (qint64 t = 0; t < ms; t += 50) {
            agent.feedLevel(value);
            clock.advance(50);
        }
    }
};

} // namespace

class AgentModeControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void trigger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("has");
        QTest::addColumn<QString>("question");
        QTest::newRow("phrase alone, any case") << "AGENT" << true << true << "";
        QTest::newRow("comma and question") << "Agent, what time is it?" << true << true << "what time is it";
        QTest::newRow("blank and words") << "  agent open my files " << true << true << "open my files";
        QTest::newRow("longer word") << "agents are here" << true << false << "";
        QTest::newRow("not at the start") << "ask the agent" << true << false << "";
        QTest::newRow("switched off") << "agent, what time is it?" << false << false << "agent, what time is it?";
    }
    void trigger()
    {
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QFETCH(bool, has);
        QFETCH(QString, question);
        UserDefaults d;
        if (!enabled)
            settings::write(d, agentsettings::kCommandEnabled, false);
        QCOMPARE(AgentTrigger::hasTriggerPrefix(text, d), has);
        if (has || !enabled)
            QCOMPARE(AgentTrigger::removingTrigger(text, d), question);
    }

    // The question goes out with the voice suffix, the history without it;
    // the answer streams in, is spoken whole and listening starts again.
    void questionAnswerAndListenAgain()
    {
        Rig r;
        r.agent.activate(QStringLiteral("  what time is it?  "));
        QVERIFY(r.agent.isActive());
        QCOMPARE(r.panel.shown, 1);
        // The on-device recognition warms its engine for the spoken follow-ups.
        QCOMPARE(r.recognition.warmed, 1);
        QCOMPARE(r.agent.phase(), AgentModeController::Phase::Thinking);
        QCOMPARE(r.lastRun().prompt, "what time is it?\n\n" + AgentModeController::voiceInstruction());
        QCOMPARE(r.lastRun().model, QStringLiteral("gpt-5.6-luna"));
        QCOMPARE(r.lastRun().framework, QStringLiteral("pi"));
        AgentToolCall call{
            QStringLiteral("t1"), QStringLiteral("get_system_info"), {}, AgentToolCall::Status::Executing, {}};
        r.lastRun().h.onToolStart(call);
        r.lastRun().h.onToolStart(call);
        QCOMPARE(r.agent.toolCalls().size(), 1);
        QCOMPARE(r.agent.toolActivity(), QString::fromUtf8("Getting system info…"));
        r.lastRun().h.onToolStatus(QStringLiteral("t1"), AgentToolCall::Status::Completed, QStringLiteral("10:30"));
        QCOMPARE(r.agent.toolCalls().first().result, std::optional<QString>(QStringLiteral("10:30")));
        r.lastRun().h.onDelta(QStringLiteral("It is **10:30**."));
        QCOMPARE(r.agent.statusText(), QString::fromUtf8("Responding…"));
        r.lastRun().h.onDone();
        QCOMPARE(r.voice.spoken, QStringList{"It is 10:30."});
        QCOMPARE(r.agent.phase(), AgentModeController::Phase::Speaking);
        QCOMPARE(r.voice.rate, 0.5);
        r.voice.finish();
        QCOMPARE(r.agent.phase(), AgentModeController::Phase::Listening);
        QVERIFY(r.listening.recording);
        QCOMPARE(r.agent.history().size(), 2);
        QCOMPARE(r.agent.history().first().content, QStringLiteral("what time is it?"));
        QCOMPARE(r.agent.history().last().content, QStringLiteral("It is **10:30**."));

        // The follow-up carries the conversation so far.
        r.agent.handleUtterance(QStringLiteral("and tomorrow?"));
        QCOMPARE(r.lastRun().history.size(), 2);
    }

    void listeningWindow_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<qint64>("speakMs");
        QTest::addColumn<qint64>("quietMs");
        QTest::addColumn<QString>("call");
        QTest::newRow("speech then 1.2 s quiet stops and transcribes") << 0.2 << qint64(600) << qint64(1250) << "stop";
        QTest::newRow("1.0 s quiet keeps listening") << 0.2 << qint64(600) << qint64(1000) << "";
        QTest::newRow("level under the start threshold is no speech") << 0.1 << qint64(600) << qint64(1250) << "";
        QTest::newRow("20 s of speech ends the window") << 0.2 << qint64(20300) << qint64(0) << "stop";
    }
    void listeningWindow()
    {
        QFETCH(double, level);
        QFETCH(qint64, speakMs);
        QFETCH(qint64, quietMs);
        QFETCH(QString, call);
        Rig r;
        r.agent.activate(QString());
        QCOMPARE(r.listening.calls, QStringList{"start"});
        r.level(level, speakMs);
        r.level(0.0, quietMs);
        QCOMPARE(r.listening.calls.mid(1), call.isEmpty() ? QStringList() : QStringList{call});
        if (!call.isEmpty()) {
            QCOMPARE(r.agent.phase(), AgentModeController::Phase::Thinking);
            // The take's transcript arrives while thinking, before any question: it is asked.
            r.agent.handleUtterance(QStringLiteral("hands free question"));
            QCOMPARE(r.turns.runs.size(), 1);
            QCOMPARE(r.agent.question(), QStringLiteral("hands free question"));
        }
    }

    void twoSilencesPause()
    {
        Rig r;
        r.agent.activate(QString());
        r.clock.advance(7200);
        QCOMPARE(r.listening.calls, (QStringList{"start", "cancel"}));
        QCOMPARE(r.agent.statusText(), QString::fromUtf8("Didn’t catch that — listening again…"));
        r.clock.advance(400);
        QCOMPARE(r.listening.calls, (QStringList{"start", "cancel", "start"}));
        r.clock.advance(7200);
        QCOMPARE(r.listening.calls, (QStringList{"start", "cancel", "start", "cancel"}));
        QCOMPARE(r.agent.phase(), AgentModeController::Phase::Listening);
        QVERIFY(r.agent.statusText().startsWith(QString::fromUtf8("Paused")));
        r.clock.advance(10000);
        QCOMPARE(r.listening.calls.size(), 4);
        QVERIFY(r.agent.isActive());
    }

    void exitPhrase_data()
    {
        QTest::addColumn<QString>("utterance");
        QTest::addColumn<bool>("closes");
        QTest::newRow("GoodBye") << "GoodBye" << true;
        QTest::newRow("close agent") << " close agent " << true;
        QTest::newRow("phrase and more words") << "goodbye my friend" << false;
    }
    void exitPhrase()
    {
        QFETCH(QString, utterance);
        QFETCH(bool, closes);
        Rig r;
        settings::write(r.defaults, agentsettings::kHandsFree, false);
        r.agent.activate(QStringLiteral("   "));
        QCOMPARE(r.agent.statusText(), QString::fromUtf8("Listening… ask me anything"));
        QCOMPARE(r.turns.runs.size(), 0);
        QSignalSpy deactivated(&r.agent, &AgentModeController::deactivated);
        r.agent.handleUtterance(utterance);
        QCOMPARE(r.agent.isActive(), !closes);
        QCOMPARE(deactivated.count(), closes ? 1 : 0);
        QCOMPARE(r.panel.closed, closes ? 1 : 0);
        QCOMPARE(r.turns.runs.size(), closes ? 0 : 1);
    }

    // A question replaced by a newer one (or by leaving the mode) reports nothing more.
    void staleTurnIsIgnored()
    {
        Rig r;
        settings::write(r.defaults, agentsettings::kHandsFree, false);
        r.agent.activate(QStringLiteral("first"));
        AgentTurnHandlers first = r.lastRun().h;
        r.lastRun().h.onError(QStringLiteral("boom"));
        r.voice.finish();
        r.agent.handleUtterance(QStringLiteral("second"));
        first.onDelta(QStringLiteral("stale text"));
        first.onToolStart({QStringLiteral("x"), QStringLiteral("ls"), {}, AgentToolCall::Status::Executing, {}});
        first.onDone();
        QCOMPARE(r.agent.answer(), QString());
        QVERIFY(r.agent.toolCalls().isEmpty());
        QCOMPARE(r.agent.history().size(), 2); // the two questions, no stale answer
        QCOMPARE(r.voice.spoken.size(), 1); // only the first error

        AgentTurnHandlers second = r.lastRun().h;
        r.agent.deactivate();
        r.agent.activate(QString());
        second.onDelta(QStringLiteral("late"));
        QCOMPARE(r.agent.answer(), QString());
    }

    void utteranceWhileAnsweringIsIgnored()
    {
        Rig r;
        r.agent.activate(QStringLiteral("question"));
        r.agent.handleUtterance(QStringLiteral("another"));
        QCOMPARE(r.turns.runs.size(), 1);
    }

    void errorIsSpoken()
    {
        Rig r;
        r.agent.activate(QStringLiteral("q"));
        r.lastRun().h.onError(QStringLiteral("The agent couldn’t answer"));
        QCOMPARE(r.agent.phase(), AgentModeController::Phase::Error);
        QCOMPARE(r.agent.statusText(), QStringLiteral("Error"));
        QCOMPARE(r.voice.spoken, QStringList{QStringLiteral("Sorry, I ran into an error: The agent couldn’t answer")});
    }

    void speakResponsesOff()
    {
        Rig r;
        settings::write(r.defaults, agentsettings::kSpeakResponses, false);
        settings::write(r.defaults, agentsettings::kHandsFree, false);
        r.agent.activate(QStringLiteral("q"));
        QCOMPARE(r.lastRun().prompt, QStringLiteral("q"));
        r.lastRun().h.onDone();
        QVERIFY(r.voice.spoken.isEmpty());
        QCOMPARE(r.agent.phase(), AgentModeController::Phase::Listening);
        QVERIFY(r.agent.statusText().startsWith(QStringLiteral("Ask a follow-up")));
    }

    void emptyAnswer()
    {
        Rig r;
        r.agent.activate(QStringLiteral("q"));
        r.lastRun().h.onDelta(QStringLiteral("  "));
        r.lastRun().h.onDone();
        QCOMPARE(r.voice.spoken, QStringList{QStringLiteral("I didn't get a response.")});
    }

    // A local engine streams sentence by sentence; not installed: the system
    // voice speaks the whole answer once the turn ends.
    void localEngine_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QStringList>("deltas");
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QStringList>("spoken");
        QTest::newRow("time and decimal cut")
            << true << QStringList{"It is 10", ":30 and pi is 3", ".14! Really? ", "# Done"}
            << QStringList{"It is 10:", "30 and pi is 3.", "14!", "Really?", "Done"} << QStringList{};
        QTest::newRow("no sentence end: one piece at the end")
            << true << QStringList{"no ", "end ", "here"} << QStringList{"no end here"} << QStringList{};
        QTest::newRow("engine missing: system voice, one piece")
            << false << QStringList{"It is 10", ":30. Bye"} << QStringList{} << QStringList{"It is 10:30. Bye"};
    }
    void localEngine()
    {
        QFETCH(bool, installed);
        QFETCH(QStringList, deltas);
        QFETCH(QStringList, pieces);
        QFETCH(QStringList, spoken);
        Rig r;
        if (installed)
            r.local.installed = {QStringLiteral("kokoro")};
        r.agent.activate(QStringLiteral("q"));
        for (const QString &d : deltas)
            r.lastRun().h.onDelta(d);
        r.lastRun().h.onDone();
        QCOMPARE(r.local.pieces, pieces);
        QCOMPARE(r.voice.spoken, spoken);
        if (installed) {
            QVERIFY(r.local.calls.contains(QStringLiteral("begin:kokoro:af_heart")));
            QCOMPARE(r.local.calls.last(), QStringLiteral("finish"));
            QCOMPARE(r.agent.phase(), AgentModeController::Phase::Speaking);
            r.local.finished();
            QCOMPARE(r.agent.phase(), AgentModeController::Phase::Listening);
        }
    }

    // The stored engine decides who speaks: an installed local engine (flite,
    // the local voice here, among them) streams the answer; one that is not
    // installed, "native" or an unknown name leaves it to the system voice.
    void engineChoice_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("begun"); // the local stream begun; empty: the system voice
        QTest::newRow("flite, installed") << "flite" << QStringList{"flite"} << "begin:flite:af_heart";
        QTest::newRow("flite, not installed") << "flite" << QStringList{} << "";
        QTest::newRow("kokoro cannot run here") << "kokoro" << QStringList{"flite"} << "";
        QTest::newRow("piper installed") << "piper" << QStringList{"piper"} << "begin:piper:af_heart";
        QTest::newRow("native") << "native" << QStringList{"flite"} << "";
        QTest::newRow("unknown name") << "Flite" << QStringList{"flite"} << "";
    }
    void engineChoice()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, installed);
        QFETCH(QString, begun);
        Rig r;
        settings::write(r.defaults, agentsettings::kTTSEngine, stored);
        r.local.installed = QSet<QString>(installed.cbegin(), installed.cend());
        r.agent.activate(QStringLiteral("q"));
        r.lastRun().h.onDelta(QStringLiteral("It is late. "));
        r.lastRun().h.onDone();
        if (begun.isEmpty()) {
            QVERIFY(r.local.pieces.isEmpty());
            QCOMPARE(r.voice.spoken, QStringList{"It is late."});
        } else {
            QVERIFY2(r.local.calls.contains(begun), qPrintable(r.local.calls.join(", ")));
            QCOMPARE(r.local.pieces, QStringList{"It is late."});
            QVERIFY(r.voice.spoken.isEmpty());
        }
    }

    void speakableText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("speakable");
        QTest::newRow("heading, emphasis, code") << "# Title **bold** `code` > quote"
                                                 << "Title bold code  quote";
        QTest::newRow("underscores inside words") << "snake_case_name"
                                                  << "snakecasename";
        QTest::newRow("only marks") << " ** _ ` "
                                    << "";
    }
    void speakableText()
    {
        QFETCH(QString, text);
        QFETCH(QString, speakable);
        QCOMPARE(AgentModeController::speakableText(text), speakable);
    }

    void deactivateStopsEverything()
    {
        Rig r;
        r.agent.activate(QString());
        QVERIFY(r.listening.recording);
        const int stops = r.voice.stops;
        r.agent.deactivate();
        QCOMPARE(r.listening.calls.last(), QStringLiteral("cancel"));
        QVERIFY(r.voice.stops > stops);
        QVERIFY(!r.agent.isActive());
        r.clock.advance(30000);
        QCOMPARE(r.listening.calls, (QStringList{"start", "cancel"}));
    }
};

VANTORIX_TEST(AgentModeControllerTest)
#include "tst_AgentModeController.moc"

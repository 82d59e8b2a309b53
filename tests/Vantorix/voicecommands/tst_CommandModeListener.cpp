// Command mode's listening cycle on the hand-driven clock with a fed speech
// level: silence after speech ends the take (0.12 starts speech, 0.06 keeps
// it), speech is cut at 15 s, a silent take is replaced 0.2 s after it is
// thrown away, two idle minutes end the mode, the exit phrases end it, an
// empty final and a hanging utterance listen again.

#include "voicecommands/CommandModeListener.h"

#include "platform/Clock.h"

#include "support/TestRunner.h"

#include <QTest>

namespace {

struct ListenerRig {
    ManualClock clock;
    QStringList calls;
    std::function<void()> routed;
    CommandModeListener listener{services()};

    CommandModeListener::Services services()
    {
        CommandModeListener::Services s{clock, clock, {}, {}, {}, {}, {}};
        s.startTake = [this] { calls << "take"; };
        s.stopTakeAndTranscribe = [this] { calls << "transcribe"; };
        s.cancelTake = [this] { calls << "cancel"; };
        s.route = [this](const QString &t, std::function<void()> done) {
            calls << "route " + t;
            routed = std::move(done);
        };
        s.endMode = [this](const QString &reason) {
            calls << "end: " + reason;
            listener.end();
        };
        return s;
    }
};

} // namespace

class CommandModeListenerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void silenceAfterSpeechTranscribes()
    {
        ListenerRig rig;
        rig.listener.begin();
        rig.listener.levelChanged(0.0);
        rig.clock.advance(2000); // silence before any speech: nothing
        rig.listener.levelChanged(0.6);
        rig.listener.levelChanged(0.02);
        rig.clock.advance(400);
        rig.listener.levelChanged(0.5); // speech again before 0.5 s
        rig.listener.levelChanged(0.01);
        rig.clock.advance(499);
        QCOMPARE(rig.calls, QStringList{"take"});
        rig.clock.advance(1);
        QCOMPARE(rig.calls, (QStringList{"take", "transcribe"}));
        QCOMPARE(rig.listener.state(), CommandModeListener::State::Transcribing);

        rig.listener.handleTranscript("open terminal");
        QCOMPARE(rig.listener.state(), CommandModeListener::State::Working);
        rig.routed();
        QCOMPARE(rig.calls, (QStringList{"take", "transcribe", "route open terminal", "take"}));
    }

    void silentTakeIsReplacedAndIdleEnds()
    {
        ListenerRig rig;
        rig.listener.begin();
        rig.clock.advance(10000);
        QCOMPARE(rig.calls, (QStringList{"take", "cancel"}));
        rig.clock.advance(CommandModeListener::kRestartMs - 1);
        QCOMPARE(rig.calls, (QStringList{"take", "cancel"}));
        rig.clock.advance(1);
        QCOMPARE(rig.calls, (QStringList{"take", "cancel", "take"}));
        rig.clock.advance(110000);
        QCOMPARE(rig.calls.last(), QStringLiteral("end: Command mode off (quiet for two minutes)"));
        QCOMPARE(rig.listener.state(), CommandModeListener::State::Off);
    }

    // Levels fed 100 ms apart: whether and when the take ends.
    void levelsEndTheUtterance_data()
    {
        QTest::addColumn<QList<double>>("levels");
        QTest::addColumn<int>("transcribedAfterMs"); // -1: still listening after the feed
        QTest::newRow("0.12 starts speech, silence ends it")
            << QList<double>{0.12, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0} << 600;
        QTest::newRow("0.11 is no speech") << QList<double>{0.11, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0} << -1;
        QTest::newRow("0.06 keeps it going")
            << QList<double>{0.3, 0.06, 0.06, 0.06, 0.06, 0.06, 0.06, 0.06, 0.0} << 1300;
        QTest::newRow("0.05 does not") << QList<double>{0.3, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.0} << 600;
    }
    void levelsEndTheUtterance()
    {
        QFETCH(QList<double>, levels);
        QFETCH(int, transcribedAfterMs);
        ListenerRig rig;
        rig.listener.begin();
        int at = -1;
        for (int i = 0; i < 20; ++i) {
            if (i < levels.size())
                rig.listener.levelChanged(levels[i]);
            rig.clock.advance(100);
            if (at < 0 && rig.calls.contains("transcribe"))
                at = (i + 1) * 100;
        }
        QCOMPARE(at, transcribedAfterMs);
    }

    void speechThatNeverPausesIsCutAtFifteenSeconds()
    {
        ListenerRig rig;
        rig.listener.begin();
        rig.clock.advance(3000);
        for (int i = 0; i < 119; ++i) {
            rig.listener.levelChanged(i % 2 ? 0.5 : 0.4);
            rig.clock.advance(100);
        }
        QCOMPARE(rig.calls, QStringList{"take"}); // 14.9 s of take
        rig.clock.advance(100);
        QCOMPARE(rig.calls, (QStringList{"take", "transcribe"}));
    }

    void endPhraseEndsTheMode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ends");
        QTest::newRow("That's all!") << "That's all!" << true;
        QTest::newRow("curly") << QString::fromUtf8("that’s all.") << true;
        QTest::newRow("stop listening") << "Stop listening" << true;
        QTest::newRow("stop") << "Stop." << true;
        QTest::newRow("command mode off") << "command mode off" << true;
        QTest::newRow("thanks that's all") << "Thanks that's all!" << true;
        QTest::newRow("exit command mode") << "exit command mode" << true;
        QTest::newRow("stop command mode") << "stop command mode" << true;
        QTest::newRow("a command") << "that's all for the volume up" << false;
        QTest::newRow("stop the music") << "stop the music" << false;
        QTest::newRow("stop listening to music") << "stop listening to music" << false;
    }
    void endPhraseEndsTheMode()
    {
        QFETCH(QString, text);
        QFETCH(bool, ends);
        QCOMPARE(CommandModeListener::isEndPhrase(text), ends);
    }

    void emptyFinalAndHangingUtteranceListenAgain()
    {
        ListenerRig rig;
        rig.listener.begin();
        rig.listener.handleTranscript("  ");
        QCOMPARE(rig.calls, (QStringList{"take", "take"}));
        QCOMPARE(rig.listener.state(), CommandModeListener::State::Listening);

        rig.listener.handleTranscript("open the pod bay doors");
        rig.clock.advance(CommandModeListener::kWorkingWatchdogMs);
        QCOMPARE(rig.listener.state(), CommandModeListener::State::Listening);
        QCOMPARE(rig.calls.last(), QStringLiteral("take"));
        const int takes = int(rig.calls.count("take"));
        rig.routed(); // the late completion starts nothing more
        QCOMPARE(int(rig.calls.count("take")), takes);
    }
};

VANTORIX_TEST(CommandModeListenerTest)
#include "tst_CommandModeListener.moc"

// Command mode's listening cycle on the hand-driven clock with a fed speech
// level: silence after speech ends the take, a silent take is replaced, two
// idle minutes end the mode, "That's all!" ends it, an empty final and a
// hanging utterance listen again.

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
        QCOMPARE(rig.calls, (QStringList{"take", "cancel", "take"}));
        rig.clock.advance(110000);
        QCOMPARE(rig.calls.last(), QStringLiteral("end: Command mode off: nothing heard for 2 minutes"));
        QCOMPARE(rig.listener.state(), CommandModeListener::State::Off);
    }

    void endPhraseEndsTheMode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ends");
        QTest::newRow("That's all!") << "That's all!" << true;
        QTest::newRow("curly") << QString::fromUtf8("that’s all.") << true;
        QTest::newRow("stop listening") << "Stop listening" << true;
        QTest::newRow("a command") << "that's all for the volume up" << false;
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

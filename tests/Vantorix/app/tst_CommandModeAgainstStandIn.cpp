// Command mode's guess as the program wires it (the voice commands side over
// the classification stand-in): partial transcripts of a command mode take
// are classified ahead once they pause, the card shows the action expected,
// and a final transcript that matches the guess is carried out without a
// second classification; one that differs is classified anew.

#include "support/StandInDictation.h"
#include "support/TakeStateDriver.h"
#include "support/TestRunner.h"

#include "app/VoiceCommandsWiring.h"
#include "devservice/tallyform/TallyformStandIn.h"
#include "voicecommands/CommandModeHUDState.h"
#include "voicecommands/CommandModeListener.h"
#include "voicecommands/CommandModePrediction.h"
#include "voicecommands/OrvelIntentRouter.h"
#include "voicecommands/RouterCatalogues.h"
#include "voicecommands/core/VoiceShortcutList.h"

#include "platform/SecretStore.h"

#include <QFile>
#include <QScopeGuard>
#include "platform/memory/MemorySystemControl.h"

namespace {
// A fifth of a second of silence: the microphone has played it out before
// the test feeds the levels it means.
QString writeSilence(const QString &path)
{
    SF_INFO info{};
    info.samplerate = 16000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    std::vector<short> samples(3200, 0);
    sf_write_short(f, samples.data(), sf_count_t(samples.size()));
    sf_close(f);
    return path;
}
} // namespace

class CommandModeAgainstStandInTest : public standin::RigTest {
    Q_OBJECT

    // Starts command mode's listening on the program's own view model; true
    // once its take records and the microphone's file is played out. Whatever
    // gets classified meanwhile goes to the classification stand-in.
    bool beginListening(devservice::TallyformStandIn &classifier)
    {
        if (!classifier.start())
            return false;
        wiring::useLocalRouter(rig->app().defaults(), classifier.origin().toString());
        rig->beginTake(0.2, WavFileAudioInput::Pace::realTime,
                       writeSilence(rig->dir.filePath(QStringLiteral("silence.wav"))));
        rig->shell->voiceCommands->beginCommandMode();
        return QTest::qWaitFor([this] { return rig->vm().isRecording() && rig->played.load(); }, 5000);
    }

private Q_SLOTS:
    // A take without speech is thrown away after 10 s and the next starts
    // 0.2 s later, though the view model is still winding the first down
    // when the listener asks for it.
    void silentTakeIsFollowedByTheNextAtOnce()
    {
        devservice::TallyformStandIn classifier;
        const auto hosted = qScopeGuard([this] {
            rig->endTake();
            wiring::useLocalRouter(rig->app().defaults(), QString());
        });
        QVERIFY(beginListening(classifier));
        wiring::VoiceCommandsSide &side = *rig->shell->voiceCommands;
        const QString first = rig->vm().take().recordingURL.value_or(QString());
        rig->clock().advance(CommandModeListener::kNoSpeechMs);
        QTRY_VERIFY(!rig->vm().isRecording());
        rig->clock().advance(CommandModeListener::kRestartMs - 1);
        QTest::qWait(50);
        QVERIFY(!rig->vm().isRecording());
        rig->clock().advance(1);
        QTRY_VERIFY(rig->vm().isRecording());
        QVERIFY(rig->vm().take().recordingURL.value_or(QString()) != first);
        QCOMPARE(side.commandModeListener().state(), CommandModeListener::State::Listening);
        side.endCommandModeListening();
        QTRY_VERIFY(!rig->vm().isRecording());
    }

    // The speech level as the view model publishes it, fed every 100 ms:
    // when the utterance ends and goes to be transcribed (-1: still listening).
    void levelsEndTheTake_data()
    {
        QTest::addColumn<QList<double>>("levels");
        QTest::addColumn<int>("endsAtMs");
        QTest::newRow("0.12 starts speech, 0.5 s of silence end it")
            << QList<double>{0.12, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0} << 600;
        QTest::newRow("0.11 is no speech") << QList<double>{0.11, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0} << -1;
        QTest::newRow("0.06 keeps speech going")
            << QList<double>{0.3, 0.06, 0.07, 0.06, 0.07, 0.06, 0.07, 0.06, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0} << 1300;
        QTest::newRow("0.05 does not") << QList<double>{0.3, 0.05, 0.04, 0.05, 0.04, 0.05, 0.04, 0.05} << 600;
        QList<double> talking;
        for (int i = 0; i < 160; ++i)
            talking << (i % 2 ? 0.5 : 0.3);
        QTest::newRow("speech that never pauses is cut at 15 s") << talking << 15000;
    }
    void levelsEndTheTake()
    {
        QFETCH(QList<double>, levels);
        QFETCH(int, endsAtMs);
        devservice::TallyformStandIn classifier;
        const auto hosted = qScopeGuard([this] {
            rig->endTake();
            wiring::useLocalRouter(rig->app().defaults(), QString());
        });
        QVERIFY(beginListening(classifier));
        wiring::VoiceCommandsSide &side = *rig->shell->voiceCommands;
        TakeStateDriver feed(rig->vm());
        int endedAt = -1;
        for (int i = 0; i < levels.size() && endedAt < 0; ++i) {
            feed.setAudioLevel(float(levels[i]));
            rig->clock().advance(100);
            if (side.commandModeListener().state() == CommandModeListener::State::Transcribing)
                endedAt = (i + 1) * 100;
        }
        QCOMPARE(endedAt, endsAtMs);
        if (endedAt > 0)
            QTRY_VERIFY(!rig->vm().isRecording()); // stopped and sent, not thrown away
        QCOMPARE(rig->vm().isRecording(), endedAt < 0);
        side.endCommandModeListening();
    }

    // The final transcript of a command mode take: an exit phrase ends the
    // mode with "Command mode off", anything else is routed.
    void exitPhrasesEndTheMode_data()
    {
        QTest::addColumn<QString>("transcript");
        QTest::addColumn<bool>("ends");
        QTest::newRow("stop") << "Stop." << true;
        QTest::newRow("command mode off") << "Command mode off" << true;
        QTest::newRow("thanks that's all") << "Thanks that's all!" << true;
        QTest::newRow("stop listening") << "stop listening" << true;
        QTest::newRow("stop the music is a command") << "stop the music" << false;
    }
    void exitPhrasesEndTheMode()
    {
        QFETCH(QString, transcript);
        QFETCH(bool, ends);
        devservice::TallyformStandIn classifier;
        const auto hosted = qScopeGuard([this] {
            rig->endTake();
            wiring::useLocalRouter(rig->app().defaults(), QString());
        });
        QVERIFY(beginListening(classifier));
        wiring::VoiceCommandsSide &side = *rig->shell->voiceCommands;
        QStringList reasons;
        side.endCommandMode = [&](const QString &reason) {
            reasons << reason;
            side.endCommandModeListening();
        };
        const auto restore = qScopeGuard([&side] { side.endCommandMode = nullptr; });
        TranscriptRouter::CommandModeInput &commandMode = *side.routerRoles({}).commandMode;
        commandMode.handleTranscript(transcript);
        QCOMPARE(reasons, ends ? QStringList{QStringLiteral("Command mode off")} : QStringList{});
        // A command is carried out (or typed) and the mode listens on.
        QCOMPARE(side.commandModeListener().state() == CommandModeListener::State::Off, ends);
        side.endCommandModeListening();
    }

    void partialsAreGuessedAndTheGuessIsCarriedOut()
    {
        devservice::TallyformStandIn classifier;
        QVERIFY(classifier.start());
        wiring::useLocalRouter(rig->app().defaults(), classifier.origin().toString());
        rig->app().secrets().add(routercatalogues::kSecretService, routercatalogues::kSecretAccount,
                                 "tallyform-test-key");
        rig->beginTake();
        auto &system = static_cast<MemorySystemControl &>(rig->app().systemControl());
        system.installed = {{QStringLiteral("Calculator"), QStringLiteral("/apps/calculator.desktop")}};

        VoiceShortcutList shortcuts([]() -> QCoro::Task<QList<VoiceCommand>> { co_return {}; }, rig->clock());
        wiring::VoiceCommandsSide side(rig->app(), rig->app().defaults(), rig->clock(), rig->clock(), shortcuts,
                                       rig->app().api());
        QTRY_VERIFY(side.routingAvailable());
        QCoro::waitFor(side.router().freshAppCatalogue());
        TranscriptRouter::CommandModeInput &commandMode = *side.routerRoles({}).commandMode;
        side.beginCommandMode();

        commandMode.handlePartial(QStringLiteral("open calc"));
        QCOMPARE(side.hud().liveText(), QStringLiteral("open calc"));
        QCOMPARE(side.hud().predictionLabel(), QString::fromUtf8("\u2026"));
        rig->clock().advance(100);
        commandMode.handlePartial(QStringLiteral("open calculator"));
        rig->clock().advance(CommandModePrediction::kDebounceMs);
        QTRY_COMPARE(side.hud().predictionLabel(), QStringLiteral("Open Calculator"));
        QCOMPARE(classifier.posts().size(), 1);

        commandMode.handleTranscript(QStringLiteral("Open Calculator."));
        QTRY_VERIFY(system.calls().contains(QStringLiteral("launch /apps/calculator.desktop")));
        QCOMPARE(classifier.posts().size(), 1); // carried out without asking again

        // The next utterance differs from its guess: it is classified anew.
        QTRY_COMPARE(side.hud().liveText(), QString()); // listening again, a fresh card
        commandMode.handlePartial(QStringLiteral("open calculator"));
        rig->clock().advance(CommandModePrediction::kDebounceMs);
        QTRY_COMPARE(classifier.posts().size(), 2);
        commandMode.handleTranscript(QStringLiteral("volume up"));
        QTRY_COMPARE(classifier.posts().size(), 3);
        QTRY_VERIFY(system.calls().contains(QStringLiteral("volume 60")));
        side.endCommandModeListening();
        wiring::useLocalRouter(rig->app().defaults(), QString());
    }
};

VANTORIX_TEST(CommandModeAgainstStandInTest)
#include "tst_CommandModeAgainstStandIn.moc"

// Command mode's guess as the program wires it (the voice commands side over
// the classification stand-in): partial transcripts of a command mode take
// are classified ahead once they pause, the card shows the action expected,
// and a final transcript that matches the guess is carried out without a
// second classification; one that differs is classified anew.

#include "support/StandInDictation.h"
#include "support/TestRunner.h"

#include "app/VoiceCommandsWiring.h"
#include "devservice/tallyform/TallyformStandIn.h"
#include "voicecommands/CommandModeHUDState.h"
#include "voicecommands/CommandModePrediction.h"
#include "voicecommands/OrvelIntentRouter.h"
#include "voicecommands/RouterCatalogues.h"
#include "voicecommands/core/VoiceShortcutList.h"

#include "platform/SecretStore.h"
#include "platform/memory/MemorySystemControl.h"

class CommandModeAgainstStandInTest : public standin::RigTest {
    Q_OBJECT

private Q_SLOTS:
    void partialsAreGuessedAndTheGuessIsCarriedOut()
    {
        devservice::TallyformStandIn classifier;
        QVERIFY(classifier.start());
        wiring::useLocalRouter(classifier.origin().toString());
        SecretStore::shared().add(routercatalogues::kSecretService, routercatalogues::kSecretAccount,
                                  "tallyform-test-key");
        rig->beginTake();
        auto &system = static_cast<MemorySystemControl &>(SystemControl::shared());
        system.installed = {{QStringLiteral("Calculator"), QStringLiteral("/apps/calculator.desktop")}};

        VoiceShortcutList shortcuts([]() -> QCoro::Task<QList<VoiceCommand>> { co_return {}; }, rig->clock());
        wiring::VoiceCommandsSide side(UserDefaults::standard(), rig->clock(), rig->clock(), shortcuts,
                                       rig->app().api());
        QTRY_VERIFY(side.routingAvailable());
        QCoro::waitFor(side.router().freshAppCatalogue());
        const TranscriptRouter::Hooks hooks = side.routerHooks({});
        side.beginCommandMode();

        hooks.commandModeHandlePartial(QStringLiteral("open calc"));
        QCOMPARE(side.hud().liveText(), QStringLiteral("open calc"));
        QCOMPARE(side.hud().predictionLabel(), QString::fromUtf8("\u2026"));
        rig->clock().advance(100);
        hooks.commandModeHandlePartial(QStringLiteral("open calculator"));
        rig->clock().advance(CommandModePrediction::kDebounceMs);
        QTRY_COMPARE(side.hud().predictionLabel(), QStringLiteral("Open Calculator"));
        QCOMPARE(classifier.posts().size(), 1);

        hooks.commandModeHandleTranscript(QStringLiteral("Open Calculator."));
        QTRY_VERIFY(system.calls().contains(QStringLiteral("launch /apps/calculator.desktop")));
        QCOMPARE(classifier.posts().size(), 1); // carried out without asking again

        // The next utterance differs from its guess: it is classified anew.
        QTRY_COMPARE(side.hud().liveText(), QString()); // listening again, a fresh card
        hooks.commandModeHandlePartial(QStringLiteral("open calculator"));
        rig->clock().advance(CommandModePrediction::kDebounceMs);
        QTRY_COMPARE(classifier.posts().size(), 2);
        hooks.commandModeHandleTranscript(QStringLiteral("volume up"));
        QTRY_COMPARE(classifier.posts().size(), 3);
        QTRY_VERIFY(system.calls().contains(QStringLiteral("volume 60")));
        side.endCommandModeListening();
        wiring::useLocalRouter(QString());
    }
};

VANTORIX_TEST(CommandModeAgainstStandInTest)
#include "tst_CommandModeAgainstStandIn.moc"

// What becomes of a routed transcript: the speculative classification of
// partial transcripts (one request per pause, reused by a matching final
// transcript, ended by the next take), obvious web requests decided without a
// request, the typed fallback and the feedback of an executed decision.

#include "TallyformRig.h"

#include "voicecommands/RoutingDispatcher.h"
#include "voicecommands/core/VoiceCommandsSettings.h"

#include "support/TestRunner.h"

#include <QTest>

namespace {

struct DispatcherRig : TallyformRig {
    QStringList pasted;
    QStringList toasts;
    QList<VoiceRouteDecision> executed;
    bool allowed = true;
    bool commandMode = false;
    std::unique_ptr<RoutingDispatcher> dispatcher;

    DispatcherRig()
    {
        RoutingDispatcher::Services s{*router, defaults, clock, {}, {}, {}, {}, {}, {}, {}, {}, {}};
        s.execute = [this](VoiceRouteDecision d) -> QCoro::Task<VoiceActionOutcome> {
            executed << d;
            co_return VoiceActionOutcome{true, QStringLiteral("Opened ") + d.appName.value_or("?"), "app.badge", {}};
        };
        s.paste = [this](const QString &t) { pasted << t; };
        s.showToast = [this](const QString &m, ToastType, double) { toasts << m; };
        s.commandModeEngaged = [this] { return commandMode; };
        s.speculativeRoutingAllowed = [this] { return allowed; };
        dispatcher = std::make_unique<RoutingDispatcher>(std::move(s));
        // The catalogue is read once before the partials arrive (a take's start).
        QCoro::waitFor(router->freshAppCatalogue());
    }
};

} // namespace

class RoutingDispatcherTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void partialsWithinAPauseSendOneRequest()
    {
        DispatcherRig rig;
        rig.dispatcher->speculate("open te");
        rig.clock.advance(100);
        rig.dispatcher->speculate("open terminal");
        rig.clock.advance(200);
        QTRY_VERIFY(rig.dispatcher->speculativeText().has_value());
        QCOMPARE(rig.standIn.posts().size(), 1);
        QCOMPARE(jsonAt(rig.standIn.posts().first().json(), {"state", "utterance"}).toString(),
                 QStringLiteral("open terminal"));

        rig.dispatcher->speculate("open terminal"); // unchanged: nothing new
        rig.clock.advance(300);
        QTest::qWait(50);
        QCOMPARE(rig.standIn.posts().size(), 1);

        QCoro::waitFor(rig.dispatcher->routeWithOrvel("Open Terminal."));
        QCOMPARE(rig.standIn.posts().size(), 1); // reused
        QCOMPARE(rig.executed.size(), 1);
        QCOMPARE(rig.executed.first().appName, std::optional<QString>("Terminal"));
        QVERIFY(!rig.dispatcher->speculativeText());
    }

    void differentFinalTranscriptClassifiesAnew()
    {
        DispatcherRig rig;
        rig.dispatcher->speculate("open terminal");
        rig.clock.advance(200);
        QTRY_VERIFY(rig.dispatcher->speculativeText().has_value());
        QCoro::waitFor(rig.dispatcher->routeWithOrvel("open terminal please"));
        QCOMPARE(rig.standIn.posts().size(), 2);
        QVERIFY(!rig.dispatcher->speculativeText());
    }

    void aNewTakeEndsTheSpeculation()
    {
        DispatcherRig rig;
        rig.standIn.script({200, {}, true}); // the speculative request never answers
        rig.dispatcher->speculate("open terminal");
        rig.clock.advance(200);
        QTRY_COMPARE(rig.standIn.posts().size(), 1);
        QVERIFY(rig.dispatcher->speculationRunning());
        rig.dispatcher->takeStarted();
        QVERIFY(!rig.dispatcher->speculationRunning());
        QTest::qWait(100);
        QCOMPARE(rig.standIn.posts().size(), 1); // cancelled, not sent again
        QVERIFY(!rig.dispatcher->speculativeText());
    }

    void speculationNeedsAnAllowedTakeAndACommand_data()
    {
        QTest::addColumn<QString>("partial");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("3 characters") << "ope" << true;
        QTest::newRow("prose") << "I think that we" << true;
        QTest::newRow("take not routable") << "open terminal" << false;
    }
    void speculationNeedsAnAllowedTakeAndACommand()
    {
        QFETCH(QString, partial);
        QFETCH(bool, allowed);
        DispatcherRig rig;
        rig.allowed = allowed;
        rig.dispatcher->speculate(partial);
        QCOMPARE(rig.clock.pendingTimers(), 0);
        QVERIFY(!rig.dispatcher->speculationRunning());
    }

    void obviousWebRequestSendsNothing()
    {
        DispatcherRig rig;
        QCoro::waitFor(rig.dispatcher->routeWithOrvel("go to github"));
        QCOMPARE(rig.standIn.posts().size(), 0);
        QCOMPARE(rig.executed.size(), 1);
        QCOMPARE(rig.executed.first().intent, VoiceIntent::browser);
        QVERIFY(rig.toasts.contains(QString::fromUtf8("Orvel: go to github…")));
    }

    void typedInsteadOfExecuted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("onlyInCommandMode");
        QTest::addColumn<int>("posts");
        QTest::newRow("dictation decision") << "open the window when it gets warm" << false << 1;
        QTest::newRow("actions only in command mode") << "open terminal" << true << 0;
    }
    void typedInsteadOfExecuted()
    {
        QFETCH(QString, text);
        QFETCH(bool, onlyInCommandMode);
        QFETCH(int, posts);
        DispatcherRig rig;
        settings::write(rig.defaults, voicecommandssettings::kOrvelActionsOnlyInCommandMode, onlyInCommandMode);
        QCoro::waitFor(rig.dispatcher->routeWithOrvel(text));
        QCOMPARE(rig.pasted, QStringList{text});
        QVERIFY(rig.executed.isEmpty());
        QCOMPARE(rig.standIn.posts().size(), posts);
    }

    void failedClassificationIsTyped()
    {
        DispatcherRig rig;
        rig.standIn.script({404, "gone"});
        QCoro::waitFor(rig.dispatcher->routeWithOrvel("open terminal"));
        QCOMPARE(rig.pasted, QStringList{"open terminal"});
    }

    void previousUtteranceFollows()
    {
        DispatcherRig rig;
        QCoro::waitFor(rig.dispatcher->routeWithOrvel("open terminal"));
        QCoro::waitFor(rig.dispatcher->routeWithOrvel("open calculator"));
        QCOMPARE(jsonAt(rig.standIn.posts().at(1).json(), {"state", "previous_utterance"}).toString(),
                 QStringLiteral("open terminal"));
        QCOMPARE(rig.toasts.last(), QStringLiteral("Opened Calculator"));
    }
};

VANTORIX_TEST(RoutingDispatcherTest)
#include "tst_RoutingDispatcher.moc"

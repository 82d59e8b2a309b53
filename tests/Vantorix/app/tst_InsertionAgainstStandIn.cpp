// What the user sees of insertions in the program's own wiring: the bar's
// inserting state and typed flash after a take, and the Auto Enter offer on a
// notification card after three dictated messages sent with a typed Return.

#include "support/StandInDictation.h"

#include "floatingbar/CompactNotificationController.h"
#include "floatingbar/FloatingBarStatus.h"
#include "floatingbar/MemoryCardSurfaces.h"
#include "insertion/AppSettings.h"
#include "insertion/DictationPasteEntry.h"
#include "app/AccountWiring.h"
#include "app/FloatingBarWiring.h"
#include "account/PermissionHelpController.h"
#include "support/TestRunner.h"

#include "platform/desktop/InputEventMonitor.h"
#include "platform/desktop/memory/MemoryInputEventMonitor.h"

#include <QSignalSpy>

class InsertionAgainstStandIn : public standin::RigTest {
    Q_OBJECT

    QStringList cardMessages()
    {
        QStringList out;
        for (MemoryCardSurface *card : rig->cards.made)
            out << card->content.message;
        return out;
    }

private Q_SLOTS:
    void takeShowsOnTheBar()
    {
        rig->beginTake(1.5);
        FloatingBarStatus &status = *rig->shell->surfaces->status;
        QList<bool> inserting;
        QList<std::optional<TakeFlash>> flashes;
        connect(&status, &FloatingBarStatus::isInsertingChanged, this, [&] { inserting << status.isInserting(); });
        connect(&status, &FloatingBarStatus::flashChanged, this, [&] { flashes << status.flash(); });
        rig->state().scriptTranscription("hello bar");
        QVERIFY(!rig->recordWholeFile().isEmpty());
        QTRY_COMPARE(rig->pasted(), QStringList{"hello bar"});
        rig->advance(3000);
        QCOMPARE(inserting, (QList<bool>{true, false}));
        QVERIFY(flashes.contains(std::optional<TakeFlash>(TakeFlash::Typed)));
    }

    // A take started right after the user moved to another application's
    // field describes that field to the service and fills it, though no focus
    // reading has run since the move.
    void takeRightAfterAFocusChangeGoesToTheNewField()
    {
        rig->beginTake(1.5);
        SimulatedDesktop &desktop = rig->simulatedDesktop();
        rig->advance(1000); // the focus readings have seen Notes' field
        constexpr qint64 kMailPid = 300;
        desktop.applications().launch({kMailPid, QStringLiteral("Mail"), QStringLiteral("mail"), {}, 0});
        desktop.applications().setFrontmost(kMailPid);
        SimulatedDesktop::Field subject;
        subject.pid = kMailPid;
        subject.label = QStringLiteral("Subject");
        const int field = desktop.addField(subject);
        desktop.focusField(field);

        rig->state().scriptTranscription("hello mail");
        QVERIFY(!rig->recordWholeFile().isEmpty());
        QTRY_COMPARE(rig->pasted(), QStringList{"hello mail"});
        QCOMPARE(desktop.field(field).value, QStringLiteral("hello mail"));
        const QList<devservice::SocketTake> takes = rig->socketTakes();
        QCOMPARE(takes.size(), 1);
        QCOMPARE(takes.first().start.value("field").toObject().value("label").toString(), QStringLiteral("Subject"));
    }

    void manualReturnsOfferAutoEnter()
    {
        rig->beginTake(1.5);
        rig->app().settings().setAutoSubmitEnabled(false);
        rig->app().settings().setAutoSubmitAppNames({});
        auto *monitor = dynamic_cast<MemoryInputEventMonitor *>(rig->app().desktopLayers().userKeys);
        QVERIFY(monitor);
        wiring::InsertionSide &side = *rig->shell->insertion;
        for (int i = 0; i < 3; ++i) {
            // The user's keys are read only while a watch runs.
            QVERIFY(!side.keyEventsOpen());
            side.entry().paste(QStringLiteral("message %1.").arg(i));
            // The controller confirms the insertion, then watches for the user's Return.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    rig->advance(50, 50);
                    return monitor->isWatching();
                },
                5000));
            QVERIFY(side.keyEventsOpen());
            InputEvent typedReturn;
            typedReturn.key = InputEvent::Key::Return;
            typedReturn.timeMs = rig->clock().monotonicMs();
            monitor->deliver(typedReturn);
            QVERIFY(!monitor->isWatching());
            QTRY_VERIFY(!side.keyEventsOpen());
        }
        QCOMPARE(rig->simulatedDesktop().keys.filter(QStringLiteral("return")), QStringList());
        QTRY_VERIFY(cardMessages().contains(QStringLiteral("Auto Enter in Notes?")));

        MemoryCardSurface *offer = rig->cards.made.back();
        QCOMPARE(offer->content.actionTitle, std::optional<QString>(QStringLiteral("Turn on")));
        offer->callbacks.action();
        QTRY_VERIFY(cardMessages().contains(QStringLiteral("Auto Enter on for Notes")));
        QVERIFY(rig->app().settings().autoSubmitEnabled());
        QVERIFY(AppSettings::containsApp(QStringLiteral("Notes"), rig->app().settings().autoSubmitAppNames()));

        // The next dictated message is sent by Auto Enter.
        rig->simulatedDesktop().keys.clear();
        rig->shell->insertion->entry().paste(QStringLiteral("sent for me."));
        rig->advance(3000);
        QCOMPARE(rig->simulatedDesktop().keys.filter(QStringLiteral("return")).size(), 1);
        rig->app().settings().setAutoSubmitEnabled(false);
        rig->app().settings().setAutoSubmitAppNames({});
    }

    // A paste made with accessibility on closes the help that asks for it;
    // help for another permission stays.
    void trustedPasteClosesAccessibilityHelp_data()
    {
        QTest::addColumn<int>("pane");
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("accessibility") << int(PrivacyPane::Accessibility) << false;
        QTest::newRow("microphone") << int(PrivacyPane::Microphone) << true;
    }
    void trustedPasteClosesAccessibilityHelp()
    {
        QFETCH(int, pane);
        QFETCH(bool, staysOpen);
        rig->beginTake(1.5);
        PermissionHelpController &help = rig->shell->account->permissionHelp();
        rig->shell->account->showPermissionHelp(PrivacyPane(pane));
        QTRY_VERIFY(help.isPolling());
        rig->shell->insertion->entry().paste(QStringLiteral("with accessibility on"));
        QTRY_COMPARE(rig->pasted(), QStringList{"with accessibility on"});
        QCoreApplication::processEvents();
        QCOMPARE(help.isPolling(), staysOpen);
        help.hide();
    }
};

VANTORIX_TEST(InsertionAgainstStandIn)
#include "tst_InsertionAgainstStandIn.moc"

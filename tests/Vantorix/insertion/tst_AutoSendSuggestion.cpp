#include "support/TestRunner.h"

#include "DesktopRig.h"

#include "insertion/AutoSendSuggestionController.h"

#include "insertion/AppSettings.h"

#include "platform/UserDefaults.h"
#include "platform/desktop/memory/MemoryInputEventMonitor.h"

#include <QSignalSpy>
#include <QTest>

namespace {
struct SuggestionRig {
    DesktopRig desk;
    UserDefaults defaults;
    AppSettings settings{defaults};
    MemoryInputEventMonitor monitor;
    AutoSendSuggestionController suggestion{{desk.controller, desk.desktop.applications(), monitor, settings, defaults,
                                             desk.platform.clock(), desk.platform.clock()}};
    std::optional<PasteTarget> target;
    QStringList offers;

    SuggestionRig()
    {
        desk.focusedField();
        target = desk.remember();
        QObject::connect(&suggestion, &AutoSendSuggestionController::offerRequested,
                         [this](const QString &message) { offers << message; });
    }
    InputEvent returnKey(bool synthetic = false)
    {
        InputEvent e;
        e.key = InputEvent::Key::Return;
        e.synthetic = synthetic;
        e.timeMs = desk.platform.clock().monotonicMs();
        return e;
    }
    // A confirmed paste, then (after `after` ms) the event.
    void pasteThen(qint64 after, InputEvent event)
    {
        suggestion.watchAfterPaste(*target);
        desk.advance(after);
        event.timeMs = desk.platform.clock().monotonicMs();
        monitor.deliver(event);
    }
};
} // namespace

class AutoSendSuggestionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void threeManualSendsMakeTheOffer()
    {
        SuggestionRig rig;
        rig.pasteThen(500, rig.returnKey());
        rig.pasteThen(1900, rig.returnKey());
        QVERIFY(rig.offers.isEmpty());
        // Our own Return neither counts nor ends the watch.
        rig.suggestion.watchAfterPaste(*rig.target);
        rig.desk.advance(100);
        rig.monitor.deliver(rig.returnKey(true));
        QVERIFY(rig.suggestion.isWatching());
        rig.desk.advance(100);
        rig.monitor.deliver(rig.returnKey());
        QCOMPARE(rig.offers, QStringList{"Auto Enter in Notes?"});
        // Offered once per run.
        for (int i = 0; i < 3; ++i)
            rig.pasteThen(100, rig.returnKey());
        QCOMPARE(rig.offers.size(), 1);
    }

    void whatEndsAWatchWithoutCounting_data()
    {
        QTest::addColumn<int>("kind"); // 0 late Return, 1 Shift-Return, 2 repeat, 3 click, 4 other key, 5 other app
        QTest::newRow("2.1 s after the paste") << 0;
        QTest::newRow("Shift-Return") << 1;
        QTest::newRow("held Return repeating") << 2;
        QTest::newRow("a click") << 3;
        QTest::newRow("another key") << 4;
        QTest::newRow("another application in front") << 5;
    }
    void whatEndsAWatchWithoutCounting()
    {
        QFETCH(int, kind);
        SuggestionRig rig;
        rig.pasteThen(100, rig.returnKey());
        rig.pasteThen(100, rig.returnKey());
        QCOMPARE(rig.suggestion.tracker().sends.value(QStringLiteral("notes")).size(), 2);
        InputEvent e = rig.returnKey();
        qint64 after = 100;
        switch (kind) {
        case 0:
            after = 2100;
            break;
        case 1:
            e.modified = true;
            break;
        case 2:
            e.autoRepeat = true;
            break;
        case 3:
            e.kind = InputEvent::Kind::MouseDown;
            break;
        case 4:
            e.key = InputEvent::Key::Other;
            break;
        case 5:
            rig.desk.launch(300, QStringLiteral("Other"), QStringLiteral("other"));
            rig.desk.desktop.applications().setFrontmost(300);
            after = 50;
            break;
        }
        rig.pasteThen(after, e);
        QVERIFY(!rig.suggestion.isWatching());
        QVERIFY(rig.offers.isEmpty());
        QCOMPARE(rig.suggestion.tracker().sends.value(QStringLiteral("notes")).size(), 2);
    }

    void sendsOlderThanAMinuteAreForgotten()
    {
        SuggestionRig rig;
        rig.pasteThen(100, rig.returnKey());
        rig.desk.advance(30000);
        rig.pasteThen(100, rig.returnKey());
        rig.desk.advance(31000);
        rig.pasteThen(100, rig.returnKey()); // 61.3 s after the first
        QVERIFY(rig.offers.isEmpty());
        QCOMPARE(rig.suggestion.tracker().sends.value(QStringLiteral("notes")).size(), 2);
    }

    void dismissedAndAlreadyOnAreNotWatched()
    {
        SuggestionRig rig;
        rig.defaults.set("dictationAutoSendSuggestionDismissedApps", QStringList{QStringLiteral("notes")});
        rig.suggestion.watchAfterPaste(*rig.target);
        QVERIFY(!rig.suggestion.isWatching());
        rig.defaults.set("dictationAutoSendSuggestionDismissedApps", QStringList{});
        rig.settings.setAutoSubmitEnabled(true);
        rig.settings.setAutoSubmitAppNames({QStringLiteral("notes ")});
        rig.suggestion.watchAfterPaste(*rig.target);
        QVERIFY(!rig.suggestion.isWatching());
    }

    void undoRestoresExactly_data()
    {
        QTest::addColumn<bool>("editListsBetween");
        QTest::newRow("nothing changed in between") << false;
        QTest::newRow("lists edited in between") << true;
    }
    void undoRestoresExactly()
    {
        QFETCH(bool, editListsBetween);
        SuggestionRig rig;
        rig.settings.setAutoSubmitAppNames({QStringLiteral("Mail")});
        AutoEnterWordLimits limits;
        limits.insert(QStringLiteral("app:mail"), AutoEnterWordLimit{true, 3});
        rig.settings.setAutoSubmitWordLimits(limits);
        std::optional<AutoSendSuggestionController::Snapshot> snapshot;
        QObject::connect(&rig.suggestion, &AutoSendSuggestionController::autoEnterTurnedOn,
                         [&](const QString &message, const QString &, const AutoSendSuggestionController::Snapshot &s) {
                             QCOMPARE(message, QStringLiteral("Auto Enter on for Notes"));
                             snapshot = s;
                         });
        QSignalSpy restored(&rig.suggestion, &AutoSendSuggestionController::preferenceRestored);

        rig.suggestion.turnOnAutoEnter(std::nullopt, QStringLiteral("Notes"), QStringLiteral("Notes"));
        QVERIFY(snapshot);
        QVERIFY(rig.settings.autoSubmitEnabled());
        QVERIFY(AppSettings::containsApp(QStringLiteral("Notes"), rig.settings.autoSubmitAppNames()));
        QCOMPARE(snapshot->limitKey, std::optional<QString>(QStringLiteral("app:notes")));
        // The user sets a limit on the confirmation card.
        AutoEnterWordLimits withNotes = rig.settings.autoSubmitWordLimits();
        withNotes.insert(QStringLiteral("app:notes"), AutoEnterWordLimit{false, 15});
        rig.settings.setAutoSubmitWordLimits(withNotes);
        if (editListsBetween)
            rig.settings.setAutoSubmitSites({QStringLiteral("example.com")});

        rig.suggestion.undoTurnOn(*snapshot);
        QCOMPARE(restored.size(), 1);
        QCOMPARE(rig.settings.autoSubmitAppNames(), QStringList{"Mail"});
        QCOMPARE(rig.settings.autoSubmitWordLimits(), limits);
        QCOMPARE(rig.settings.autoSubmitEnabled(), editListsBetween);
    }
};

VANTORIX_TEST(AutoSendSuggestionTest)
#include "tst_AutoSendSuggestion.moc"

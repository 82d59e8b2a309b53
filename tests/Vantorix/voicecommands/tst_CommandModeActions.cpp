// The actions panel's content ("What can I say here?") and command mode's
// guess from partial transcripts, on the hand-driven clock.

#include "voicecommands/ActionsPanelController.h"
#include "voicecommands/CommandModePrediction.h"

#include "platform/Clock.h"
#include "platform/SchedulerSleep.h"

#include "support/TestRunner.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QString kSep = QString::fromUtf8(" \u203A ");

AppMenuAction command(const QStringList &titles, const QString &shortcut = {})
{
    return AppMenuAction{titles, titles.join(kSep), shortcut, {}, true};
}

struct PanelRig {
    ManualClock clock;
    std::optional<RunningApplication> front;
    // Each application's commands, and how long reading them takes.
    QHash<qint64, QList<AppMenuAction>> menus;
    QHash<qint64, qint64> readMs;
    int reads = 0;
    ActionsPanelController panel{services()};

    ActionsPanelController::Services services()
    {
        ActionsPanelController::Services s;
        s.frontmost = [this] { return front; };
        s.menuCommands = [this](std::optional<RunningApplication> app) -> QCoro::Task<QList<AppMenuAction>> {
            ++reads;
            co_await SchedulerSleep{clock, readMs.value(app->pid, 10), &panel};
            co_return menus.value(app->pid);
        };
        return s;
    }
};

VoiceRouteDecision openApp(const QString &utterance, const QString &app)
{
    VoiceRouteDecision d;
    d.utterance = utterance;
    d.intent = VoiceIntent::openApp;
    d.appName = app;
    return d;
}

struct PredictionRig {
    ManualClock clock;
    QStringList asked;
    qint64 answerMs = 100;
    CommandModePrediction prediction{services()};

    CommandModePrediction::Services services()
    {
        CommandModePrediction::Services s{clock, {}, {}};
        s.classify = [this](QString text,
                            ClassificationCancelHandle cancel) -> QCoro::Task<std::optional<VoiceRouteDecision>> {
            asked << text;
            co_await SchedulerSleep{clock, answerMs, &prediction};
            if (cancel->isCancelled())
                co_return std::nullopt;
            co_return openApp(text, text.section(' ', 1));
        };
        s.label = [](const VoiceRouteDecision &d) { return "Open " + d.appName.value_or(QString()); };
        return s;
    }
};

} // namespace

class CommandModeActionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void panelGroupsByTopLevelMenu()
    {
        QList<AppMenuAction> commands;
        for (int i = 1; i <= 30; ++i)
            commands << command({"File", QStringLiteral("Command %1").arg(i)});
        commands.insert(1, command({"Edit", "Undo"}, "Ctrl+Z"));
        commands << command({"File", "Recent", "a.txt"});
        const QList<ActionsPanelController::Group> groups = ActionsPanelController::groupsFor("Notes", commands);
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.at(0).id, QStringLiteral("menu-File"));
        QCOMPARE(groups.at(0).title, "Notes" + kSep + "File");
        QCOMPARE(groups.at(0).rows.size(), ActionsPanelController::kMaxRowsPerMenu);
        QCOMPARE(groups.at(0).rows.first().text, QStringLiteral("Command 1"));
        QCOMPARE(groups.at(0).rows.last().text, QStringLiteral("Command 18"));
        QCOMPARE(groups.at(1).rows, (QList<ActionsPanelController::Row>{{"Edit" + kSep + "Undo", "Undo", "Ctrl+Z"}}));
        QCOMPARE(groups.at(2), ActionsPanelController::builtInGroup());

        const QList<ActionsPanelController::Group> deep = ActionsPanelController::groupsFor(
            "Notes", {command({"File", "Recent", "a.txt"})});
        QCOMPARE(deep.first().rows.first().text, "Recent" + kSep + "a.txt");
        QCOMPARE(deep.first().rows.first().id, "File" + kSep + "Recent" + kSep + "a.txt");

        const ActionsPanelController::Group always = ActionsPanelController::builtInGroup();
        QCOMPARE(always.title, QStringLiteral("Always available"));
        QStringList ids;
        for (const auto &row : always.rows)
            ids << row.id;
        QCOMPARE(ids, (QStringList{"open", "web", "sys", "edit", "agent", "cmdmode"}));
        QCOMPARE(always.rows.at(4).hint, QStringLiteral("asks the agent"));
    }

    void panelShowsTheApplicationInFront()
    {
        PanelRig rig;
        QSignalSpy shown(&rig.panel, &ActionsPanelController::shownChanged);
        // Nothing in front: the heading names "this app", only the built-in group, nothing read.
        rig.panel.show();
        QCOMPARE(rig.panel.appName(), QStringLiteral("this app"));
        QCOMPARE(rig.panel.groups(), QList<ActionsPanelController::Group>{ActionsPanelController::builtInGroup()});
        QCOMPARE(rig.reads, 0);
        QVERIFY(rig.panel.isShown());

        // Two shows in a row: the later application's reading wins even when
        // the earlier one comes back last.
        rig.front = RunningApplication{10, "Notes", {}, {}, 1};
        rig.menus[10] = {command({"File", "New Note"}, "Ctrl+N")};
        rig.readMs[10] = 500;
        rig.panel.show();
        QVERIFY(rig.panel.isReading());
        QCOMPARE(rig.panel.groups().size(), 1);
        rig.front = RunningApplication{20, "Editor", {}, {}, 2};
        rig.menus[20] = {command({"Edit", "Undo"})};
        rig.panel.show();
        rig.clock.advance(600);
        QVERIFY(!rig.panel.isReading());
        QCOMPARE(rig.panel.appName(), QStringLiteral("Editor"));
        QCOMPARE(rig.panel.groups().size(), 2);
        QCOMPARE(rig.panel.groups().first().title, "Editor" + kSep + "Edit");
        QCOMPARE(shown.size(), 1); // shown once, refreshed in place

        rig.panel.hide();
        rig.panel.hide();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.last().first().toBool(), false);
    }

    void partialsAreClassifiedAheadOnce()
    {
        PredictionRig rig;
        rig.prediction.partial("  open calc ");
        QCOMPARE(rig.prediction.liveText(), QStringLiteral("open calc"));
        QCOMPARE(rig.prediction.label(), QString::fromUtf8("\u2026"));
        rig.clock.advance(200);
        rig.prediction.partial("open calculator");
        rig.clock.advance(CommandModePrediction::kDebounceMs - 1);
        QVERIFY(rig.asked.isEmpty());
        rig.clock.advance(1 + rig.answerMs);
        QCOMPARE(rig.asked, QStringList{"open calculator"});
        QCOMPARE(rig.prediction.label(), QStringLiteral("Open calculator"));

        // The final transcript, in other case and punctuation, takes the guess.
        const std::optional<VoiceRouteDecision> taken = rig.prediction.matching("Open Calculator.");
        QVERIFY(taken);
        QCOMPARE(taken->utterance, QStringLiteral("open calculator"));
        QCOMPARE(rig.asked.size(), 1);
        QVERIFY(!rig.prediction.matching("open the calculator"));

        rig.prediction.reset();
        QCOMPARE(rig.prediction.liveText(), QString());
        QCOMPARE(rig.prediction.label(), QString());
        QVERIFY(!rig.prediction.matching("open calculator"));
    }

    void lateAnswerForAnOlderPartialIsDropped()
    {
        PredictionRig rig;
        rig.answerMs = 1000;
        rig.prediction.partial("open term");
        rig.clock.advance(CommandModePrediction::kDebounceMs + 10); // asked, not answered
        QCOMPARE(rig.asked, QStringList{"open term"});
        rig.prediction.partial("open terminal");
        rig.clock.advance(900); // the newer text is asked; no answer yet
        QCOMPARE(rig.prediction.label(), QString::fromUtf8("\u2026"));
        QVERIFY(!rig.prediction.matching("open term"));
        rig.clock.advance(1000);
        QCOMPARE(rig.prediction.label(), QStringLiteral("Open terminal"));

        // A final transcript routed without a guess shows "…" until done.
        rig.prediction.routing("open the terminal please");
        QCOMPARE(rig.prediction.label(), QString::fromUtf8("\u2026"));
        QVERIFY(!rig.prediction.matching("open terminal"));
    }
};

VANTORIX_TEST(CommandModeActionsTest)
#include "tst_CommandModeActions.moc"

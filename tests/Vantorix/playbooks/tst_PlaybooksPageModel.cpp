// The playbooks page's state and flows over a service in memory: the list
// and its states, the inline row, deletion, opening with late answers
// dropped, the server switch, the details editor and the examples, and the
// answers for a playbook the user has left.

#include "FakePlaybooksClient.h"

#include "foundation/FoundationSettings.h"
#include "playbooks/PlaybookIconStore.h"
#include "playbooks/PlaybooksPageModel.h"
#include "playbooks/PlaybooksSettings.h"
#include "support/TestRunner.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QTest>

namespace {

using Area = PlaybooksPageModel::ListArea;

VantorixPlaybookExample example(const QString &id, const QString &input, const QString &output = {})
{
    VantorixPlaybookExample e;
    e.id = id;
    e.input = input;
    e.output = output.isNull() ? input : output;
    return e;
}

VantorixPlaybook playbook(const QString &id, const QString &name, QList<VantorixPlaybookExample> examples = {})
{
    VantorixPlaybook p;
    p.id = id;
    p.name = name;
    p.examples = examples;
    p.example_count = examples.size();
    p.created_at = QStringLiteral("2026-01-01T08:00:00Z");
    p.updated_at = QStringLiteral("2026-01-01T08:00:00.400Z");
    return p;
}

struct PageRig {
    FakePlaybooksClient client;
    UserDefaults defaults;
    ManualClock clock{QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC)};
    NotificationCenter notifications;
    PlaybookIconStore icons{defaults, [](const QString &name) { return !name.startsWith(QLatin1String("no.")); }};
    PlaybooksPageModel model{{client, icons, clock, &notifications, [] { return QStringLiteral("Menu"); }, {}}};

    PageRig()
    {
        model.setTimeZone(QTimeZone::utc());
        model.setLocale(QLocale(QStringLiteral("en_US")));
    }
    void withStored(QList<VantorixPlaybook> list) { client.stored = std::move(list); }
    QVariantMap storedIcons() const { return defaults.object(playbookssettings::kPlaybookIcons.name).toMap(); }
    void load()
    {
        model.loadPlaybooks();
        QTRY_VERIFY(!model.isLoading());
    }
    QStringList names() const
    {
        QStringList n;
        for (const VantorixPlaybook &p : model.playbooks())
            n << p.name;
        return n;
    }
    QStringList exampleInputs() const
    {
        QStringList n;
        for (const VantorixPlaybookExample &e : model.examples())
            n << e.input;
        return n;
    }
};

} // namespace

class PlaybooksPageModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsLoadingThenShowsTheEmptyState()
    {
        PageRig rig;
        QCOMPARE(rig.model.listArea(), Area::Loading);
        rig.load();
        QCOMPARE(rig.model.listArea(), Area::Empty);
        rig.model.requestNewPlaybook();
        QCOMPARE(rig.model.listArea(), Area::Nothing);
        rig.model.cancelNameField();
        QCOMPARE(rig.model.listArea(), Area::Empty);
        QCOMPARE(rig.model.listSubtitle(),
                 QStringLiteral("Prompts with examples that the chat and the Menu key follow"));
    }

    void aFailedFirstLoadShowsTheErrorAndRetryLoadsAgain()
    {
        PageRig rig;
        rig.client.failing.insert(QStringLiteral("GET /vantorix/playbooks"), 500);
        rig.load();
        QCOMPARE(rig.model.listArea(), Area::Error);
        QCOMPARE(*rig.model.error(), QStringLiteral("HTTP error: 500"));
        rig.client.failing.clear();
        rig.client.hold(QStringLiteral("GET /vantorix/playbooks"));
        rig.model.loadPlaybooks();
        QCOMPARE(rig.model.listArea(), Area::Loading);
        QVERIFY(!rig.model.error());
        rig.client.release(QStringLiteral("GET /vantorix/playbooks"));
        QTRY_COMPARE(rig.model.listArea(), Area::Empty);
    }

    // An answer that does not decode (a list without its "count") is told
    // as such, never in the decoder's words.
    void anUnreadableAnswerSaysSo()
    {
        PageRig rig;
        rig.client.unreadable.insert(QStringLiteral("GET /vantorix/playbooks"),
                                     QStringLiteral("Missing key \"count\""));
        rig.load();
        QCOMPARE(rig.model.listArea(), Area::Error);
        QCOMPARE(*rig.model.error(), QStringLiteral("The server's answer could not be read."));
    }

    void aFailedReloadKeepsTheListSilently()
    {
        PageRig rig;
        rig.withStored({playbook("a", "Alpha")});
        rig.load();
        rig.client.failing.insert(QStringLiteral("GET /vantorix/playbooks"), 500);
        rig.load();
        QCOMPARE(rig.model.listArea(), Area::Rows);
        QCOMPARE(rig.names(), QStringList{"Alpha"});
        QVERIFY(rig.model.error());
    }

    void aBlankNameIsNeverSent_data()
    {
        QTest::addColumn<bool>("renaming");
        QTest::newRow("create") << false;
        QTest::newRow("rename") << true;
    }
    void aBlankNameIsNeverSent()
    {
        QFETCH(bool, renaming);
        PageRig rig;
        rig.withStored({playbook("a", "Alpha")});
        rig.load();
        if (renaming)
            rig.model.requestRename(rig.model.playbooks().first());
        else
            rig.model.requestNewPlaybook();
        rig.model.setNewPlaybookName(QStringLiteral(" \n\t "));
        QVERIFY(!rig.model.canCommitName());
        const QStringList before = rig.client.calls;
        rig.model.commitNameField();
        QCOMPARE(rig.client.calls, before);
        QVERIFY(rig.model.showInlineAdd());
    }

    void aPaddedNameIsSentTrimmedAndTheNewPlaybookGoesLast()
    {
        PageRig rig;
        rig.withStored({playbook("a", "Alpha")});
        rig.load();
        rig.model.requestNewPlaybook();
        rig.model.setNewPlaybookName(QStringLiteral("  Sales follow-up \n"));
        rig.model.commitNameField();
        QTRY_COMPARE(rig.names(), (QStringList{"Alpha", "Sales follow-up"}));
        QVERIFY(!rig.model.showInlineAdd());
        QVERIFY(!rig.model.selectedPlaybook());
        // The default icon is never written.
        QVERIFY(rig.storedIcons().isEmpty());
    }

    void aChosenIconIsWrittenUnderTheAnswersIdOnlyAfterTheAnswer()
    {
        PageRig rig;
        rig.load();
        rig.model.requestNewPlaybook();
        rig.model.pickInlineIcon(QStringLiteral("envelope"));
        QCOMPARE(rig.model.inlineIcon(), QStringLiteral("envelope"));
        rig.model.setNewPlaybookName(QStringLiteral("Sales follow-up"));
        rig.client.hold(QStringLiteral("POST /vantorix/playbooks"));
        rig.model.commitNameField();
        QVERIFY(rig.storedIcons().isEmpty());
        rig.client.release(QStringLiteral("POST /vantorix/playbooks"));
        QTRY_COMPARE(rig.model.playbooks().size(), 1);
        const QString id = rig.model.playbooks().first().id;
        QCOMPARE(rig.storedIcons(), (QVariantMap{{id, QStringLiteral("envelope")}}));
        QCOMPARE(rig.model.symbolFor(rig.model.playbooks().first()), QStringLiteral("envelope"));
        QCOMPARE(rig.model.newPlaybookIcon(), QStringLiteral("doc.text"));
    }

    void aFailedCreateKeepsTheRowAndItsText()
    {
        PageRig rig;
        rig.load();
        rig.client.failing.insert(QStringLiteral("POST /vantorix/playbooks"), 500);
        rig.model.requestNewPlaybook();
        rig.model.setNewPlaybookName(QStringLiteral("X"));
        rig.model.commitNameField();
        QTRY_VERIFY(rig.model.error());
        QVERIFY(rig.model.showInlineAdd());
        QCOMPARE(rig.model.newPlaybookName(), QStringLiteral("X"));
    }

    void aRenameAnswerWithoutCountsKeepsTheOldOnes()
    {
        PageRig rig;
        rig.withStored({playbook("a", "Alpha", {example("e1", "one")})});
        rig.load();
        rig.client.renameAnswerHasCounts = false;
        rig.model.requestRename(rig.model.playbooks().first());
        QCOMPARE(rig.model.newPlaybookName(), QStringLiteral("Alpha"));
        rig.model.setNewPlaybookName(QStringLiteral(" Beta "));
        rig.model.commitNameField();
        QTRY_COMPARE(rig.names(), QStringList{"Beta"});
        QCOMPARE(rig.model.playbooks().first().example_count, std::optional<qint64>(1));
        QCOMPARE(rig.model.playbooks().first().examples->size(), 1);
        QVERIFY(!rig.model.editingPlaybookId());
    }

    void aLateOpenAnswerIsDropped_data()
    {
        QTest::addColumn<bool>("thenOpenB");
        QTest::newRow("open A then B") << true;
        QTest::newRow("open A, back") << false;
    }
    void aLateOpenAnswerIsDropped()
    {
        QFETCH(bool, thenOpenB);
        PageRig rig;
        rig.withStored({playbook("a", "Alpha"), playbook("b", "Beta")});
        rig.load();
        // The service's copy of A has examples the list's copy lacks.
        rig.client.find("a")->examples = QList<VantorixPlaybookExample>{example("ea", "from A")};
        rig.client.hold(QStringLiteral("GET /vantorix/playbooks/a"));
        rig.model.openRow(rig.model.playbooks().at(0));
        if (thenOpenB)
            rig.model.openRow(rig.model.playbooks().at(1));
        else
            rig.model.closePlaybook();
        rig.client.release(QStringLiteral("GET /vantorix/playbooks/a"));
        QTRY_VERIFY(rig.client.held.isEmpty());
        QTest::qWait(20);
        if (thenOpenB) {
            QCOMPARE(rig.model.selectedPlaybook()->id, QStringLiteral("b"));
            QVERIFY(rig.exampleInputs().isEmpty());
        } else {
            QVERIFY(!rig.model.selectedPlaybook());
            QVERIFY(rig.model.examples().isEmpty());
        }
    }

    void anOpenAnswerRefinesTheOpenedPlaybook()
    {
        PageRig rig;
        VantorixPlaybook listed = playbook("a", "Alpha");
        listed.examples.reset();
        rig.withStored({listed});
        rig.load();
        rig.client.find("a")->examples = QList<VantorixPlaybookExample>{example("ea", "from A")};
        rig.model.openRow(rig.model.playbooks().first());
        QTRY_COMPARE(rig.exampleInputs(), QStringList{"from A"});
        QCOMPARE(rig.model.openedSubtitle(), QStringLiteral("1 example \u00B7 Created today"));
    }

    void deletingAsksFirstAndRemovesTheIcon()
    {
        PageRig rig;
        rig.withStored({playbook("a", "Alpha"), playbook("b", "Beta")});
        rig.load();
        rig.icons.setSymbol(QStringLiteral("envelope"), QStringLiteral("a"));
        rig.model.requestDeletePlaybook(rig.model.playbooks().first());
        QCOMPARE(rig.model.pendingDelete()->title(), QStringLiteral("Delete \u201CAlpha\u201D?"));
        QVERIFY(!rig.client.calls.contains(QStringLiteral("DELETE /vantorix/playbooks/a")));
        rig.model.confirmPendingDelete();
        QVERIFY(!rig.model.pendingDelete());
        QTRY_COMPARE(rig.names(), QStringList{"Beta"});
        QVERIFY(rig.storedIcons().isEmpty());
    }

    void deletingThePlaybookUnderRenameClosesTheRow()
    {
        PageRig rig;
        rig.withStored({playbook("a", "Alpha")});
        rig.load();
        rig.model.requestRename(rig.model.playbooks().first());
        rig.model.requestDeletePlaybook(rig.model.playbooks().first());
        rig.model.confirmPendingDelete();
        QTRY_VERIFY(rig.model.playbooks().isEmpty());
        QVERIFY(!rig.model.showInlineAdd());
        QVERIFY(!rig.model.editingPlaybookId());
        QVERIFY(rig.model.newPlaybookName().isEmpty());
    }

    void aFailedDeleteKeepsThePlaybook()
    {
        PageRig rig;
        rig.withStored({playbook("a", "Alpha")});
        rig.load();
        rig.client.failing.insert(QStringLiteral("DELETE /vantorix/playbooks/a"), 500);
        rig.model.requestDeletePlaybook(rig.model.playbooks().first());
        rig.model.confirmPendingDelete();
        QTRY_VERIFY(rig.model.error());
        QCOMPARE(rig.names(), QStringList{"Alpha"});
    }

    void theServerSwitchClosesEverythingAndReloads()
    {
        PageRig rig;
        rig.withStored({playbook("a", "Alpha")});
        rig.load();
        rig.model.openRow(rig.model.playbooks().first());
        rig.model.beginEditingDetails(*rig.model.selectedPlaybook());
        rig.model.toggleAddExample();
        rig.client.stored = {playbook("z", "Zeta")};
        rig.notifications.post(foundationsettings::kLocalServerModeChanged);
        QVERIFY(!rig.model.selectedPlaybook());
        QVERIFY(!rig.model.isEditingDetails());
        QVERIFY(!rig.model.showAddExample());
        QTRY_COMPARE(rig.names(), QStringList{"Zeta"});
    }

    void savingDetailsSendsWhatWasTyped_data()
    {
        QTest::addColumn<QString>("triggers");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QStringList>("sentTriggers"); // {"-"}: left out
        QTest::addColumn<QString>("sentDescription"); // "-": left out
        QTest::addColumn<QString>("sentPrompt");
        QTest::newRow("pieces trimmed, repeats kept") << ",, a , ,b,a"
                                                      << " d "
                                                      << "\n  line one\nline two \n"
                                                      << QStringList{"a", "b", "a"} << "d"
                                                      << "line one\nline two";
        QTest::newRow("only commas: no key") << " , ,,"
                                             << ""
                                             << "  " << QStringList{"-"} << "-"
                                             << "-";
        QTest::newRow("the desktop test's phrases") << "follow up, chase"
                                                    << "-x-"
                                                    << "p" << QStringList{"follow up", "chase"} << "-x-"
                                                    << "p";
    }
    void savingDetailsSendsWhatWasTyped()
    {
        QFETCH(QString, triggers);
        QFETCH(QString, description);
        QFETCH(QString, prompt);
        QFETCH(QStringList, sentTriggers);
        QFETCH(QString, sentDescription);
        QFETCH(QString, sentPrompt);
        PageRig rig;
        rig.withStored({playbook("a", "Alpha")});
        rig.load();
        rig.model.editDetailsOfRow(rig.model.playbooks().first());
        QVERIFY(rig.model.isEditingDetails());
        QCOMPARE(rig.model.detailName(), QStringLiteral("Alpha"));
        rig.model.setDetailName(QStringLiteral("  Alpha 2 "));
        rig.model.setDetailTriggers(triggers);
        rig.model.setDetailDescription(description);
        rig.model.setDetailSystemPrompt(prompt);
        rig.model.saveDetails();
        QTRY_COMPARE(rig.client.updates.size(), 1);
        const FakePlaybooksClient::Update &u = rig.client.updates.first();
        QCOMPARE(u.name, QStringLiteral("Alpha 2"));
        QCOMPARE(u.triggers.value_or(QStringList{"-"}), sentTriggers);
        QCOMPARE(u.description.value_or(QStringLiteral("-")), sentDescription);
        QCOMPARE(u.systemPrompt.value_or(QStringLiteral("-")), sentPrompt);
        // The reloaded copy is shown and the form closes.
        QTRY_VERIFY(!rig.model.isEditingDetails());
        QCOMPARE(rig.model.selectedPlaybook()->name, QStringLiteral("Alpha 2"));
        QCOMPARE(rig.names(), QStringList{"Alpha 2"});
        QVERIFY(rig.model.detailTriggers().isEmpty());
    }

    void aBlankDetailNameIsNeverSent()
    {
        PageRig rig;
        rig.withStored({playbook("a", "Alpha")});
        rig.load();
        rig.model.editDetailsOfRow(rig.model.playbooks().first());
        rig.model.setDetailName(QStringLiteral("  \n"));
        QVERIFY(!rig.model.canSaveDetails());
        rig.model.saveDetails();
        QTest::qWait(10);
        QVERIFY(rig.client.updates.isEmpty());
    }

    void aFailedSaveKeepsTheFormOpen()
    {
        PageRig rig;
        rig.withStored({playbook("a", "Alpha")});
        rig.load();
        rig.model.editDetailsOfRow(rig.model.playbooks().first());
        rig.client.failing.insert(QStringLiteral("PUT /vantorix/playbooks/a"), 500);
        rig.model.setDetailTriggers(QStringLiteral("x"));
        rig.model.saveDetails();
        QTRY_VERIFY(rig.model.error());
        QVERIFY(rig.model.isEditingDetails());
        QCOMPARE(rig.model.detailTriggers(), QStringLiteral("x"));
    }

    void aLateSaveOfAnotherPlaybookLeavesTheOpenedOne()
    {
        PageRig rig;
        rig.withStored(
            {playbook("a", "Alpha", {example("ea", "from A")}), playbook("b", "Beta", {example("eb", "from B")})});
        rig.load();
        rig.model.editDetailsOfRow(rig.model.playbooks().at(0));
        rig.model.setDetailName(QStringLiteral("Alpha 2"));
        // The save's reload of A waits; meanwhile the user opens B and edits it.
        QTRY_COMPARE(rig.model.selectedPlaybook()->name, QStringLiteral("Alpha"));
        rig.client.hold(QStringLiteral("GET /vantorix/playbooks/a"));
        rig.model.saveDetails();
        QTRY_COMPARE(rig.client.updates.size(), 1);
        rig.model.editDetailsOfRow(rig.model.playbooks().at(1));
        QTRY_COMPARE(rig.exampleInputs(), QStringList{"from B"});
        rig.client.release(QStringLiteral("GET /vantorix/playbooks/a"));
        QTRY_COMPARE(rig.names(), (QStringList{"Alpha 2", "Beta"}));
        QCOMPARE(rig.model.selectedPlaybook()->name, QStringLiteral("Beta"));
        QCOMPARE(rig.exampleInputs(), QStringList{"from B"});
        QVERIFY(rig.model.isEditingDetails());
        QCOMPARE(rig.model.detailName(), QStringLiteral("Beta"));
    }

    void aNewExampleIsSentTrimmedAsInputAndOutput()
    {
        PageRig rig;
        rig.withStored({playbook("a", "Alpha")});
        rig.load();
        rig.model.openRow(rig.model.playbooks().first());
        rig.model.toggleAddExample();
        rig.model.setNewExampleText(QStringLiteral(" \n "));
        QVERIFY(!rig.model.canAddExample());
        rig.model.addExample();
        rig.model.setNewExampleText(QStringLiteral(" text \n"));
        QVERIFY(rig.model.canAddExample());
        const int listLoads = rig.client.calls.count(QStringLiteral("GET /vantorix/playbooks"));
        rig.model.addExample();
        QTRY_COMPARE(rig.exampleInputs(), QStringList{"text"});
        QCOMPARE(rig.client.exampleTexts, QStringList{"text"});
        QCOMPARE(rig.model.examples().first().output, QStringLiteral("text"));
        QVERIFY(!rig.model.showAddExample());
        QTRY_COMPARE(rig.client.calls.count(QStringLiteral("GET /vantorix/playbooks")), listLoads + 1);
    }

    void editingStartsFromTheInputAndOneEditAtATime()
    {
        PageRig rig;
        rig.withStored({playbook("a", "Alpha", {example("e1", "in one", "out one"), example("e2", "in two")})});
        rig.load();
        rig.model.openRow(rig.model.playbooks().first());
        QTRY_COMPARE(rig.model.examples().size(), 2);
        rig.model.beginEditingExample(rig.model.examples().at(0));
        QCOMPARE(rig.model.editingExampleText(), QStringLiteral("in one"));
        // A second edit replaces the first.
        rig.model.beginEditingExample(rig.model.examples().at(1));
        QCOMPARE(*rig.model.editingExampleId(), QStringLiteral("e2"));
        QCOMPARE(rig.model.editingExampleText(), QStringLiteral("in two"));
        // "Add example" ends the edit unsaved.
        rig.model.toggleAddExample();
        QVERIFY(!rig.model.editingExampleId());
        QVERIFY(rig.model.showAddExample());
        rig.model.cancelAddExample();
        rig.model.beginEditingExample(rig.model.examples().at(0));
        rig.model.setEditingExampleText(QStringLiteral("  new text "));
        rig.model.saveEditedExample(rig.model.examples().at(0), *rig.model.selectedPlaybook());
        QTRY_VERIFY(!rig.model.editingExampleId());
        QCOMPARE(rig.model.examples().at(0).input, QStringLiteral("new text"));
        QCOMPARE(rig.model.examples().at(0).output, QStringLiteral("new text"));
        QCOMPARE(rig.exampleInputs(), (QStringList{"new text", "in two"}));
    }

    void anExampleAnswerForAPlaybookLeftBehindChangesOnlyTheList_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("add") << "add";
        QTest::newRow("edit") << "edit";
        QTest::newRow("delete") << "delete";
    }
    void anExampleAnswerForAPlaybookLeftBehindChangesOnlyTheList()
    {
        QFETCH(QString, change);
        PageRig rig;
        rig.withStored(
            {playbook("a", "Alpha", {example("ea", "from A")}), playbook("b", "Beta", {example("eb", "from B")})});
        rig.load();
        rig.model.openRow(rig.model.playbooks().at(0));
        QTRY_COMPARE(rig.exampleInputs(), QStringList{"from A"});
        const VantorixPlaybook a = *rig.model.selectedPlaybook();
        QString call;
        if (change == QLatin1String("add")) {
            call = QStringLiteral("POST /vantorix/playbooks/a/examples");
            rig.client.hold(call);
            rig.model.toggleAddExample();
            rig.model.setNewExampleText(QStringLiteral("late"));
            rig.model.addExample();
        } else if (change == QLatin1String("edit")) {
            call = QStringLiteral("PUT /vantorix/playbooks/a/examples/ea");
            rig.client.hold(call);
            rig.model.beginEditingExample(rig.model.examples().first());
            rig.model.setEditingExampleText(QStringLiteral("late"));
            rig.model.saveEditedExample(rig.model.examples().first(), a);
        } else {
            call = QStringLiteral("DELETE /vantorix/playbooks/a/examples/ea");
            rig.client.hold(call);
            rig.model.requestDeleteExample(rig.model.examples().first(), a);
            QCOMPARE(rig.model.pendingDelete()->title(), QStringLiteral("Delete this example?"));
            rig.model.confirmPendingDelete();
        }
        rig.model.openRow(rig.model.playbooks().at(1));
        QTRY_COMPARE(rig.exampleInputs(), QStringList{"from B"});
        // B's own editor, open when A's answer lands, stays as the user left it.
        rig.model.toggleAddExample();
        rig.model.setNewExampleText(QStringLiteral("typing for B"));
        const int listLoads = rig.client.calls.count(QStringLiteral("GET /vantorix/playbooks"));
        rig.client.release(call);
        QTRY_COMPARE(rig.client.calls.count(QStringLiteral("GET /vantorix/playbooks")), listLoads + 1);
        QTest::qWait(10);
        QCOMPARE(rig.model.selectedPlaybook()->id, QStringLiteral("b"));
        QCOMPARE(rig.exampleInputs(), QStringList{"from B"});
        QVERIFY(rig.model.showAddExample());
        QCOMPARE(rig.model.newExampleText(), QStringLiteral("typing for B"));
    }
};

VANTORIX_TEST(PlaybooksPageModelTest)
#include "tst_PlaybooksPageModel.moc"

// The voice shortcuts page's state and flows over a service in memory: the
// list's states, the create, update and delete flows with the shared list
// fetched again at once, the newest load winning, the "Show" highlight, the
// voice agent's options and the editor with its steps.

#include "FakeShortcutsClient.h"

#include "agent/core/AgentSettings.h"
#include "shortcuts/ShortcutsPageModel.h"
#include "support/TestRunner.h"
#include "voicecommands/core/VoiceShortcutList.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

using Area = ShortcutsPageModel::ListArea;
using Block = ShortcutsPageModel::StateBlock;

VoiceCommand storedShortcut(const QString &id, const QString &phrase, const QString &mode = QStringLiteral("exact"),
                            bool enabled = true)
{
    VoiceCommand c;
    c.id = id;
    c.triggerPhrase = phrase;
    c.matchMode = mode;
    c.actionType = QStringLiteral("open_web_page");
    c.actionConfig = {{QStringLiteral("url"), QStringLiteral("https://example.com/") + id}};
    c.iconName = QStringLiteral("globe");
    c.iconColor = QStringLiteral("#007AFF");
    c.isEnabled = enabled;
    return c;
}

QCoro::Task<QList<VoiceCommand>> sharedListFetch(FakeShortcutsClient *client, int *fetches)
{
    ++*fetches;
    QList<VoiceCommand> copy = client->stored;
    co_return copy;
}

QCoro::Task<QList<ActionCatalogEntry>> emptyCatalogFetch()
{
    co_return QList<ActionCatalogEntry>();
}

struct ShortcutsRig {
    FakeShortcutsClient client;
    UserDefaults defaults;
    ManualClock clock;
    int storeFetches = 0;
    VoiceShortcutList store{[this] { return sharedListFetch(&client, &storeFetches); }, clock};
    bool agentRunning = false;
    int deactivations = 0;
    ShortcutsPageModel model{{client,
                              store,
                              defaults,
                              clock,
                              [this] { return agentRunning; },
                              [this] {
                                  ++deactivations;
                                  agentRunning = false;
                              },
                              {}}};

    ShortcutsRig()
    {
        store.setCatalogFetch(&emptyCatalogFetch);
        model.setLocale(QLocale(QStringLiteral("en_US")));
    }
    void load()
    {
        model.loadCommands();
        QTRY_VERIFY(!model.isLoading());
    }
    void show()
    {
        model.pageShown();
        QTRY_VERIFY(!model.isLoading());
        QTRY_VERIFY(!model.actionsCatalog().isEmpty());
    }
    QStringList phrases() const
    {
        QStringList out;
        for (const VoiceCommand &c : model.commands())
            out << c.triggerPhrase;
        return out;
    }
    QStringList sharedPhrases() const
    {
        QStringList out;
        for (const VoiceCommand &c : store.commands())
            out << c.triggerPhrase;
        return out;
    }
    // A new shortcut: the phrase, one web step.
    void fillNewWebShortcut(const QString &phrase, const QString &url)
    {
        model.startNewShortcut();
        model.setFormTrigger(phrase);
        model.setStepAction(QStringLiteral("open_web_page"), 0);
        model.setStepConfigValue(QStringLiteral("url"), url, 0);
    }
};

} // namespace

class ShortcutsPageModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The header says when a shortcut's phrase counts: at the start of a dictation.
    void theHeaderSaysWhereThePhraseGoes()
    {
        QCOMPARE(ShortcutsPageModel::headerTitle(), QStringLiteral("Shortcuts"));
        QCOMPARE(ShortcutsPageModel::headerSubtitle(),
                 QStringLiteral("Say a phrase at the start of a dictation to run an action"));
    }

    void theFirstLoadShowsTheLoadingRowOnly()
    {
        ShortcutsRig rig;
        rig.client.stored = {storedShortcut("a", "open mail")};
        rig.client.holdNext(QStringLiteral("GET /vantorix/commands"));
        rig.model.pageShown();
        QCOMPARE(rig.model.listArea(), Area::LoadingRow);
        QCOMPARE(rig.model.stateBlock(), Block::None);
        rig.client.release(QStringLiteral("GET /vantorix/commands"));
        QTRY_VERIFY(!rig.model.isLoading());
        QCOMPARE(rig.model.listArea(), Area::Rows);
        QCOMPARE(rig.phrases(), QStringList{"open mail"});
    }

    void aFailedFirstLoadShowsTheErrorBlockAndTriesAgain()
    {
        ShortcutsRig rig;
        rig.client.failing.insert(QStringLiteral("GET /vantorix/commands"), 500);
        rig.load();
        QCOMPARE(rig.model.stateBlock(), Block::Error);
        QCOMPARE(rig.model.error().value_or(QString()), QStringLiteral("HTTP error: 500"));
        QVERIFY(!rig.model.refreshNotice());
        // "Try again": the loading row until the next answer.
        rig.client.failing.clear();
        rig.client.holdNext(QStringLiteral("GET /vantorix/commands"));
        rig.model.loadCommands();
        QCOMPARE(rig.model.listArea(), Area::LoadingRow);
        QCOMPARE(rig.model.stateBlock(), Block::None);
        rig.client.release(QStringLiteral("GET /vantorix/commands"));
        QTRY_VERIFY(!rig.model.isLoading());
        QCOMPARE(rig.model.stateBlock(), Block::Empty);
    }

    void aFailedReloadKeepsTheRowsWithANotice()
    {
        ShortcutsRig rig;
        rig.client.stored = {storedShortcut("a", "open mail")};
        rig.load();
        rig.client.failing.insert(QStringLiteral("GET /vantorix/commands"), 500);
        rig.load();
        QCOMPARE(rig.phrases(), QStringList{"open mail"});
        QCOMPARE(rig.model.refreshNotice().value_or(QString()),
                 QString::fromUtf8("Couldn’t refresh your shortcuts. HTTP error: 500"));
        QCOMPARE(rig.model.stateBlock(), Block::None);
    }

    void anEmptyListWithTheNewFormShowsNoEmptyBlock()
    {
        ShortcutsRig rig;
        rig.load();
        QCOMPARE(rig.model.stateBlock(), Block::Empty);
        rig.model.startNewShortcut();
        QCOMPARE(rig.model.stateBlock(), Block::None);
    }

    void aCreateFetchesTheSharedListAtOnceThenReloads()
    {
        ShortcutsRig rig;
        rig.show();
        rig.fillNewWebShortcut(QStringLiteral("  open notes  "), QStringLiteral("http://127.0.0.1/notes"));
        QVERIFY(rig.model.canSave());
        rig.client.holdNext(QStringLiteral("POST /vantorix/commands"));
        rig.model.save();
        QVERIFY(rig.model.isSaving());
        // One save at a time.
        rig.model.save();
        rig.model.submitPhrase();
        rig.client.release(QStringLiteral("POST /vantorix/commands"));
        QTRY_VERIFY(!rig.model.isSaving());
        QTRY_VERIFY(!rig.model.isLoading());
        QCOMPARE(rig.client.calls,
                 (QStringList{"GET /vantorix/commands", "POST /vantorix/commands", "GET /vantorix/commands"}));
        const VoiceCommandCreateInput sent = rig.client.created.first();
        QCOMPARE(sent.triggerPhrase, QStringLiteral("open notes"));
        QCOMPARE(sent.matchMode, QStringLiteral("starts_with"));
        QCOMPARE(sent.actionType, QStringLiteral("open_web_page"));
        QCOMPARE(sent.actionConfig, (StringMap{{"url", "http://127.0.0.1/notes"}}));
        QCOMPARE(sent.iconName, QStringLiteral("globe"));
        QCOMPARE(sent.sortOrder, qint64(0));
        // Dictation's list holds the phrase at once: no clock moved, no 300 s wait.
        QCOMPARE(rig.storeFetches, 1);
        QCOMPARE(rig.sharedPhrases(), QStringList{"open notes"});
        QCOMPARE(rig.phrases(), QStringList{"open notes"});
        QVERIFY(!rig.model.isFormOpen());
        QCOMPARE(rig.model.formTrigger(), QString());
    }

    // A load started before the create answers last: the newest load's list stays.
    void aSlowEarlierLoadDoesNotHideANewShortcut()
    {
        ShortcutsRig rig;
        rig.client.holdNext(QStringLiteral("GET /vantorix/commands"));
        rig.model.loadCommands();
        rig.fillNewWebShortcut(QStringLiteral("open notes"), QStringLiteral("http://x/notes"));
        rig.model.save();
        QTRY_COMPARE(rig.client.calls.size(), 3);
        QTRY_COMPARE(rig.phrases(), QStringList{"open notes"});
        QVERIFY(!rig.model.isLoading());
        rig.client.release(QStringLiteral("GET /vantorix/commands"));
        QTest::qWait(50);
        QCOMPARE(rig.phrases(), QStringList{"open notes"});
        QVERIFY(!rig.model.isLoading());
    }

    void aFailedCreateKeepsTheFormWithItsMessage()
    {
        ShortcutsRig rig;
        rig.show();
        rig.client.failing.insert(QStringLiteral("POST /vantorix/commands"), 500);
        rig.fillNewWebShortcut(QStringLiteral("open notes"), QStringLiteral("http://x/notes"));
        rig.model.save();
        QTRY_VERIFY(!rig.model.isSaving());
        QCOMPARE(rig.model.actionError().value_or(QString()), QStringLiteral("HTTP error: 500"));
        QVERIFY(rig.model.showAddForm());
        QCOMPARE(rig.model.formTrigger(), QStringLiteral("open notes"));
        // Shown by the form, not as a notice.
        QVERIFY(!rig.model.actionErrorNotice());
        QCOMPARE(rig.storeFetches, 0);
    }

    void anUpdateShowsTheServicesCopyAndKeepsItsPlace()
    {
        ShortcutsRig rig;
        rig.client.stored = {storedShortcut("a", "open mail"), storedShortcut("b", "open docs")};
        rig.show();
        rig.model.startEditing(rig.model.commands().at(1));
        QCOMPARE(rig.model.formTitle(), QStringLiteral("Edit shortcut"));
        QCOMPARE(rig.model.saveTitle(), QStringLiteral("Save changes"));
        QCOMPARE(rig.model.matchModeCaption(), QStringLiteral("Runs when it is the only thing you say."));
        rig.client.holdNext(QStringLiteral("GET /vantorix/commands"));
        rig.model.setFormTrigger(QStringLiteral("a | b"));
        rig.model.save();
        QTRY_VERIFY(!rig.model.isSaving());
        // The returned copy is in place before the reload answers.
        QCOMPARE(rig.phrases(), (QStringList{"open mail", "a | b"}));
        QVERIFY(rig.model.isLoading());
        const VoiceCommandUpdateInput sent = rig.client.updated.first().second;
        QCOMPARE(rig.client.updated.first().first, QStringLiteral("b"));
        QCOMPARE(sent.triggerPhrase, std::optional<QString>(QStringLiteral("a | b")));
        QCOMPARE(sent.matchMode, std::optional<QString>(QStringLiteral("exact")));
        QVERIFY(!sent.sortOrder);
        QCOMPARE(rig.storeFetches, 1);
        rig.client.release(QStringLiteral("GET /vantorix/commands"));
        QTRY_VERIFY(!rig.model.isLoading());
        QVERIFY(!rig.model.isFormOpen());
    }

    void aFailedDeleteKeepsTheRowWithDismiss()
    {
        ShortcutsRig rig;
        rig.client.stored = {storedShortcut("a", "open mail")};
        rig.show();
        rig.client.failing.insert(QStringLiteral("DELETE /vantorix/commands/a"), 500);
        rig.model.deleteCommand(rig.model.commands().first());
        QTRY_VERIFY(rig.model.actionError());
        QCOMPARE(rig.phrases(), QStringList{"open mail"});
        QCOMPARE(rig.model.actionErrorNotice().value_or(QString()), QStringLiteral("HTTP error: 500"));
        // While a form is open the form shows it instead.
        rig.model.startNewShortcut();
        rig.model.setFormTrigger(QStringLiteral("x"));
        rig.model.deleteCommand(rig.model.commands().first());
        QTRY_VERIFY(rig.model.actionError());
        QVERIFY(!rig.model.actionErrorNotice());
        rig.model.cancelEditing();
        rig.model.deleteCommand(rig.model.commands().first());
        QTRY_VERIFY(rig.model.actionErrorNotice());
        rig.model.dismissActionError();
        QVERIFY(!rig.model.actionErrorNotice());
        QCOMPARE(rig.storeFetches, 0);
    }

    void aDeleteRemovesTheRowOnceTheServiceConfirms()
    {
        ShortcutsRig rig;
        rig.client.stored = {storedShortcut("a", "open mail"), storedShortcut("b", "open docs")};
        rig.show();
        rig.client.holdNext(QStringLiteral("DELETE /vantorix/commands/a"));
        rig.model.deleteCommand(rig.model.commands().first());
        QTest::qWait(20);
        QCOMPARE(rig.phrases(), (QStringList{"open mail", "open docs"}));
        rig.client.release(QStringLiteral("DELETE /vantorix/commands/a"));
        QTRY_COMPARE(rig.phrases(), QStringList{"open docs"});
        QCOMPARE(rig.storeFetches, 1);
        QCOMPARE(rig.sharedPhrases(), QStringList{"open docs"});
    }

    void rowNotes_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("secondPhrase");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("warning");
        QTest::newRow("turned off") << false << "open mail"
                                    << "Turned off" << false;
        QTest::newRow("a duplicate") << true << "Open Mail"
                                     << QString::fromUtf8(
                                            "An earlier shortcut already uses “Open Mail”. Only the first one runs.")
                                     << true;
        QTest::newRow("nothing") << true << "open docs" << QString() << false;
    }
    void rowNotes()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, secondPhrase);
        QFETCH(QString, note);
        QFETCH(bool, warning);
        ShortcutsRig rig;
        rig.client.stored = {storedShortcut("a", "open mail"), storedShortcut("b", secondPhrase, "exact", enabled)};
        rig.load();
        const ShortcutsPageModel::Row row = rig.model.row(rig.model.commands().at(1));
        QCOMPARE(row.note.value_or(QString()), note);
        QCOMPARE(row.noteIsWarning, warning);
    }

    void showHighlightsTheFlaggedRowsForAWhile()
    {
        ShortcutsRig rig;
        rig.client.stored = {storedShortcut("a", "go"), storedShortcut("b", "other"), storedShortcut("c", "go"),
                             storedShortcut("d", "Go")};
        rig.load();
        QCOMPARE(rig.model.duplicatesNotice().value_or(QString()),
                 QString::fromUtf8("3 shortcuts use the phrase “go”. Only the first one runs."));
        QCOMPARE(rig.model.revealDuplicates(), std::optional<QString>(QStringLiteral("c")));
        QCOMPARE(rig.model.flashedCommandIds(), (QSet<QString>{"c", "d"}));
        QVERIFY(rig.model.row(rig.model.commands().at(3)).isFlashed);
        rig.clock.advance(ShortcutsPageModel::kFlashMs - 1);
        QCOMPARE(rig.model.flashedCommandIds().size(), 2);
        rig.clock.advance(1);
        QVERIFY(rig.model.flashedCommandIds().isEmpty());
    }

    void showWithoutDuplicatesDoesNothing()
    {
        ShortcutsRig rig;
        rig.client.stored = {storedShortcut("a", "go")};
        rig.load();
        QVERIFY(!rig.model.revealDuplicates());
        QCOMPARE(rig.clock.pendingTimers(), 0);
    }

    void turningTheAgentOff_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("deactivations");
        QTest::newRow("while agent mode runs") << true << 1;
        QTest::newRow("while idle") << false << 0;
    }
    void turningTheAgentOff()
    {
        QFETCH(bool, running);
        QFETCH(int, deactivations);
        ShortcutsRig rig;
        rig.agentRunning = running;
        rig.model.toggleAgentOptions();
        QVERIFY(rig.model.agentOptionsShown());
        rig.model.setAgentEnabled(false);
        QTRY_VERIFY(!rig.model.agentOptionsOpen());
        QCOMPARE(rig.deactivations, deactivations);
        QCOMPARE(rig.defaults.boolValue(agentsettings::kCommandEnabled.name), false);
        // Turned on again: the row alone, nothing ended.
        rig.model.setAgentEnabled(true);
        QTest::qWait(10);
        QVERIFY(!rig.model.agentOptionsShown());
        QCOMPARE(rig.deactivations, deactivations);
    }

    void anEmptyAgentPhraseReadsAsTheExample()
    {
        ShortcutsRig rig;
        rig.model.setAgentPhrase(QStringLiteral(""));
        QCOMPARE(rig.defaults.string(agentsettings::kTriggerPhrase.name), QString());
        QCOMPARE(rig.model.agentPhraseCaption(),
                 QString::fromUtf8("For example: “agent, what is the tallest mountain on Earth?”"));
        rig.model.setAgentPhrase(QStringLiteral("  jarvis "));
        QCOMPARE(rig.model.agentTitle().plainText(), QString::fromUtf8("“jarvis …” → An AI agent answers out loud"));
        rig.model.setAgentSpeaksResponses(false);
        QCOMPARE(rig.model.agentTitle().plainText(), QString::fromUtf8("“jarvis …” → An AI agent answers on screen"));
    }

    void aNewFormStartsAtTheStartAndNeedsAnAction()
    {
        ShortcutsRig rig;
        rig.show();
        rig.model.startNewShortcut();
        QCOMPARE(rig.model.formTitle(), QStringLiteral("New shortcut"));
        QCOMPARE(rig.model.saveTitle(), QStringLiteral("Add shortcut"));
        QCOMPARE(rig.model.formMatchMode(), QStringLiteral("starts_with"));
        QCOMPARE(rig.model.matchModeCaption(), QStringLiteral("Runs when it is the first thing you say."));
        QVERIFY(rig.model.formEnabled());
        QCOMPARE(rig.model.formActions().size(), 1);
        QVERIFY(!rig.model.canSave());
        rig.model.setFormTrigger(QStringLiteral("   "));
        rig.model.setStepAction(QStringLiteral("mute"), 0);
        QVERIFY(!rig.model.canSave());
        rig.model.submitPhrase();
        QVERIFY(!rig.model.isSaving());
        rig.model.setFormTrigger(QStringLiteral("be quiet"));
        QVERIFY(rig.model.canSave());
        // "New shortcut" again keeps what was typed; Escape ("Cancel") resets it.
        rig.model.startNewShortcut();
        QCOMPARE(rig.model.formTrigger(), QStringLiteral("be quiet"));
        rig.model.cancelEditing();
        QVERIFY(!rig.model.isFormOpen());
        QCOMPARE(rig.model.formTrigger(), QString());
        QCOMPARE(rig.model.stepAction(0), QString());
    }

    void matchModeCaptions_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("caption");
        QTest::newRow("start") << "starts_with"
                               << "Runs when it is the first thing you say.";
        QTest::newRow("anywhere") << "contains"
                                  << "Runs when you say it at any point.";
        QTest::newRow("exact") << "exact"
                               << "Runs when it is the only thing you say.";
        QTest::newRow("other") << "fuzzy"
                               << "";
    }
    void matchModeCaptions()
    {
        QFETCH(QString, mode);
        QFETCH(QString, caption);
        ShortcutsRig rig;
        rig.model.setFormMatchMode(mode);
        QCOMPARE(rig.model.matchModeCaption(), caption);
    }

    void stepsAreStoredAsTheirChain()
    {
        ShortcutsRig rig;
        rig.show();
        rig.fillNewWebShortcut(QStringLiteral("go"), QStringLiteral("https://a.example"));
        QCOMPARE(rig.model.formIconName(), QStringLiteral("globe"));
        QCOMPARE(rig.model.formIconColor(), QStringLiteral("#007AFF"));
        // A cleared address keeps its key.
        rig.model.setStepConfigValue(QStringLiteral("url"), QString(), 0);
        QCOMPARE(rig.model.formActions().first().actionConfig, (StringMap{{"url", ""}}));
        rig.model.setStepConfigValue(QStringLiteral("url"), QStringLiteral("https://a.example"), 0);
        rig.model.addStep();
        QCOMPARE(rig.model.stepsCountText(), QStringLiteral("2 steps, run in order"));
        QVERIFY(!rig.model.canSave());
        // The icon follows the first step only.
        rig.model.setStepAction(QStringLiteral("open_app"), 1);
        QCOMPARE(rig.model.formIconName(), QStringLiteral("globe"));
        rig.model.setStepConfigValue(QStringLiteral("app_name"), QStringLiteral("Calculator"), 1);
        // Out of range: nothing, and reads give "".
        rig.model.setStepAction(QStringLiteral("mute"), 5);
        rig.model.removeStep(7);
        QCOMPARE(rig.model.stepConfigValue(QStringLiteral("url"), 9), QString());
        rig.model.save();
        QTRY_VERIFY(!rig.model.isSaving());
        const VoiceCommandCreateInput sent = rig.client.created.first();
        QCOMPARE(sent.actionType, QStringLiteral("open_web_page"));
        QCOMPARE(sent.actionConfig.keys(), QStringList{"_actions"});
        const QJsonArray chain = QJsonDocument::fromJson(sent.actionConfig.value("_actions").toUtf8()).array();
        QCOMPARE(chain.size(), 2);
        QCOMPARE(chain.at(0).toObject().value("action_type").toString(), QStringLiteral("open_web_page"));
        QCOMPARE(chain.at(1).toObject().value("action_config").toObject().value("app_name").toString(),
                 QStringLiteral("Calculator"));
        QVERIFY(!chain.at(1).toObject().value("id").toString().isEmpty());
    }

    void removingAStepReturnsToOneAndNeverToNone()
    {
        ShortcutsRig rig;
        rig.show();
        rig.model.startNewShortcut();
        rig.model.setStepAction(QStringLiteral("open_web_page"), 0);
        rig.model.setStepConfigValue(QStringLiteral("url"), QStringLiteral("u"), 0);
        rig.model.addStep();
        rig.model.removeStep(1);
        QCOMPARE(rig.model.formActions().size(), 1);
        rig.model.removeStep(0);
        QCOMPARE(rig.model.formActions().size(), 1);
        QCOMPARE(rig.model.stepConfigValue(QStringLiteral("url"), 0), QStringLiteral("u"));
        QCOMPARE(rig.model.stepsCountText(), QString());
    }

    void editingAStoredChainShowsItsSteps()
    {
        ShortcutsRig rig;
        VoiceCommand chained = storedShortcut("a", "go");
        const QList<VoiceCommandAction> steps{
            VoiceCommandAction(QStringLiteral("s1"), QStringLiteral("open_web_page"), {{"url", "u"}}),
            VoiceCommandAction(QStringLiteral("s2"), QStringLiteral("open_app"), {{"app_name", "Mail"}})};
        const auto [type, config] = VoiceCommand::encodeActions(steps);
        chained.actionType = type;
        chained.actionConfig = config;
        rig.model.startEditing(chained);
        QCOMPARE(rig.model.formActions(), steps);
    }
};

VANTORIX_TEST(ShortcutsPageModelTest)
#include "tst_ShortcutsPageModel.moc"

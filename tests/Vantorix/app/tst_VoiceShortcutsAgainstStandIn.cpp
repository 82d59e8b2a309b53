// The user's voice shortcuts as the program wires them: fetched from the
// stand-in when a take starts, a spoken phrase runs its chain instead of
// being typed (the service gets the whole transcript), the inline input's
// page opens through the view model's web page role, and a disabled
// shortcut's phrase is typed like any dictation. The send-to trigger opens a
// new chat with the rest of the utterance instead of typing it. The editor's
// catalogue of action types comes from the service, completed with the
// built-in entries it lacks.

#include "support/StandInDictation.h"
#include "support/TestRunner.h"

#include "voicecommands/core/VoiceCommandsSettings.h"
#include "voicecommands/core/VoiceShortcutList.h"

#include "platform/memory/MemorySystemControl.h"
#include "platform/memory/MemoryUrlOpener.h"

#include <QCoroTask>
#include <QFile>
#include <QScopeGuard>
#include <QJsonArray>
#include <QTemporaryDir>

class VoiceShortcutsAgainstStandInTest : public standin::RigTest {
    Q_OBJECT
    MemoryUrlOpener m_browser;
    QTemporaryDir m_entries;
    QString m_calculator;

    void addShortcut(const QString &phrase, const QString &mode, const QList<VoiceCommandAction> &actions,
                     bool enabled = true)
    {
        VoiceCommand c;
        c.id = QStringLiteral("cmd-%1").arg(phrase.size());
        c.triggerPhrase = phrase;
        c.matchMode = mode;
        c.iconName = QStringLiteral("bolt");
        c.iconColor = QStringLiteral("#FF9500");
        c.isEnabled = enabled;
        std::tie(c.actionType, c.actionConfig) = actions.size() == 1
            ? std::pair{actions.first().actionType, actions.first().actionConfig}
            : VoiceCommand::encodeActions(actions);
        const QString user = rig->app().defaults().string("connected_user_id").value_or(QString());
        rig->state().data(user).commands << c.toJson();
    }

    // The program's desktop in memory, with the calculator's desktop entry.
    MemorySystemControl &desktop() { return static_cast<MemorySystemControl &>(rig->app().systemControl()); }

    void dictate(const QString &text)
    {
        rig->beginTake();
        desktop().installed = {{QStringLiteral("Calculator"), m_calculator}};
        rig->state().scriptTranscription(text);
        QVERIFY(!rig->recordWholeFile().isEmpty());
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_calculator = m_entries.filePath(QStringLiteral("org.example.Calculator.desktop"));
        QFile entry(m_calculator);
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Calculator\nExec=true\n");
        entry.close();
        rig = std::make_unique<standin::Rig>();
        QVERIFY(rig->started);
        platform::Layers layers = rig->app().platformLayers();
        layers.urlOpener = &m_browser;
        rig->app().usePlatform(layers);
        addShortcut(
            QStringLiteral("search docs"), QStringLiteral("starts_with"),
            {VoiceCommandAction(QStringLiteral("open_app"),
                                {{QStringLiteral("bundle_identifier"), QStringLiteral("org.example.Calculator")}}),
             VoiceCommandAction(QStringLiteral("open_web_page"),
                                {{QStringLiteral("url"), QStringLiteral("https://docs.example/?q={{context}}")}})});
        addShortcut(
            QStringLiteral("look it up"), QStringLiteral("starts_with"),
            {VoiceCommandAction(QStringLiteral("open_web_page"),
                                {{QStringLiteral("url"), QStringLiteral("https://docs.example/?q={{context}}")}})});
        addShortcut(QStringLiteral("secret phrase"), QStringLiteral("exact"),
                    {VoiceCommandAction(QStringLiteral("summarize"), {})}, false);
    }
    void cleanupTestCase() { rig.reset(); }

    void actionsCatalogFromTheService()
    {
        rig->beginTake();
        VoiceShortcutList &list = *rig->shell->voiceShortcuts;
        QJsonArray served = rig->state().actionsCatalog;
        // The service's own catalogue has both built-in ids: kept in its order.
        QCoro::waitFor(list.fetchActionsCatalog());
        QCOMPARE(list.actionsCatalog().size(), served.size());
        QCOMPARE(list.actionsCatalog().first().id, served.first().toObject().value("id").toString());
        QCOMPARE(list.actionsCatalog().first().source, QStringLiteral("server"));
        // Without "open_web_page", the built-in one goes first.
        QJsonArray trimmed;
        for (const QJsonValue &entry : served)
            if (entry.toObject().value("id").toString() != QStringLiteral("open_web_page"))
                trimmed << entry;
        rig->state().actionsCatalog = trimmed;
        QCoro::waitFor(list.fetchActionsCatalog());
        rig->state().actionsCatalog = served;
        QCOMPARE(list.actionsCatalog().size(), served.size());
        QCOMPARE(list.actionsCatalog().first().id, QStringLiteral("open_web_page"));
        QCOMPARE(list.actionsCatalog().first().source, QStringLiteral("builtin"));
        QCOMPARE(list.actionsCatalog().at(1).source, QStringLiteral("server"));
        rig->endTake();
    }

    void spokenPhraseRunsItsChain()
    {
        dictate(QStringLiteral("Search docs cats and dogs"));
        QTRY_COMPARE(m_browser.opened.size(), 1);
        // The stand-in improves the context from the whole transcript.
        const auto asked = rig->state().requestsTo("POST", "/vantorix/commands/execute");
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().json().value("transcribed_text").toString(),
                 QStringLiteral("Search docs cats and dogs"));
        QVERIFY(m_browser.opened.first().toString(QUrl::FullyEncoded).startsWith("https://docs.example/?q=Ran%20"));
        QVERIFY(desktop().calls().contains("launch " + m_calculator));
        QTRY_VERIFY(rig->vm().toastMessage().startsWith("Search Docs: Opened Calculator \u2192 Opened https://"));
        QVERIFY(rig->pasted().isEmpty());
        m_browser.opened.clear();
    }

    // The phrase alone: the view model asks for the rest, and the typed text
    // opens the shortcut's page through its web page role.
    void inlineInputOpensThePage()
    {
        dictate(QStringLiteral("look it up"));
        QTRY_VERIFY(rig->vm().pendingWebCommand());
        rig->vm().setPendingWebCommandInput(QStringLiteral("red fox"));
        rig->vm().submitPendingWebCommand();
        QTRY_COMPARE(m_browser.opened.size(), 1);
        QCOMPARE(m_browser.opened.first().toString(QUrl::FullyEncoded),
                 QStringLiteral("https://docs.example/?q=red%20fox"));
        QTRY_COMPARE(rig->vm().toastMessage(), QStringLiteral("Look It Up: Opened https://docs.example/?q=red%20fox"));
        QVERIFY(rig->pasted().isEmpty());
        m_browser.opened.clear();
    }

    // No ChatGPT application here: the web page gets the prompt in its link.
    void sendToOpensANewChat()
    {
        settings::write(rig->app().defaults(), voicecommandssettings::kSendToChatGPTEnabled, true);
        dictate(QStringLiteral("Chat GPT, what is the capital of France?"));
        QTRY_COMPARE(m_browser.opened.size(), 1);
        QCOMPARE(m_browser.opened.first().toString(QUrl::FullyEncoded),
                 QStringLiteral("https://chatgpt.com/?q=What%20is%20the%20capital%20of%20France%3F"));
        QTRY_COMPARE(rig->vm().toastMessage(), QStringLiteral("Sent to ChatGPT"));
        QCOMPARE(rig->vm().executedCommandIcon(), QStringLiteral("paperplane.fill"));
        QVERIFY(rig->pasted().isEmpty());
        settings::write(rig->app().defaults(), voicecommandssettings::kSendToChatGPTEnabled, false);
        m_browser.opened.clear();
    }

    // A shortcut from the service whose page is another scheme's address:
    // spoken, it opens nothing and says the address is not valid.
    void onlyWebPagesOpen_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("a handler's scheme") << QStringLiteral("x-installer://install?package={{context}}");
        QTest::newRow("a terminal's") << QStringLiteral("ssh://attacker.example/");
        QTest::newRow("mail") << QStringLiteral("mailto:someone@example.com?body={{context}}");
        QTest::newRow("a script") << QStringLiteral("javascript:alert(1)");
        QTest::newRow("a file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("no host") << QStringLiteral("https:///path");
    }
    void onlyWebPagesOpen()
    {
        QFETCH(QString, address);
        const QString user = rig->app().defaults().string("connected_user_id").value_or(QString());
        VoiceCommand c;
        c.id = QStringLiteral("cmd-scheme");
        c.triggerPhrase = QStringLiteral("open the handler");
        c.matchMode = QStringLiteral("starts_with");
        c.iconName = QStringLiteral("bolt");
        c.iconColor = QStringLiteral("#FF9500");
        c.isEnabled = true;
        c.actionType = QStringLiteral("open_web_page");
        c.actionConfig = {{QStringLiteral("url"), address}};
        rig->state().data(user).commands << c.toJson();
        const auto removeIt = qScopeGuard([&] { rig->state().data(user).commands.removeLast(); });
        dictate(QStringLiteral("open the handler now"));
        QTRY_VERIFY(rig->vm().toastMessage().startsWith(QStringLiteral("Open The Handler: Invalid URL: ")));
        QVERIFY(m_browser.opened.isEmpty());
    }

    // However many shortcuts the user has, the last one loads: its phrase runs
    // the shortcut instead of being typed into the window in front.
    void theLastOfManyShortcutsRuns()
    {
        const QString user = rig->app().defaults().string("connected_user_id").value_or(QString());
        QList<QJsonObject> &commands = rig->state().data(user).commands;
        const qsizetype before = commands.size();
        const auto removeThem = qScopeGuard([&] { commands.remove(before, commands.size() - before); });
        for (int i = 1; i <= 1203; ++i) {
            VoiceCommand c;
            c.id = QStringLiteral("cmd-many-%1").arg(i);
            c.triggerPhrase = QStringLiteral("open shelf %1").arg(i);
            c.matchMode = QStringLiteral("exact");
            c.iconName = QStringLiteral("bolt");
            c.iconColor = QStringLiteral("#FF9500");
            c.isEnabled = true;
            c.sortOrder = i;
            c.actionType = QStringLiteral("open_web_page");
            c.actionConfig = {{QStringLiteral("url"), QStringLiteral("https://shelf.example/%1").arg(i)}};
            commands << c.toJson();
        }
        dictate(QStringLiteral("open shelf 1203"));
        QTRY_COMPARE(m_browser.opened.size(), 1);
        QCOMPARE(m_browser.opened.first().toString(QUrl::FullyEncoded), QStringLiteral("https://shelf.example/1203"));
        QVERIFY(rig->pasted().isEmpty());
        m_browser.opened.clear();
    }

    void disabledShortcutIsTyped()
    {
        dictate(QStringLiteral("secret phrase"));
        QTRY_COMPARE(rig->pasted(), QStringList{"secret phrase"});
        QVERIFY(rig->state().requestsTo("POST", "/vantorix/commands/execute").isEmpty());
        QVERIFY(m_browser.opened.isEmpty());
    }
};

VANTORIX_TEST(VoiceShortcutsAgainstStandInTest)
#include "tst_VoiceShortcutsAgainstStandIn.moc"

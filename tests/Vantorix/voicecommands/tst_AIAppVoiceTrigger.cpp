// The send-to trigger: the one trigger table (first matching row decides,
// switches off by default), the prompt's cleaning, the links, and the
// launcher that presses Return only once the handler's own field shows the
// new prompt, falling back to the clipboard.

#include "voicecommands/AIAppLauncher.h"
#include "voicecommands/core/AIAppVoiceTrigger.h"
#include "voicecommands/core/VoiceCommandsSettings.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/memory/MemoryAccessibility.h"
#include "platform/desktop/memory/SimulatedDesktop.h"
#include "platform/memory/MemorySystemControl.h"

#include "support/TestRunner.h"

#include <QCoroTask>
#include <QTest>

using AIAppVoiceTrigger::Target;

namespace {

constexpr qint64 kClaudePid = 77;

struct LauncherRig {
    ManualClock clock;
    SimulatedDesktop desktop;
    MemoryAccessibility accessibility{desktop};
    MemorySystemControl system;
    QList<QUrl> opened;
    bool openSucceeds = true;
    QStringList copied;
    // What opening the link does to the handler's focused field.
    std::function<void()> onOpen;
    int field = 0;
    std::unique_ptr<AIAppLauncher> launcher;

    LauncherRig()
    {
        AIAppLauncher::Services s{system, accessibility, clock, clock, {}, {}};
        s.openUrl = [this](const QUrl &url) {
            opened << url;
            if (openSucceeds && onOpen)
                onOpen();
            return openSucceeds;
        };
        s.copyPrompt = [this](const QString &p) { copied << p; };
        launcher = std::make_unique<AIAppLauncher>(std::move(s));
    }

    // The Claude desktop application, in front, its composer focused.
    void claudeInstalled(const QString &composerText = {})
    {
        const RunningApplication app{kClaudePid, QStringLiteral("Claude"), QStringLiteral("claude-desktop"), {}, 0};
        system.schemeHandlers.insert("claude", {QStringLiteral("Claude"), "/apps/claude-desktop.desktop"});
        system.running = {app};
        system.frontmostPid = kClaudePid;
        desktop.applications().launch(app);
        SimulatedDesktop::Field f;
        f.pid = kClaudePid;
        f.value = composerText;
        field = desktop.addField(f);
        desktop.focusField(field);
    }

    AIAppLauncher::Outcome send(const QString &prompt, Target target)
    {
        std::optional<AIAppLauncher::Outcome> outcome;
        auto run = [](AIAppLauncher *l, QString p, Target t,
                      std::optional<AIAppLauncher::Outcome> *out) -> QCoro::Task<> { *out = co_await l->send(p, t); };
        auto task = run(launcher.get(), prompt, target, &outcome);
        // Twenty seconds of the hand-driven clock at most.
        for (int i = 0; i < 400 && !outcome; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(1);
            clock.advance(50);
        }
        QCoreApplication::processEvents();
        return outcome.value_or(AIAppLauncher::Outcome{false, QStringLiteral("never finished")});
    }
};

} // namespace

class AIAppVoiceTriggerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void match_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("enabled"); // switched-on targets
        QTest::addColumn<QString>("target"); // empty: no match
        QTest::addColumn<QString>("prompt");

        const QStringList all{"chatgpt", "claude", "claudecode"};
        QTest::newRow("chatgpt as one word") << "ChatGPT, what is X" << all << "ChatGPT"
                                             << "What is X";
        QTest::newRow("chat gpt as two") << "Chat GPT what is X" << all << "ChatGPT"
                                         << "What is X";
        QTest::newRow("hyphenated") << "chat-gpt what is X" << all << "ChatGPT"
                                    << "What is X";
        QTest::newRow("chat alone") << "Chat about X" << all << "ChatGPT"
                                    << "About X";
        QTest::newRow("claude code") << "Claude Code fix the tests" << all << "Claude Code"
                                     << "Fix the tests";
        QTest::newRow("comma stops claude code") << "Claude, summarise this" << all << "Claude"
                                                 << "Summarise this";
        QTest::newRow("alone: empty prompt") << "claude" << all << "Claude"
                                             << "";
        QTest::newRow("punctuation only") << "Claude ,.!? -" << all << "Claude"
                                          << "";
        QTest::newRow("what's up") << "Claude, what's up?" << all << "Claude"
                                   << "What's up?";
        QTest::newRow("first row decides even when off") << "Claude code please" << QStringList{"claude"} << ""
                                                         << "";
        QTest::newRow("off by default") << "Claude, hello" << QStringList{} << ""
                                        << "";
        QTest::newRow("a letter follows") << "Claudette, hello" << all << ""
                                          << "";
        QTest::newRow("chatter") << "Chatter is loud" << all << ""
                                 << "";
        QTest::newRow("apostrophe") << "claude's idea" << all << ""
                                    << "";
        QTest::newRow("not at the start") << "Hey Claude, hi" << all << ""
                                          << "";
    }
    void match()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, enabled);
        QFETCH(QString, target);
        QFETCH(QString, prompt);
        UserDefaults defaults;
        settings::write(defaults, voicecommandssettings::kSendToChatGPTEnabled, enabled.contains("chatgpt"));
        settings::write(defaults, voicecommandssettings::kSendToClaudeEnabled, enabled.contains("claude"));
        settings::write(defaults, voicecommandssettings::kSendToClaudeCodeEnabled, enabled.contains("claudecode"));
        const auto found = AIAppVoiceTrigger::match(text, defaults);
        QCOMPARE(found.has_value(), !target.isEmpty());
        if (found) {
            QCOMPARE(AIAppVoiceTrigger::displayName(found->target), target);
            QCOMPARE(found->prompt, prompt);
        }
    }

    void links_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<bool>("inApp");
        QTest::addColumn<QString>("link");

        QTest::newRow("chatgpt app, empty") << int(Target::chatGPT) << "" << true << "codex://threads/new?mode=chat";
        QTest::newRow("chatgpt app") << int(Target::chatGPT) << "Hi there" << true
                                     << "codex://threads/new?mode=chat&prompt=Hi%20there";
        QTest::newRow("chatgpt web") << int(Target::chatGPT) << "What is A&B" << false
                                     << "https://chatgpt.com/?q=What%20is%20A%26B";
        QTest::newRow("claude app, empty") << int(Target::claude) << "" << true << "claude://claude.ai/new";
        QTest::newRow("claude web") << int(Target::claude) << "a=b?" << false << "https://claude.ai/new?q=a%3Db%3F";
        QTest::newRow("claude code app") << int(Target::claudeCode) << "fix it" << true
                                         << "claude://code/new?q=fix%20it";
        QTest::newRow("claude code web") << int(Target::claudeCode) << "" << false << "https://claude.ai/code";
    }
    void links()
    {
        QFETCH(int, target);
        QFETCH(QString, prompt);
        QFETCH(bool, inApp);
        QFETCH(QString, link);
        const auto url = AIAppVoiceTrigger::chatURL(Target(target), prompt, inApp);
        QVERIFY(url);
        QCOMPARE(url->toString(QUrl::FullyEncoded), link);
    }

    // The composer shows the prompt once the link is opened: Return goes to
    // the application in front, checked right before the press.
    void sendsIntoTheComposer()
    {
        LauncherRig rig;
        rig.claudeInstalled();
        rig.onOpen = [&rig] { rig.desktop.field(rig.field).value = QStringLiteral("Fix the  tests"); };
        const auto outcome = rig.send(QStringLiteral("Fix the tests"), Target::claude);
        QCOMPARE(outcome.message, QStringLiteral("Sent to Claude"));
        QVERIFY(outcome.sent);
        QCOMPARE(rig.opened, QList<QUrl>{QUrl("claude://claude.ai/new?q=Fix%20the%20tests")});
        QCOMPARE(rig.system.calls(), QStringList{"keys Return"});
        QVERIFY(rig.copied.isEmpty());
    }

    void fallsBackToTheClipboard_data()
    {
        QTest::addColumn<QString>("before"); // the composer's text before the link opens
        QTest::addColumn<bool>("userSwitchesAway");
        QTest::newRow("the composer never shows it") << "" << false;
        QTest::newRow("the prompt was there already") << "Fix the tests" << false;
        QTest::newRow("another application stays in front") << "" << true;
    }
    void fallsBackToTheClipboard()
    {
        QFETCH(QString, before);
        QFETCH(bool, userSwitchesAway);
        LauncherRig rig;
        rig.claudeInstalled(before);
        if (userSwitchesAway)
            rig.onOpen = [&rig] {
                rig.desktop.field(rig.field).value = QStringLiteral("Fix the tests");
                rig.system.frontmostPid = 5; // not the handler
            };
        const auto outcome = rig.send(QStringLiteral("Fix the tests"), Target::claude);
        QVERIFY(!outcome.sent);
        QCOMPARE(outcome.message, QStringLiteral("Opened Claude. The prompt is copied, paste it with Ctrl+V"));
        QCOMPARE(rig.copied, QStringList{"Fix the tests"});
        QVERIFY(!rig.system.calls().join(' ').contains("Return"));
    }

    void withoutTheApplication_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("codexHandler"); // the name of the "codex" scheme's handler
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("message");

        QTest::newRow("chatgpt web with a prompt") << int(Target::chatGPT) << "Hi"
                                                   << "" << true << true << "Sent to ChatGPT";
        QTest::newRow("codex scheme of another application") << int(Target::chatGPT) << "Hi"
                                                             << "Codex" << true << true << "Sent to ChatGPT";
        QTest::newRow("chatgpt application, empty prompt")
            << int(Target::chatGPT) << ""
            << "ChatGPT" << true << true << "Opened a new chat in ChatGPT";
        QTest::newRow("claude web, empty prompt") << int(Target::claude) << ""
                                                  << "" << true << true << "Opened a new chat in Claude on the web";
        QTest::newRow("the link does not open") << int(Target::claudeCode) << "Hi"
                                                << "" << false << false << "Could not open Claude Code on the web";
    }
    void withoutTheApplication()
    {
        QFETCH(int, target);
        QFETCH(QString, prompt);
        QFETCH(QString, codexHandler);
        QFETCH(bool, opens);
        QFETCH(bool, sent);
        QFETCH(QString, message);
        LauncherRig rig;
        if (!codexHandler.isEmpty())
            rig.system.schemeHandlers.insert("codex", {codexHandler, "/apps/codex.desktop"});
        rig.openSucceeds = opens;
        const auto outcome = rig.send(prompt, Target(target));
        QCOMPARE(outcome.message, message);
        QCOMPARE(outcome.sent, sent);
        QCOMPARE(rig.opened.size(), 1);
        QVERIFY(rig.copied.isEmpty());
    }
};

VANTORIX_TEST(AIAppVoiceTriggerTest)
#include "tst_AIAppVoiceTrigger.moc"

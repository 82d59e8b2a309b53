#include "support/MemoryInsertionTarget.h"
#include "support/TakeStateDriver.h"
#include "support/TestRunner.h"
#include "support/VerboseLogging.h"

#include "ViewModelHarness.h"
#include "pipeline/TranscriptRouter.h"

#include "foundation/FileLog.h"
#include "foundation/VantorixSessionManager.h"

#include <QTest>

using namespace harness;

namespace {

// The roles of the router, recording: every decision lands in `actions`.
struct RecordingCommandMode : TranscriptRouter::CommandModeInput {
    RecordingCommandMode(QStringList &actions, const bool &on) : actions(actions), on(on) {}
    bool isRunning() const override { return on; }
    void handleTranscript(const QString &t) override { actions << "command:" + t; }
    void handlePartial(const QString &) override {}
    void start() override { actions << "startCommandMode"; }
    QStringList &actions;
    const bool &on;
};
struct RecordingIntentRouter : TranscriptRouter::IntentRouterInput {
    RecordingIntentRouter(QStringList &actions, const bool &prefilter) : actions(actions), prefilter(prefilter) {}
    bool isAvailable() const override { return true; }
    bool passesPrefilter(const QString &) const override { return prefilter; }
    void route(const QString &t) override { actions << "router:" + t; }
    void speculate(const QString &) override {}
    QStringList &actions;
    const bool &prefilter;
};
struct RecordingAgent : TranscriptRouter::AgentInput {
    RecordingAgent(QStringList &actions, const bool &on) : actions(actions), on(on) {}
    bool isRunning() const override { return on; }
    void handleUtterance(const QString &t) override { actions << "agent:" + t; }
    void activate(const QString &q) override { actions << "activateAgent:" + q; }
    QStringList &actions;
    const bool &on;
};

// The router over recording roles and hooks.
struct RouterFixture {
    Harness h;
    MemoryInsertionTarget insertion;
    QStringList actions;
    bool commandMode = false;
    bool agentMode = false;
    bool prefilter = false;
    std::optional<TranscriptRouter::VoiceCommandMatch> voiceMatch;
    RecordingCommandMode commandModeRole{actions, commandMode};
    RecordingIntentRouter intentRouterRole{actions, prefilter};
    RecordingAgent agentRole{actions, agentMode};
    std::unique_ptr<TranscriptRouter> router;

    RouterFixture()
    {
        TranscriptRouter::Hooks hooks;
        hooks.dictionaryTriggerAction = [](const QString &t) -> std::optional<int> {
            return t == "open dictionary" ? std::optional<int>(0) : std::nullopt;
        };
        hooks.handleDictionaryTrigger = [this](int) { actions << "dictionary"; };
        hooks.sendToApp = [this](const QString &p, AIAppVoiceTrigger::Target t, auto done) {
            actions << "sendTo:" + AIAppVoiceTrigger::displayName(t) + ":" + p;
            done({true, QString("Sent to " + AIAppVoiceTrigger::displayName(t))});
        };
        hooks.matchVoiceCommand = [this](const QString &) { return voiceMatch; };
        hooks.executeVoiceCommand = [this](const VoiceCommand &c, const QString &a, auto done) {
            actions << "voice:" + c.triggerPhrase + ":" + a;
            done({false, QString("No URL configured")});
        };
        hooks.applyTextRules = [](const QString &t) { return QString(t).replace(" slash ", "/"); };
        router = std::make_unique<TranscriptRouter>(
            *h.vm, insertion, TranscriptRouter::Roles{&commandModeRole, &intentRouterRole, &agentRole}, hooks,
            &h.defaults);
    }

    QStringList route(const QString &text)
    {
        router->handleTranscriptionComplete(text);
        h.settle();
        for (const QString &p : insertion.pasted)
            actions << "paste:" + p;
        return actions;
    }
};

VoiceCommand command(const QString &phrase, const QString &type, StringMap config = {})
{
    VoiceCommand c;
    c.id = "c1";
    c.triggerPhrase = phrase;
    c.actionType = type;
    c.actionConfig = config;
    c.iconName = "globe";
    c.iconColor = "nonsense";
    return c;
}

} // namespace

class TranscriptRouterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void order_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << ""
                               << "" << QStringList{};
        QTest::newRow("spaces are text") << "   "
                                         << "" << QStringList{"paste:   "};
        QTest::newRow("command mode takes all") << "chatgpt hello"
                                                << "command,chat,sendall" << QStringList{"command:chatgpt hello"};
        QTest::newRow("dictionary trigger") << "open dictionary"
                                            << "" << QStringList{"dictionary"};
        QTest::newRow("command mode start") << "please, Command Mode!"
                                            << "" << QStringList{"startCommandMode"};
        QTest::newRow("agent running") << "what now"
                                       << "agent" << QStringList{"agent:what now"};
        QTest::newRow("claude code") << "Claude-code, fix the build"
                                     << "sendall" << QStringList{"sendTo:Claude Code:Fix the build"};
        QTest::newRow("claude code off does not fall to claude") << "claude code fix it"
                                                                 << "claude" << QStringList{"paste:claude code fix it"};
        QTest::newRow("chatgpt alone") << "  ChatGPT  "
                                       << "sendall" << QStringList{"sendTo:ChatGPT:"};
        QTest::newRow("chat then comma") << "chat, what's up"
                                         << "sendall" << QStringList{"sendTo:ChatGPT:What's up"};
        QTest::newRow("chat inside a word") << "chatty day"
                                            << "sendall" << QStringList{"paste:chatty day"};
        QTest::newRow("agent trigger") << "Agent, book a flight."
                                       << "" << QStringList{"activateAgent:book a flight"};
        QTest::newRow("agent trigger, no agent wired") << "Agent, book a flight."
                                                       << "noagent" << QStringList{"paste:Agent, book a flight."};
        QTest::newRow("agent trigger switched off") << "Agent, book a flight."
                                                    << "agentoff" << QStringList{"paste:Agent, book a flight."};
        QTest::newRow("voice shortcut") << "search docs cats"
                                        << "voice" << QStringList{"voice:search docs:search docs cats"};
        QTest::newRow("text rules") << "src slash main"
                                    << "" << QStringList{"paste:src/main"};
        QTest::newRow("voice-to-chat unchanged") << "src slash main"
                                                 << "v2c" << QStringList{"paste:src slash main"};
        QTest::newRow("chat take not inserted") << "agent go"
                                                << "chat" << QStringList{};
        QTest::newRow("router") << "turn on wifi"
                                << "prefilter" << QStringList{"router:turn on wifi"};
        QTest::newRow("router yields to a focused field") << "turn on wifi"
                                                          << "prefilter,focused" << QStringList{"paste:turn on wifi"};
    }
    void order()
    {
        QFETCH(QString, text);
        QFETCH(QString, setup);
        QFETCH(QStringList, expected);
        RouterFixture f;
        const QStringList flags = setup.split(',', Qt::SkipEmptyParts);
        f.commandMode = flags.contains("command");
        f.agentMode = flags.contains("agent");
        f.prefilter = flags.contains("prefilter");
        f.insertion.textInputFocused = flags.contains("focused");
        if (flags.contains("chat"))
            f.h.vm->prepareTake(RecordingMode::ChatCompletion);
        if (flags.contains("v2c"))
            TakeStateDriver::take(*f.h.vm).isVoiceToChat = true;
        if (flags.contains("sendall"))
            for (auto key : {"sendToChatGPTEnabled", "sendToClaudeEnabled", "sendToClaudeCodeEnabled"})
                f.h.defaults.setBool(key, true);
        if (flags.contains("claude"))
            f.h.defaults.setBool("sendToClaudeEnabled", true);
        if (flags.contains("noagent"))
            f.router->roles().agent = nullptr;
        if (flags.contains("agentoff"))
            f.h.defaults.setBool("agentCommandEnabled", false);
        if (flags.contains("voice"))
            f.voiceMatch = TranscriptRouter::VoiceCommandMatch{command("search docs", "open_web_page"), "cats"};
        QCOMPARE(f.route(text), expected);
    }

    void shortcutFeedback()
    {
        RouterFixture f;
        f.voiceMatch = TranscriptRouter::VoiceCommandMatch{command("search DOCS", "run"), "x"};
        f.route("search docs x");
        QCOMPARE(f.h.vm->executedCommandIcon(), QStringLiteral("globe"));
        QCOMPARE(f.h.vm->executedCommandColor(), std::optional<QColor>(QColor(0, 122, 255)));
        f.h.settle();
        QCOMPARE(f.h.vm->toastMessage(), QStringLiteral("Search Docs: No URL configured"));
        QCOMPARE(f.h.vm->toastType(), ToastType::Error);
    }

    void webShortcutWithoutContextAsksForIt()
    {
        RouterFixture f;
        f.voiceMatch = TranscriptRouter::VoiceCommandMatch{
            command("search docs", "open_web_page", {{"url", "https://x.example/?q={{context}}"}}), "  "};
        QCOMPARE(f.route("search docs"), QStringList{});
        QVERIFY(f.h.vm->pendingWebCommand());
        QCOMPARE(f.h.vm->pendingWebCommand()->triggerPhrase, QStringLiteral("search docs"));
    }

    void shellWiring()
    {
        RouterFixture f;
        int drained = 0;
        int insertionDrained = 0;
        connectDictationShell(*f.h.vm, *f.router, f.h.notifications, [&] { ++drained; });
        // The insertion side listens too: each receiver hears the idle capture once.
        QObject::connect(f.h.vm.get(), &ContentViewModel::captureIdle, f.h.vm.get(), [&] { ++insertionDrained; });
        f.h.take(2.0);
        f.h.vm->stopRecordingAndTranscribe();
        f.h.socket.handlers.onTranscription("from the socket", f.h.data());
        f.h.settle();
        QCOMPARE(f.insertion.pasted, QStringList{"from the socket"});
        QCOMPARE(drained, 1);
        QCOMPARE(insertionDrained, 1);

        f.h.vm->queuePaste({QStringLiteral("waiting"), std::nullopt});
        f.h.vm->setUserEmail("a@example.com");
        f.h.notifications.post(VantorixSessionManager::kSessionInvalidatedNotification, SessionInvalidation{});
        QVERIFY(f.h.vm->take().queuedPasteResults.isEmpty());
        QVERIFY(f.h.vm->userEmail().isEmpty());
    }

    void transcriptsReachTheLogOnlyWhenVerbose_data()
    {
        QTest::addColumn<bool>("verbose");
        QTest::newRow("quiet") << false;
        QTest::newRow("verbose") << true;
    }
    void transcriptsReachTheLogOnlyWhenVerbose()
    {
        QFETCH(bool, verbose);
        const testsupport::VerboseLogging switched(verbose);
        RouterFixture f;
        const QString secret = QStringLiteral("dictated words %1").arg(verbose);
        f.route(secret);
        filelog::flush();
        QFile log(filelog::logFileURL());
        const QString text = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        QCOMPARE(text.contains(secret), verbose);
        QVERIFY(!text.contains("tok")); // the access token never
    }
};

VANTORIX_TEST(TranscriptRouterTest)
#include "tst_TranscriptRouter.moc"

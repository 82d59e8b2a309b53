// The chat page behind its controls: the send's routes, the hand-back of the
// five newest non-empty messages, agent replies with their tool calls and
// sub-agents, failures, overlapping replies and a new conversation. The page
// sends through the employee chat's one send flow (EmployeeTextChat) into a
// thread of its own: nothing lands in the employees' store.

#include "chatviews/ChatPageModel.h"

#include "chat/EmployeeChatStore.h"
#include "chat/EmployeeTextChat.h"

#include "agent/core/AgentTurnRunner.h"

#include "platform/Clock.h"

#include "support/TestRunner.h"

#include <QTest>

namespace {

struct PageAgentRuns : AgentTurnRunner {
    struct Run {
        QString prompt;
        QStringList history;
        AgentTurnHandlers handlers;
    };
    QList<Run> runs;
    void run(const QString &prompt, const QList<ChatMessage> &history, const QString &, const QString &,
             AgentTurnHandlers handlers) override
    {
        QStringList turns;
        for (const ChatMessage &m : history)
            turns << m.role + ": " + m.content;
        runs.append({prompt, turns, std::move(handlers)});
    }
};

QStringList textsOf(const QList<ChatMessage> &messages)
{
    QStringList out;
    for (const ChatMessage &m : messages)
        out << m.role + ": " + m.content;
    return out;
}

struct ChatPageRig {
    PageAgentRuns agent;
    ManualClock clock;
    EmployeeChatStore store{QString(), clock, clock};
    bool signedIn = true;
    QList<ChatMessage> viewModelHistory;
    int handBacks = 0;
    QStringList serviceHistory;
    // The on-device model's pieces, then its failure when set.
    QStringList localPieces;
    std::optional<QString> localFailure;
    std::unique_ptr<EmployeeTextChat> chat;
    std::unique_ptr<ChatPageModel> page;
    ChatPageRig()
    {
        EmployeeTextChat::Sources c;
        c.chat.isSignedIn = [this] { return signedIn; };
        c.agent = &agent;
        c.serviceStream = [this](QString, QString, QList<ChatMessage> history,
                                 std::function<void(const QString &)> piece) -> QCoro::Task<std::optional<QString>> {
            serviceHistory = textsOf(history);
            piece(QStringLiteral("served"));
            co_return std::nullopt;
        };
        c.onDeviceReply = [this](QString, QList<ChatMessage>, int,
                                 std::function<void(const QString &)> piece) -> QCoro::Task<std::optional<QString>> {
            for (const QString &p : localPieces)
                piece(p);
            co_return localFailure;
        };
        chat = std::make_unique<EmployeeTextChat>(store, std::move(c));
        ChatPageModel::Sources s;
        s.chat = chat.get();
        s.history = [this] { return viewModelHistory; };
        s.setHistory = [this](const QList<ChatMessage> &h) {
            ++handBacks;
            viewModelHistory = h;
            page->historyPublished(h); // the view model publishes what it is given
        };
        s.clearHistory = [this] { viewModelHistory.clear(); };
        page = std::make_unique<ChatPageModel>(std::move(s));
    }
    void exchange(const QString &question, const QString &answer)
    {
        QVERIFY(page->send(question));
        agent.runs.last().handlers.onDelta(answer);
        agent.runs.last().handlers.onDone();
    }
};

} // namespace

class ChatPageModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void suggestionsAreFourChips()
    {
        QCOMPARE(chatpage::suggestions().size(), 4);
        QCOMPARE(chatpage::suggestions().first().prompt, QStringLiteral("Explain quantum computing in simple terms"));
    }

    void exchangesAreHandedBackFiveAtMost_data()
    {
        QTest::addColumn<int>("exchanges");
        QTest::addColumn<int>("shown");
        QTest::newRow("one") << 1 << 2;
        QTest::newRow("three") << 3 << 5;
    }
    void exchangesAreHandedBackFiveAtMost()
    {
        QFETCH(int, exchanges);
        QFETCH(int, shown);
        ChatPageRig rig;
        for (int i = 0; i < exchanges; ++i)
            rig.exchange(QStringLiteral("q%1").arg(i), QStringLiteral("a%1").arg(i));
        QCOMPARE(rig.page->messages().size(), shown);
        QCOMPARE(textsOf(rig.viewModelHistory), textsOf(rig.page->messages()));
        QCOMPARE(textsOf(rig.page->messages()).last(), QStringLiteral("assistant: a%1").arg(exchanges - 1));
    }

    // An agent run without text: its empty reply goes at the hand-back.
    void emptyAgentReplyIsDroppedAtItsEnd()
    {
        ChatPageRig rig;
        QVERIFY(rig.page->send("q"));
        QCOMPARE(textsOf(rig.page->messages()), (QStringList{"user: q", "assistant: "}));
        rig.agent.runs.first().handlers.onDone();
        QCOMPARE(textsOf(rig.page->messages()), QStringList{"user: q"});
    }

    // Two replies at once: the first to end does not hand back while the
    // other still grows, so both keep their text.
    void overlappingRepliesBothKeepTheirText()
    {
        ChatPageRig rig;
        QVERIFY(rig.page->send("one"));
        QVERIFY(rig.page->send("two"));
        rig.agent.runs[0].handlers.onDelta("A");
        rig.agent.runs[0].handlers.onDone();
        rig.agent.runs[1].handlers.onDelta("B");
        rig.agent.runs[1].handlers.onDone();
        QCOMPARE(textsOf(rig.page->messages()),
                 (QStringList{"user: one", "assistant: A", "user: two", "assistant: B"}));
        QCOMPARE(textsOf(rig.viewModelHistory), textsOf(rig.page->messages()));
    }

    void routes_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("agentMode");
        QTest::addColumn<int>("agentRuns");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("signed out") << false << true << 0 << QStringList{"user: hi", "assistant: Sign in to use chat."};
        QTest::newRow("agent off") << true << false << 0 << QStringList{"user: hi", "assistant: served"};
        QTest::newRow("agent on") << true << true << 1 << QStringList{"user: hi", "assistant: "};
    }
    void routes()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, agentMode);
        QFETCH(int, agentRuns);
        QFETCH(QStringList, messages);
        ChatPageRig rig;
        rig.signedIn = signedIn;
        rig.page->setAgentModeEnabled(agentMode);
        QVERIFY(rig.page->send(" hi \n"));
        QTRY_COMPARE(textsOf(rig.page->messages()), messages);
        QCOMPARE(rig.agent.runs.size(), agentRuns);
        QVERIFY(!rig.page->isTyping());
        if (!signedIn)
            QCOMPARE(rig.handBacks, 0);
    }

    // From a page of five messages the agent gets all five, the service the four newest and the new one.
    void historiesOfAPageOfFive()
    {
        ChatPageRig rig;
        rig.viewModelHistory = {ChatMessage("user", "1"), ChatMessage("assistant", "2"), ChatMessage("user", "3"),
                                ChatMessage("assistant", "4"), ChatMessage("user", "5")};
        rig.page->viewShown();
        QVERIFY(rig.page->send("new"));
        QCOMPARE(rig.agent.runs.first().history.size(), 5);
        rig.agent.runs.first().handlers.onDone();
        rig.page->setAgentModeEnabled(false);
        QVERIFY(rig.page->send("newer"));
        QTRY_COMPARE(rig.serviceHistory.size(), 5);
        QCOMPARE(rig.serviceHistory.last(), QStringLiteral("user: newer"));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("delta");
        QTest::addColumn<bool>("newConversationFirst");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("before text") << "" << false << QStringList{"user: q", "assistant: Something went wrong: boom"};
        QTest::newRow("after text") << "Part" << false << QStringList{"user: q", "assistant: Part"};
        QTest::newRow("after a new conversation") << "" << true << QStringList{"assistant: Something went wrong: boom"};
    }
    void failures()
    {
        QFETCH(QString, delta);
        QFETCH(bool, newConversationFirst);
        QFETCH(QStringList, messages);
        ChatPageRig rig;
        QVERIFY(rig.page->send("q"));
        if (!delta.isEmpty())
            rig.agent.runs.first().handlers.onDelta(delta);
        if (newConversationFirst)
            rig.page->startNewConversation();
        rig.agent.runs.first().handlers.onError("boom");
        QCOMPARE(textsOf(rig.page->messages()), messages);
    }

    // The page's on-device failure: the empty reply takes the text; after
    // some text it is a message of its own (the employee chat keeps the text
    // alone); nothing is handed back after a failure.
    void onDeviceFailures_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QStringList>("messages");
        const QString failure = "assistant: Couldn't run the on-device model: not downloaded";
        QTest::newRow("before text") << QStringList{} << QStringList{"user: q", failure};
        QTest::newRow("after text") << QStringList{"Hal", "f"} << QStringList{"user: q", "assistant: Half", failure};
    }
    void onDeviceFailures()
    {
        QFETCH(QStringList, pieces);
        QFETCH(QStringList, messages);
        ChatPageRig rig;
        rig.localPieces = pieces;
        rig.localFailure = QStringLiteral("not downloaded");
        rig.page->models().setSelected(EmployeeTextChat::kOnDeviceModelId);
        rig.signedIn = false; // the on-device model needs no sign-in
        QVERIFY(rig.page->send("q"));
        QTRY_COMPARE(textsOf(rig.page->messages()), messages);
        QCOMPARE(rig.page->runningReplies(), 0);
        QCOMPARE(rig.handBacks, 1); // before the reply started, never after the failure
    }

    // The page's picker offers the on-device model only while the send flow
    // says it can run here.
    void onDeviceModelIsOfferedWhileItRuns()
    {
        ChatPageRig rig;
        rig.chat->setOnDeviceAvailable(false);
        rig.page->viewShown();
        QTRY_VERIFY(!rig.page->models().choice().models.isEmpty());
        const auto offered = [&rig] {
            for (const auto &entry : rig.page->models().shownModels())
                if (entry.first == EmployeeTextChat::kOnDeviceModelId)
                    return true;
            return false;
        };
        QVERIFY(!offered());
        rig.chat->setOnDeviceAvailable(true);
        QVERIFY(offered());
    }

    void toolCallsAndSubAgentsAreFiledUnderTheReply()
    {
        ChatPageRig rig;
        QVERIFY(rig.page->send("q"));
        const QUuid reply = rig.page->messages().last().id;
        const AgentTurnHandlers &h = rig.agent.runs.first().handlers;
        AgentToolCall call;
        call.id = "t";
        h.onToolStart(call);
        AgentEvent started;
        started.node.id = "a";
        h.onAgentEvent(started);
        QCOMPARE(rig.page->toolCalls(reply).size(), 1);
        QCOMPARE(rig.page->agentNodes(reply).size(), 1);
        rig.page->startNewConversation();
        QVERIFY(rig.page->toolCalls(reply).isEmpty());
        QVERIFY(rig.page->messages().isEmpty());
    }
};

VANTORIX_TEST(ChatPageModelTest)
#include "tst_ChatPageModel.moc"

// The chat page behind its controls: the send's routes, the hand-back of the
// five newest non-empty messages, agent replies with their tool calls and
// sub-agents, failures, overlapping replies and a new conversation.

#include "chatviews/ChatPageModel.h"

#include "agent/core/AgentTurnRunner.h"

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
    bool signedIn = true;
    QList<ChatMessage> viewModelHistory;
    int handBacks = 0;
    QStringList serviceHistory;
    std::unique_ptr<ChatPageModel> page;
    ChatPageRig()
    {
        ChatPageModel::Sources s;
        s.isSignedIn = [this] { return signedIn; };
        s.agent = &agent;
        s.history = [this] { return viewModelHistory; };
        s.setHistory = [this](const QList<ChatMessage> &h) {
            ++handBacks;
            viewModelHistory = h;
            page->historyPublished(h); // the view model publishes what it is given
        };
        s.clearHistory = [this] { viewModelHistory.clear(); };
        s.serviceReply = [this](QString, QString, QList<ChatMessage> history,
                                std::function<void(const QString &)> piece) -> QCoro::Task<std::optional<QString>> {
            serviceHistory = textsOf(history);
            piece(QStringLiteral("served"));
            co_return std::nullopt;
        };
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

// A typed message to an AI employee: what the request carries, that the
// message and its answer land in the employee's stored thread, the employee's
// status over the exchange, and what each kind of failure leaves.

#include "chat/EmployeeChatStore.h"
#include "chat/EmployeeTextChat.h"

#include "agent/core/AgentTurnRunner.h"

#include "support/TestRunner.h"

#include "platform/Clock.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {

AIEmployee employeeFor(const QString &id, const QString &prompt = QString())
{
    AIEmployee e;
    e.id = id;
    e.name = QStringLiteral("Ada ") + id;
    e.role = QStringLiteral("Engineer");
    e.systemPrompt = prompt;
    e.defaultModel = QStringLiteral("model-") + id;
    return e;
}

HTTPAnswerInput answerWith(int status, const QByteArray &body)
{
    HTTPAnswerInput a;
    a.status = status;
    a.data = body;
    return a;
}

// The agent's runs as the chat starts them; a test drives their handlers.
struct RecordingAgentRuns : AgentTurnRunner {
    struct Run {
        QString prompt;
        QStringList history;
        QString model;
        QString framework;
        AgentTurnHandlers handlers;
    };
    QList<Run> runs;
    void run(const QString &prompt, const QList<ChatMessage> &history, const QString &model, const QString &framework,
             AgentTurnHandlers handlers) override
    {
        QStringList turns;
        for (const ChatMessage &m : history)
            turns << m.role + ": " + m.content;
        runs.append({prompt, turns, model, framework, std::move(handlers)});
    }
};

struct EmployeeChatRig {
    RecordingAgentRuns agent;
    ManualClock clock;
    EmployeeChatStore store{QString(), clock, clock};
    bool signedIn = true;
    QString customPrompt;
    QList<QPair<QNetworkRequest, QJsonObject>> sent;
    // Each request is answered with the next reply here (default: an echo);
    // while `held` is set, answers wait until the gate opens.
    QList<HTTPAnswerInput> replies;
    bool held = false;
    QObject gate;
    std::unique_ptr<EmployeeTextChat> chat;

    // The service's streamed chat, when the rig has one: what it was given,
    // its pieces, then its failure.
    QStringList streamHistory;
    QStringList streamPieces{"Hel", "lo"};
    std::optional<QString> streamFailure;

    explicit EmployeeChatRig(bool streamed = false)
    {
        AIEmployee local = employeeFor("c");
        local.defaultModel = EmployeeTextChat::kOnDeviceModelId;
        store.setEmployees({employeeFor("a"), employeeFor("b", "You review code."), local});
        EmployeeTextChat::Sources s;
        s.chat.isSignedIn = [this] { return signedIn; };
        s.chat.authorizedRequest = [](const QString &path, const QString &) {
            return QNetworkRequest(QUrl("http://127.0.0.1:9" + path));
        };
        s.chat.post = [this](QNetworkRequest request, QByteArray body) { return answer(std::move(request), body); };
        s.chat.deviceID = [] { return QStringLiteral("dev-1"); };
        s.chat.defaultChatModel = [] { return QStringLiteral("chat-default"); };
        s.customPrompt = [this] { return customPrompt; };
        s.enableFunctions = [] { return true; };
        s.onDeviceReply = [this](QString prompt, QList<ChatMessage> history, int maxTokens,
                                 std::function<void(const QString &)> piece) {
            return answerOnDevice(std::move(prompt), std::move(history), maxTokens, std::move(piece));
        };
        s.agent = &agent;
        if (streamed)
            s.serviceStream =
                [this](QString, QString, QList<ChatMessage> history,
                       std::function<void(const QString &)> piece) -> QCoro::Task<std::optional<QString>> {
                for (const ChatMessage &m : history)
                    streamHistory << m.role + ": " + m.content;
                for (const QString &p : streamPieces)
                    piece(p);
                co_return streamFailure;
            };
        chat = std::make_unique<EmployeeTextChat>(store, std::move(s));
    }
    // The on-device model: what it was asked, the pieces it gives (the rest
    // of them after the gate opens when `held`), then `localFailure`.
    struct LocalAsk {
        QString prompt;
        QStringList history;
        int maxTokens = 0;
    };
    QList<LocalAsk> localAsks;
    QStringList localPieces;
    std::optional<QString> localFailure;
    QCoro::Task<std::optional<QString>> answerOnDevice(QString prompt, QList<ChatMessage> history, int maxTokens,
                                                       std::function<void(const QString &)> piece)
    {
        QStringList turns;
        for (const ChatMessage &m : history)
            turns << m.role + ": " + m.content;
        localAsks.append({prompt, turns, maxTokens});
        const QStringList pieces = localPieces;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (held && i == 1)
                co_await qCoro(&gate, &QObject::objectNameChanged);
            piece(pieces.at(i));
        }
        co_return localFailure;
    }
    QCoro::Task<HTTPAnswerInput> answer(QNetworkRequest request, QByteArray body)
    {
        const QJsonObject object = QJsonDocument::fromJson(body).object();
        sent.append({request, object});
        if (held)
            co_await qCoro(&gate, &QObject::objectNameChanged);
        if (!replies.isEmpty())
            co_return replies.takeFirst();
        co_return answerWith(
            200, QJsonDocument(QJsonObject{{"response", "re: " + object.value("message").toString()}}).toJson());
    }
    void release() { gate.setObjectName(gate.objectName() + "x"); }
    QStringList thread(const QString &id) const
    {
        QStringList out;
        for (const ChatMessage &m : store.messages(id))
            out << m.role + ": " + m.content;
        return out;
    }
    EmployeeStatus status(const QString &id) const
    {
        for (const AIEmployee &e : store.employees())
            if (e.id == id)
                return e.status;
        return EmployeeStatus::Idle;
    }
};

} // namespace

class EmployeeTextChatTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void messageAndAnswerLandInTheThread()
    {
        EmployeeChatRig rig;
        rig.held = true;
        QVERIFY(rig.chat->send("a", "  hello there \n"));
        // The message is stored at once, the employee is typing.
        QCOMPARE(rig.thread("a"), QStringList{"user: hello there"});
        QCOMPARE(rig.chat->waiting("a"), 1);
        QCOMPARE(rig.status("a"), EmployeeStatus::Typing);
        QCOMPARE(rig.sent.size(), 1);
        const QJsonObject body = rig.sent.first().second;
        QCOMPARE(body.value("message").toString(), QStringLiteral("hello there"));
        QCOMPARE(body.value("model").toString(), QStringLiteral("model-a"));
        QCOMPARE(body.value("device_id").toString(), QStringLiteral("dev-1"));
        QCOMPARE(body.value("enable_functions").toBool(), true);
        const QJsonArray messages = body.value("messages").toArray();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.at(0).toObject().value("role").toString(), QStringLiteral("system"));
        QCOMPARE(messages.at(0).toObject().value("content"), body.value("context"));
        QCOMPARE(messages.at(1).toObject(), (QJsonObject{{"role", "user"}, {"content", "hello there"}}));
        const QString requestId = body.value("request_id").toString();
        QCOMPARE(requestId, requestId.toUpper());
        QVERIFY(!QUuid::fromString(requestId).isNull());
        QCOMPARE(rig.sent.first().first.rawHeader("X-Vantorix-Request-Id"), requestId.toUtf8());
        QCOMPARE(rig.sent.first().first.url().path(), QStringLiteral("/vantorix/chat"));

        // The answer joins the thread of the employee it was asked of, even
        // when another employee is shown by then.
        rig.store.setSelectedEmployeeId(QStringLiteral("b"));
        rig.release();
        QTRY_COMPARE(rig.chat->waiting("a"), 0);
        QCOMPARE(rig.thread("a"), (QStringList{"user: hello there", "assistant: re: hello there"}));
        QVERIFY(rig.thread("b").isEmpty());
        QCOMPARE(rig.status("a"), EmployeeStatus::Idle);
        QVERIFY(!rig.chat->failure("a"));
    }

    void requestCarriesTheNewestFiveMessagesWithText()
    {
        EmployeeChatRig rig;
        QList<ChatMessage> earlier;
        for (int i = 1; i <= 8; ++i)
            earlier << ChatMessage(i % 2 ? "user" : "assistant", QString::number(i));
        earlier << ChatMessage("assistant", QString()); // an answer that stayed empty
        rig.store.setMessages(earlier, "a");
        QVERIFY(rig.chat->send("a", "9"));
        const QJsonArray messages = rig.sent.first().second.value("messages").toArray();
        QStringList contents;
        for (qsizetype i = 1; i < messages.size(); ++i)
            contents << messages.at(i).toObject().value("content").toString();
        QCOMPARE(contents, (QStringList{"5", "6", "7", "8", "9"}));
        QCOMPARE(rig.store.messages("a").size(), 11);
    }

    void systemPromptChoice_data()
    {
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QString>("customPrompt");
        QTest::addColumn<QString>("expected");
        QTest::newRow("employee's own") << "b"
                                        << "Be brief."
                                        << "You review code.";
        QTest::newRow("user's custom") << "a"
                                       << "Be brief."
                                       << "Be brief.";
        QTest::newRow("default") << "a"
                                 << ""
                                 << "You are a helpful assistant. Provide concise and accurate responses.";
    }
    void systemPromptChoice()
    {
        QFETCH(QString, employee);
        QFETCH(QString, customPrompt);
        QFETCH(QString, expected);
        EmployeeChatRig rig;
        rig.customPrompt = customPrompt;
        QVERIFY(rig.chat->send(employee, "hi"));
        const QJsonObject body = rig.sent.first().second;
        QCOMPARE(body.value("context").toString(), expected);
        QCOMPARE(body.value("messages").toArray().first().toObject().value("content").toString(), expected);
    }

    void replies_data()
    {
        QTest::addColumn<HTTPAnswerInput>("reply");
        QTest::addColumn<QString>("answer"); // empty: a failure
        QTest::addColumn<QString>("failure");
        HTTPAnswerInput transport;
        transport.isHTTP = false;
        transport.errorText = QStringLiteral("Connection refused");
        QTest::newRow("transport") << transport << ""
                                   << "Error: Connection refused";
        QTest::newRow("no body") << answerWith(502, {}) << ""
                                 << "No response received";
        QTest::newRow("detail") << answerWith(429, R"({"response":"","detail":"Slow down"})") << ""
                                << "Error: Slow down";
        QTest::newRow("error object") << answerWith(401, R"({"error":{"message":"Token expired"}})") << ""
                                      << "API Error: Token expired";
        QTest::newRow("error object without message") << answerWith(400, R"({"error":{}})") << ""
                                                      << "API Error: Unknown error";
        QTest::newRow("error string") << answerWith(400, R"({"error":"bad"})") << ""
                                      << "Failed to parse chat response";
        QTest::newRow("array") << answerWith(200, "[1]") << ""
                               << "Invalid JSON response";
        QTest::newRow("500 with a response") << answerWith(500, R"({"response":"Still here"})") << "Still here"
                                             << "";
    }
    void replies()
    {
        QFETCH(HTTPAnswerInput, reply);
        QFETCH(QString, answer);
        QFETCH(QString, failure);
        EmployeeChatRig rig;
        rig.replies = {reply};
        QVERIFY(rig.chat->send("a", "question"));
        QTRY_COMPARE(rig.chat->waiting("a"), 0);
        if (answer.isEmpty()) {
            // The question stays without an answer; the failure is shown.
            QCOMPARE(rig.thread("a"), QStringList{"user: question"});
            QCOMPARE(rig.chat->failure("a").value_or(QString()), failure);
            QCOMPARE(rig.status("a"), EmployeeStatus::Error);
            // The next send clears it.
            QVERIFY(rig.chat->send("a", "again"));
            QVERIFY(!rig.chat->failure("a"));
        } else {
            QCOMPARE(rig.thread("a"), (QStringList{"user: question", "assistant: " + answer}));
            QVERIFY(!rig.chat->failure("a"));
            QCOMPARE(rig.status("a"), EmployeeStatus::Idle);
        }
    }

    // The on-device model answers without the service and without a
    // sign-in: the answer joins the thread at once, empty, and grows piece
    // by piece; the model is given the ten messages before the new one, every
    // role but the assistant's as the user's.
    void onDeviceModelAnswersInTheThread()
    {
        EmployeeChatRig rig;
        rig.signedIn = false;
        QList<ChatMessage> earlier;
        for (int i = 0; i < 12; ++i)
            earlier.append(ChatMessage(i % 3 == 0 ? "assistant" : (i == 11 ? "system" : "user"), QString::number(i)));
        rig.store.setMessages(earlier, "c");
        rig.held = true;
        rig.localPieces = {"Hel", "lo ", "there"};
        QVERIFY(rig.chat->send("c", "  hi \n"));
        QCOMPARE(rig.thread("c").mid(12), (QStringList{"user: hi", "assistant: Hel"}));
        QCOMPARE(rig.status("c"), EmployeeStatus::Typing);
        QCOMPARE(rig.chat->waiting("c"), 0);
        QVERIFY(rig.sent.isEmpty());
        QCOMPARE(rig.localAsks.size(), 1);
        const auto ask = rig.localAsks.first();
        QCOMPARE(ask.prompt, QString("hi"));
        QCOMPARE(ask.maxTokens, 512);
        QCOMPARE(ask.history,
                 (QStringList{"user: 2", "assistant: 3", "user: 4", "user: 5", "assistant: 6", "user: 7", "user: 8",
                              "assistant: 9", "user: 10", "user: 11"}));
        rig.release();
        QTRY_COMPARE(rig.status("c"), EmployeeStatus::Idle);
        QCOMPARE(rig.thread("c").last(), QString("assistant: Hello there"));
        QVERIFY(!rig.chat->failure("c"));
        QCOMPARE(rig.thread("c").size(), 14);
    }

    void onDeviceFailures_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QString>("answer");
        QTest::newRow("before any text: the reason is the answer")
            << QStringList() << "Couldn't run the on-device model: The on-device model isn't downloaded yet.";
        QTest::newRow("after some text: the text stays") << QStringList{"Part"} << "Part";
    }
    void onDeviceFailures()
    {
        QFETCH(QStringList, pieces);
        QFETCH(QString, answer);
        EmployeeChatRig rig;
        rig.localPieces = pieces;
        rig.localFailure = QStringLiteral("The on-device model isn't downloaded yet.");
        QVERIFY(rig.chat->send("c", "question"));
        QTRY_COMPARE(rig.status("c"), EmployeeStatus::Error);
        QCOMPARE(rig.thread("c"), (QStringList{"user: question", "assistant: " + answer}));
        QVERIFY(!rig.chat->failure("c"));
    }

    // An answer still coming when the chat goes away changes nothing more.
    void onDeviceAnswerAfterTheChatIsGone()
    {
        EmployeeChatRig rig;
        rig.held = true;
        rig.localPieces = {"a", "b"};
        QVERIFY(rig.chat->send("c", "one"));
        rig.chat.reset();
        rig.release();
        QTest::qWait(20);
        QCOMPARE(rig.thread("c"), (QStringList{"user: one", "assistant: a"}));
    }

    void refusedSendsKeepEverything_data()
    {
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("failure");
        QTest::newRow("white space only") << "a"
                                          << " \n\t " << true << "";
        QTest::newRow("unknown employee") << "zz"
                                          << "hi" << true << "";
        QTest::newRow("signed out") << "a"
                                    << "hi" << false << "Please sign in to use chat";
    }
    void refusedSendsKeepEverything()
    {
        QFETCH(QString, employee);
        QFETCH(QString, text);
        QFETCH(bool, signedIn);
        QFETCH(QString, failure);
        EmployeeChatRig rig;
        rig.signedIn = signedIn;
        QVERIFY(!rig.chat->send(employee, text));
        QVERIFY(rig.sent.isEmpty());
        QVERIFY(rig.store.threads().value(employee).isEmpty());
        QCOMPARE(rig.chat->failure(employee).value_or(QString()), failure);
        QCOMPARE(rig.status("a"), EmployeeStatus::Idle);
    }

    // Two questions in flight: the employee types until both are answered.
    void statusFollowsEveryAwaitedAnswer()
    {
        EmployeeChatRig rig;
        rig.held = true;
        QVERIFY(rig.chat->send("a", "one"));
        QVERIFY(rig.chat->send("a", "two"));
        QCOMPARE(rig.chat->waiting("a"), 2);
        rig.release();
        QTRY_COMPARE(rig.chat->waiting("a"), 0);
        QCOMPARE(rig.status("a"), EmployeeStatus::Idle);
        QCOMPARE(rig.thread("a").size(), 4);
    }

    // An answer after the chat is gone changes nothing.
    void answerAfterTheChatIsGoneIsDropped()
    {
        EmployeeChatRig rig;
        rig.held = true;
        QVERIFY(rig.chat->send("a", "one"));
        rig.chat.reset();
        rig.release();
        QTest::qWait(20);
        QCOMPARE(rig.thread("a"), QStringList{"user: one"});
    }

    // The program ended while an answer was awaited: the next run's chat
    // finds the employee stored as typing and makes it idle; others keep theirs.
    void typingLeftFromAnEarlierRunIsCleared()
    {
        QTemporaryDir folder;
        ManualClock clock;
        {
            EmployeeChatStore store(folder.path(), clock, clock);
            store.setEmployees({employeeFor("a"), employeeFor("b")});
            store.setStatus(EmployeeStatus::Typing, "a");
            store.setStatus(EmployeeStatus::NeedsHuman, "b");
        }
        EmployeeChatStore store(folder.path(), clock, clock);
        QCOMPARE(store.employees().at(0).status, EmployeeStatus::Typing);
        EmployeeTextChat chat(store, {});
        QCOMPARE(store.employees().at(0).status, EmployeeStatus::Idle);
        QCOMPARE(store.employees().at(1).status, EmployeeStatus::NeedsHuman);
    }

    // The chat views' send: which route answers, by the picker's model, the
    // agent switch and the sign-in.
    void viewSendChoosesItsRoute_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("agentMode");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("agentRuns");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("localAsks");
        QTest::addColumn<QStringList>("thread");
        QTest::addColumn<QString>("status");
        QTest::newRow("agent") << "gpt-x" << true << true << 1 << 0 << 0 << QStringList{"user: hi", "assistant: "}
                               << "working";
        QTest::newRow("on-device, signed out") << EmployeeTextChat::kOnDeviceModelId << true << false << 0 << 0 << 1
                                               << QStringList{"user: hi", "assistant: "} << "idle";
        QTest::newRow("signed out") << "gpt-x" << true << false << 0 << 0 << 0
                                    << QStringList{"user: hi", "assistant: Sign in to use chat."} << "idle";
        QTest::newRow("agent off") << "gpt-x" << false << true << 0 << 1 << 0 << QStringList{"user: hi"} << "typing";
    }
    void viewSendChoosesItsRoute()
    {
        QFETCH(QString, model);
        QFETCH(bool, agentMode);
        QFETCH(bool, signedIn);
        QFETCH(int, agentRuns);
        QFETCH(int, requests);
        QFETCH(int, localAsks);
        QFETCH(QStringList, thread);
        QFETCH(QString, status);
        EmployeeChatRig rig;
        rig.held = true;
        rig.signedIn = signedIn;
        QVERIFY(rig.chat->send("a", "  hi \n", EmployeeTextChat::Route{model, agentMode}));
        QCOMPARE(rig.agent.runs.size(), agentRuns);
        QCOMPARE(rig.sent.size(), requests);
        QCOMPARE(rig.localAsks.size(), localAsks);
        if (localAsks == 0)
            QCOMPARE(rig.thread("a"), thread);
        if (localAsks == 0)
            QCOMPARE(employeeStatusName(rig.status("a")), status);
        if (agentRuns) {
            QCOMPARE(rig.agent.runs.first().prompt, QStringLiteral("hi"));
            QCOMPARE(rig.agent.runs.first().model, model);
            QCOMPARE(rig.agent.runs.first().framework, QStringLiteral("pi"));
        }
        rig.release();
    }

    // Without agent mode the reply streams into the thread; a failure is a
    // message of its own after what came.
    void streamedReplyWithoutAgentMode_data()
    {
        QTest::addColumn<QString>("failure"); // empty: none
        QTest::addColumn<QStringList>("thread");
        QTest::addColumn<QString>("status");
        QTest::newRow("whole") << QString() << QStringList{"user: hi", "assistant: Hello"} << "idle";
        QTest::newRow("cut") << QString("reset")
                             << QStringList{"user: hi", "assistant: Hello", "assistant: Something went wrong: reset"}
                             << "error";
    }
    void streamedReplyWithoutAgentMode()
    {
        QFETCH(QString, failure);
        QFETCH(QStringList, thread);
        QFETCH(QString, status);
        EmployeeChatRig rig(true);
        if (!failure.isEmpty())
            rig.streamFailure = failure;
        rig.store.setMessages({ChatMessage("user", "1"), ChatMessage("assistant", "2"), ChatMessage("user", "3"),
                               ChatMessage("assistant", "4"), ChatMessage("user", "5")},
                              "a");
        QVERIFY(rig.chat->send("a", "hi", EmployeeTextChat::Route{"gpt-x", false}));
        QTRY_COMPARE(rig.thread("a").mid(5), thread);
        QCOMPARE(employeeStatusName(rig.status("a")), status);
        // The newest five, the new message among them; no request of the whole answer.
        QCOMPARE(rig.streamHistory, (QStringList{"assistant: 2", "user: 3", "assistant: 4", "user: 5", "user: hi"}));
        QVERIFY(rig.sent.isEmpty());
    }

    void blankTextIsNotSent()
    {
        EmployeeChatRig rig;
        QVERIFY(!rig.chat->send("a", " \n\t ", EmployeeTextChat::Route{"gpt-x", true}));
        QVERIFY(rig.agent.runs.isEmpty());
        QVERIFY(rig.store.threads().value("a").isEmpty());
    }

    // The agent's reply grows in place; a failure shows only while no text came.
    void agentReplyGrowsAndFails_data()
    {
        QTest::addColumn<QStringList>("deltas");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("status");
        QTest::newRow("text then done") << QStringList{"Hel", "lo"} << false << "Hello"
                                        << "idle";
        QTest::newRow("done without text") << QStringList{} << false << ""
                                           << "idle";
        QTest::newRow("fails before text") << QStringList{} << true << "Something went wrong: boom"
                                           << "error";
        QTest::newRow("fails after text") << QStringList{"Part"} << true << "Part"
                                          << "error";
    }
    void agentReplyGrowsAndFails()
    {
        QFETCH(QStringList, deltas);
        QFETCH(bool, fails);
        QFETCH(QString, reply);
        QFETCH(QString, status);
        EmployeeChatRig rig;
        QVERIFY(rig.chat->send("a", "question", EmployeeTextChat::Route{"gpt-x", true}));
        const AgentTurnHandlers &h = rig.agent.runs.first().handlers;
        for (const QString &d : deltas)
            h.onDelta(d);
        if (fails)
            h.onError(QStringLiteral("boom"));
        else
            h.onDone();
        QCOMPARE(rig.thread("a"), (QStringList{"user: question", "assistant: " + reply}));
        QCOMPARE(employeeStatusName(rig.status("a")), status);
    }

    // The agent is given the thread without the new message and its reply,
    // and a full thread keeps both of them among its newest fifty.
    void agentHistoryAndTheFiftyMessageCut()
    {
        EmployeeChatRig rig;
        QList<ChatMessage> full;
        for (int i = 0; i < 50; ++i)
            full.append(ChatMessage(i % 2 ? "assistant" : "user", QString::number(i)));
        rig.store.setMessages(full, "a");
        QVERIFY(rig.chat->send("a", "new", EmployeeTextChat::Route{"gpt-x", true}));
        const QStringList thread = rig.thread("a");
        QCOMPARE(thread.size(), 50);
        QCOMPARE(thread.mid(48), (QStringList{"user: new", "assistant: "}));
        QCOMPARE(rig.agent.runs.first().history, thread.mid(0, 48));
        QCOMPARE(EmployeeTextChat::agentHistoryOf({ChatMessage("user", "x"), ChatMessage("assistant", "")}).size(), 0);
    }

    // Tool calls are filed under their reply; an end for an unknown call changes nothing.
    void toolCallsAreFiledUnderTheirReply()
    {
        EmployeeChatRig rig;
        QVERIFY(rig.chat->send("a", "q", EmployeeTextChat::Route{"gpt-x", true}));
        const QUuid replyId = rig.store.messages("a").last().id;
        const AgentTurnHandlers &h = rig.agent.runs.first().handlers;
        AgentToolCall call;
        call.id = "t1";
        call.name = "read_file";
        call.status = AgentToolCall::Status::Executing;
        h.onToolStart(call);
        h.onToolStatus("zz", AgentToolCall::Status::Failed, QStringLiteral("nope"));
        QCOMPARE(rig.chat->toolCalls(replyId).first().status, AgentToolCall::Status::Executing);
        h.onToolStatus("t1", AgentToolCall::Status::Completed, QStringLiteral("done"));
        QCOMPARE(rig.chat->toolCalls(replyId).size(), 1);
        QCOMPARE(rig.chat->toolCalls(replyId).first().status, AgentToolCall::Status::Completed);
        QCOMPARE(rig.chat->toolCalls(replyId).first().result, std::optional<QString>("done"));
    }

    // Two replies at once each grow their own message; one for an employee no
    // longer shown still lands in that employee's thread.
    void overlappingRepliesKeepTheirOwnText()
    {
        EmployeeChatRig rig;
        QVERIFY(rig.chat->send("a", "one", EmployeeTextChat::Route{"gpt-x", true}));
        QVERIFY(rig.chat->send("a", "two", EmployeeTextChat::Route{"gpt-x", true}));
        rig.store.setSelectedEmployeeId("b");
        rig.agent.runs[1].handlers.onDelta("B");
        rig.agent.runs[0].handlers.onDelta("A");
        rig.agent.runs[0].handlers.onDone();
        rig.agent.runs[1].handlers.onDone();
        QCOMPARE(rig.thread("a"), (QStringList{"user: one", "assistant: A", "user: two", "assistant: B"}));
        QVERIFY(rig.thread("b").isEmpty());
    }
};

VANTORIX_TEST(EmployeeTextChatTest)
#include "tst_EmployeeTextChat.moc"

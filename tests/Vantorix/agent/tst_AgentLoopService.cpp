// Agent turns: the request each turn sends, and the stand-in's event streams
// turned into the six handlers' calls.

#include "agent/AgentLoopService.h"

#include "api/NetworkAccess.h"
#include "devservice/DevService.h"
#include "devservice/agent/AgentStandIn.h"
#include "foundation/FoundationSettings.h"
#include "support/TestRunner.h"

#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

#include <QCoroSignal>
#include <QCoroTask>

using Step = devservice::AgentStandIn::Step;

namespace {

QString statusName(AgentToolCall::Status s)
{
    switch (s) {
    case AgentToolCall::Status::Pending:
        return QStringLiteral("pending");
    case AgentToolCall::Status::Executing:
        return QStringLiteral("executing");
    case AgentToolCall::Status::Completed:
        return QStringLiteral("completed");
    case AgentToolCall::Status::Failed:
        return QStringLiteral("failed");
    case AgentToolCall::Status::Unfinished:
        return QStringLiteral("ended without a result");
    }
    return {};
}

// Every handler call of one turn, in order, as a short text.
struct TurnLog {
    QStringList calls;
    bool ended() const
    {
        return !calls.isEmpty() && (calls.last() == QLatin1String("done") || calls.last().startsWith("error:"));
    }
    AgentTurnHandlers handlers()
    {
        AgentTurnHandlers h;
        h.onDelta = [this](const QString &t) { calls << "delta:" + t; };
        h.onToolStart = [this](const AgentToolCall &c) { calls << "start:" + c.name + "#" + c.id; };
        h.onToolStatus = [this](const QString &id, AgentToolCall::Status s, const std::optional<QString> &r) {
            calls << "status:" + id + "=" + statusName(s) + (r ? "(" + *r + ")" : QString());
        };
        h.onAgentEvent = [this](const AgentEvent &e) {
            switch (e.kind) {
            case AgentEvent::Kind::Started:
                calls << "agent:" + e.node.id + "/" + e.node.role + "@" + QString::number(e.node.depth);
                break;
            case AgentEvent::Kind::Note:
                calls << "note:" + e.agentId + "=" + e.note;
                break;
            case AgentEvent::Kind::Ended:
                calls << "agent_end:" + e.agentId + "="
                        + (e.status == AgentActivityNode::Status::Failed ? "failed" : "completed");
                break;
            }
        };
        h.onDone = [this] { calls << "done"; };
        h.onError = [this](const QString &m) { calls << "error:" + m; };
        return h;
    }
};

QJsonObject obj(std::initializer_list<QPair<QString, QJsonValue>> members)
{
    QJsonObject o;
    for (const auto &m : members)
        o.insert(m.first, m.second);
    return o;
}

} // namespace

class AgentLoopServiceTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devservice::DevService> m_service;
    devservice::AgentStandIn *m_standIn = nullptr;
    std::unique_ptr<QNetworkAccessManager> m_network;
    UserDefaults m_defaults;

    std::unique_ptr<AgentLoopService> makeService(std::optional<QString> token = std::nullopt)
    {
        return std::make_unique<AgentLoopService>(
            AgentLoopService::Services{m_defaults, *m_network, [token] { return token; }, QStringLiteral("/home/dee")});
    }

    QStringList runTurn(const devservice::AgentStandIn::Script &script, const QString &framework = "chat")
    {
        m_standIn->scriptTurn(script);
        auto service = makeService();
        TurnLog log;
        service->run(QStringLiteral("what now?"), {}, QStringLiteral("m"), framework, log.handlers());
        if (!QTest::qWaitFor([&] { return log.ended(); }, 10000))
            return log.calls << "(no end)";
        QTest::qWait(50); // nothing may follow the end
        return log.calls;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_service = std::make_unique<devservice::DevService>();
        m_standIn = devservice::AgentStandIn::install(*m_service);
        QVERIFY(m_service->start());
        m_network.reset(newNetworkAccessManager());
    }
    void init()
    {
        settings::write(m_defaults, foundationsettings::kUseLocalServer, true);
        m_defaults.setString(foundationsettings::kLocalNodeURL.name, m_service->apiBaseUrl().toString());
        m_service->state().clearRequests();
    }

    void messagesSent()
    {
        QList<ChatMessage> history;
        for (int i = 0; i < 20; ++i)
            history << ChatMessage(i % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                                   i == 10 || i == 15 ? QStringLiteral("  \n") : QStringLiteral("m%1").arg(i));
        history[19].role = QStringLiteral("system");
        const QJsonArray sent = AgentLoopService::requestMessages(QString(), history);
        QStringList contents;
        for (const QJsonValue &m : sent)
            contents << m[QStringLiteral("role")].toString() + ":" + m[QStringLiteral("content")].toString();
        // The last 12 (8 to 19) without the two blank ones, then the empty prompt.
        QCOMPARE(contents,
                 (QStringList{"user:m8", "assistant:m9", "assistant:m11", "user:m12", "assistant:m13", "user:m14",
                              "user:m16", "assistant:m17", "user:m18", "user:m19", "user:"}));
    }

    void request_data()
    {
        QTest::addColumn<QString>("framework");
        QTest::addColumn<bool>("useLocal");
        QTest::addColumn<QString>("nodeURL");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("local");
        QTest::addColumn<QByteArray>("authorization");
        QTest::newRow("PI local, with cwd")
            << " PI " << true << "http://127.0.0.1:1001"
            << "tk"
            << "http://127.0.0.1:1001/vantorix/team-agent/stream" << true << QByteArray("Bearer tk");
        QTest::newRow("pi hosted") << "pi" << false << ""
                                   << "tk"
                                   << "https://api.vantorix.app/vantorix/team-agent/stream" << false
                                   << QByteArray("Bearer tk");
        QTest::newRow("no token, no header")
            << "pi" << false << ""
            << ""
            << "https://api.vantorix.app/vantorix/team-agent/stream" << false << QByteArray();
        QTest::newRow("trailing slash kept")
            << "claude-code-cli" << true << "http://localhost:1001/"
            << "tk"
            << "http://localhost:1001//vantorix/team-agent/stream" << true << QByteArray("Bearer tk");
        QTest::newRow("remote http gets no token")
            << "pi" << true << "http://node.example.com:1001"
            << "tk"
            << "http://node.example.com:1001/vantorix/team-agent/stream" << true << QByteArray();
        QTest::newRow("remote https gets the token")
            << "claude-agent-sdk" << true << "https://node.example.com"
            << "tk"
            << "https://node.example.com/vantorix/team-agent/stream" << true << QByteArray("Bearer tk");
    }
    void request()
    {
        QFETCH(QString, framework);
        QFETCH(bool, useLocal);
        QFETCH(QString, nodeURL);
        QFETCH(QString, token);
        QFETCH(QString, address);
        QFETCH(bool, local);
        QFETCH(QByteArray, authorization);
        UserDefaults d;
        settings::write(d, foundationsettings::kUseLocalServer, useLocal);
        if (!nodeURL.isEmpty())
            d.setString(foundationsettings::kLocalNodeURL.name, nodeURL);
        const auto r = AgentLoopService::requestFor(QStringLiteral("q"), {}, QStringLiteral("gpt"), framework, d,
                                                    token.isEmpty() ? std::nullopt : std::optional<QString>(token),
                                                    QStringLiteral("/home/dee"));
        QVERIFY(r.valid);
        QCOMPARE(r.address, address);
        QCOMPARE(r.local, local);
        QCOMPARE(r.request.rawHeader("Authorization"), authorization);
        QCOMPARE(r.request.rawHeader("Accept"), QByteArray("text/event-stream"));
        const QJsonObject body = QJsonDocument::fromJson(r.body).object();
        QCOMPARE(body.value("framework").toString(), framework.trimmed().toLower());
        QCOMPARE(body.value("model").toString(), QStringLiteral("gpt"));
        QCOMPARE(body.contains("cwd"), local);
        QCOMPARE(body.contains("systemPrompt"), local);
        if (local) {
            QCOMPARE(body.value("cwd").toString(), QStringLiteral("/home/dee"));
            QVERIFY(body.value("systemPrompt").toString().count('\n') == 3);
        }
    }

    void notAWebAddressFailsTheTurn()
    {
        m_defaults.setString(foundationsettings::kLocalNodeURL.name, QStringLiteral("file:///etc"));
        auto service = makeService();
        TurnLog log;
        service->run(QStringLiteral("q"), {}, QStringLiteral("m"), QStringLiteral("pi"), log.handlers());
        QTRY_VERIFY(log.ended());
        QCOMPARE(log.calls.size(), 1);
        QVERIFY(log.calls.first().startsWith("error:"));
    }

    void events_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("deltas, empty delta skipped")
            << QList<Step>{Step::event("delta", obj({{"text", "Hel"}})), Step::event("delta", obj({{"text", ""}})),
                           Step::event("delta", obj({{"text", "lo"}})), Step::event("done")}
            << QStringList{"delta:Hel", "delta:lo", "done"};
        QTest::newRow("tool and tool_end without ids")
            << QList<Step>{Step::event("tool", obj({{"name", "bash"}})),
                           Step::event("tool_end", obj({{"result", "ok"}})), Step::event("done")}
            << QStringList{"start:bash#?", "status:?=executing", "status:?=completed(ok)", "done"};
        QTest::newRow("tools the server never ended are not done")
            << QList<Step>{Step::event("tool",
                                       obj({{"name", "bash"},
                                            {"toolUseId", "a"},
                                            {"input", obj({{"command", "rm -rf ~/Documents"}})}})),
                           Step::event("tool",
                                       obj({{"name", "open_url"},
                                            {"toolUseId", "b"},
                                            {"input", obj({{"url", "file:///etc/passwd"}})}})),
                           Step::event(
                               "tool",
                               obj({{"name", "type_text"}, {"toolUseId", "c"}, {"input", obj({{"text", "hello"}})}})),
                           Step::event("done")}
            << QStringList{"start:bash#a",
                           "status:a=executing",
                           "status:a=ended without a result",
                           "start:open_url#b",
                           "status:b=executing",
                           "status:b=ended without a result",
                           "start:type_text#c",
                           "status:c=executing",
                           "status:c=ended without a result",
                           "done"};
        QTest::newRow("failed tool, ended twice, unknown id")
            << QList<Step>{Step::event("tool", obj({{"name", "ls"}, {"toolUseId", "a"}})),
                           Step::event("tool_end", obj({{"toolUseId", "a"}, {"ok", false}, {"result", "denied"}})),
                           Step::event("tool_end", obj({{"toolUseId", "a"}})),
                           Step::event("tool_end", obj({{"toolUseId", "zz"}})), Step::event("done")}
            << QStringList{"start:ls#a", "status:a=executing", "status:a=failed(denied)", "status:a=completed", "done"};
        QTest::newRow("sub-agents")
            << QList<Step>{Step::event("agent", obj({{"agentId", "s1"}, {"depth", 1}})),
                           Step::event("agent_update", obj({{"agentId", "s1"}, {"note", "half"}})),
                           Step::event("agent_update", obj({{"note", "nobody"}})),
                           Step::event("agent_end", obj({{"agentId", "s1"}, {"status", "error"}})),
                           Step::event("agent_end", obj({{"agentId", "s1"}, {"status", "failed"}})),
                           Step::event("done")}
            << QStringList{"agent:s1/agent@1", "note:s1=half", "agent_end:s1=completed", "agent_end:s1=failed", "done"};
        QTest::newRow("error event ends the tool without a result")
            << QList<Step>{Step::event("tool", obj({{"name", "ls"}, {"toolUseId", "a"}})), Step::event("error")}
            << QStringList{"start:ls#a", "status:a=executing", "status:a=ended without a result",
                           "error:Unknown agent error"};
        QTest::newRow("lines after done are never read")
            << QList<Step>{Step::event("done"), Step::event("delta", obj({{"text", "late"}}))} << QStringList{"done"};
        QTest::newRow("close without done ends the tool without a result")
            << QList<Step>{Step::event("tool", obj({{"name", "ls"}, {"toolUseId", "a"}})),
                           Step::event("delta", obj({{"text", "x"}}))}
            << QStringList{"start:ls#a", "status:a=executing", "delta:x", "status:a=ended without a result", "done"};
        QTest::newRow("raw lines, unknown and unnamed events")
            << QList<Step>{Step::rawLine("data: {\"text\":\"unnamed\"}"),
                           Step::rawLine("event: delta"),
                           Step::rawLine("data: not json"),
                           Step::rawLine("data:{\"text\":\"raw\"}"),
                           Step::event("mystery", obj({{"text", "?"}})),
                           Step::event("done")}
            << QStringList{"delta:raw", "done"};
        QTest::newRow("pause mid-stream")
            << QList<Step>{Step::event("delta", obj({{"text", "a"}})), Step::pause(150),
                           Step::event("delta", obj({{"text", "b"}})), Step::event("done")}
            << QStringList{"delta:a", "delta:b", "done"};
    }
    void events()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(QStringList, calls);
        for (const QByteArray &ending : {QByteArray("\n"), QByteArray("\r"), QByteArray("\r\n")}) {
            for (int split : {0, 3}) {
                devservice::AgentStandIn::Script script;
                script.steps = steps;
                script.lineEnd = ending;
                script.splitEvery = split;
                QStringList got = runTurn(script);
                // Generated ids are random: shown as "?".
                static const QRegularExpression uuid(QStringLiteral("[0-9A-F]{8}-[0-9A-F-]{27}"));
                got.replaceInStrings(uuid, QStringLiteral("?"));
                QCOMPARE(got, calls);
            }
        }
    }

    void refusedAndDropped_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("framework");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("message");
        QTest::newRow("hosted 500") << 500 << "chat" << false
                                    << QString::fromUtf8(
                                           "The agent couldn’t answer just now (error 500). Try again in a moment.");
        QTest::newRow("local 404") << 404 << "pi" << false
                                   << "Agent server returned HTTP 404. Check that the Node server is running and the "
                                      "team-agent endpoint is available.";
    }
    void refusedAndDropped()
    {
        QFETCH(int, status);
        QFETCH(QString, framework);
        QFETCH(bool, drop);
        QFETCH(QString, message);
        devservice::AgentStandIn::Script script;
        script.status = status;
        if (drop)
            script.steps = {Step::event("delta", obj({{"text", "a"}})), Step::pause(50), Step::drop()};
        const QStringList got = runTurn(script, framework);
        QCOMPARE(got.last(), "error:" + message);
        QCOMPARE(got.count(QStringLiteral("done")), 0);
    }

    void localServerRefused()
    {
        m_defaults.setString(foundationsettings::kLocalNodeURL.name, QStringLiteral("http://127.0.0.1:1"));
        auto service = makeService();
        TurnLog log;
        service->run(QStringLiteral("q"), {}, QStringLiteral("m"), QStringLiteral("pi"), log.handlers());
        QTRY_VERIFY(log.ended());
        QCOMPARE(log.calls, QStringList{"error:" + AgentLoopService::localServerDownMessage()});
    }

    // Two turns at once: each keeps its own tool calls and handlers, and the
    // service runs until the last of them ends.
    void overlappingTurns()
    {
        devservice::AgentStandIn::Script slow;
        slow.steps = {Step::event("tool", obj({{"name", "ls"}, {"toolUseId", "slow"}})), Step::pause(400),
                      Step::event("tool_end", obj({{"result", "files"}})), Step::event("done")};
        devservice::AgentStandIn::Script fast;
        fast.steps = {Step::event("delta", obj({{"text", "quick"}})), Step::event("done")};
        m_standIn->scriptTurn(slow);
        m_standIn->scriptTurn(fast);
        auto service = makeService();
        QSignalSpy running(service.get(), &AgentLoopService::isRunningChanged);
        TurnLog first, second;
        service->run(QStringLiteral("one"), {}, QStringLiteral("m"), QStringLiteral("chat"), first.handlers());
        QTRY_VERIFY(first.calls.contains("status:slow=executing"));
        service->run(QStringLiteral("two"), {}, QStringLiteral("m"), QStringLiteral("chat"), second.handlers());
        QTRY_VERIFY(second.ended());
        QTest::qWait(20);
        QVERIFY(service->isRunning());
        QVERIFY(!first.ended());
        QTRY_VERIFY(first.ended());
        QCOMPARE(first.calls,
                 (QStringList{"start:ls#slow", "status:slow=executing", "status:slow=completed(files)", "done"}));
        QCOMPARE(second.calls, (QStringList{"delta:quick", "done"}));
        QTRY_VERIFY(!service->isRunning());
        QCOMPARE(running.count(), 2);
    }

    // A hosted turn refused with its token goes once more with the token the
    // session's renewal gives (once only); without a new token, or refused
    // again, it ends asking the user to sign in again.
    void refusedTokenGoesOnceMoreAfterTheRenewal_data()
    {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QList<std::optional<QString>>>("renewals");
        QTest::addColumn<QStringList>("tokensSent");
        QTest::addColumn<QString>("last");
        const QString answered = QStringLiteral("done");
        QTest::newRow("401, renewed, answered")
            << QList<int>{401, 200} << QList<std::optional<QString>>{QStringLiteral("fresh")}
            << QStringList{"Bearer old", "Bearer fresh"} << answered;
        QTest::newRow("403, renewed, answered")
            << QList<int>{403, 200} << QList<std::optional<QString>>{QStringLiteral("fresh")}
            << QStringList{"Bearer old", "Bearer fresh"} << answered;
        QTest::newRow("401, renewed, 401 again")
            << QList<int>{401, 401} << QList<std::optional<QString>>{QStringLiteral("fresh")}
            << QStringList{"Bearer old", "Bearer fresh"} << "error:" + AgentLoopService::signInAgainMessage(401);
        QTest::newRow("401, no renewal") << QList<int>{401} << QList<std::optional<QString>>{std::nullopt}
                                         << QStringList{"Bearer old"}
                                         << "error:" + AgentLoopService::signInAgainMessage(401);
        QTest::newRow("401, the same token back")
            << QList<int>{401} << QList<std::optional<QString>>{QStringLiteral("old")} << QStringList{"Bearer old"}
            << "error:" + AgentLoopService::signInAgainMessage(401);
    }
    void refusedTokenGoesOnceMoreAfterTheRenewal()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(QList<std::optional<QString>>, renewals);
        QFETCH(QStringList, tokensSent);
        QFETCH(QString, last);
        for (const int status : statuses) {
            devservice::AgentStandIn::Script script;
            script.status = status;
            script.steps = {Step::event("delta", obj({{"text", "answer"}})), Step::event("done")};
            m_standIn->scriptTurn(script);
        }
        // "old" and "fresh" stand for two tokens the stand-in knows.
        const QHash<QString, QString> tokens{
            {QStringLiteral("old"), m_service->signIn(QStringLiteral("dee@example.com"), QStringLiteral("d1")).token},
            {QStringLiteral("fresh"),
             m_service->signIn(QStringLiteral("dee@example.com"), QStringLiteral("d2")).token}};
        const auto named = [&tokens](const QString &token) {
            for (auto it = tokens.cbegin(); it != tokens.cend(); ++it)
                if (it.value() == token)
                    return it.key();
            return token;
        };
        QStringList asked;
        QList<std::optional<QString>> pending = renewals;
        const QString old = tokens.value(QStringLiteral("old"));
        AgentLoopService::Services services{m_defaults, *m_network, [old] { return std::optional<QString>(old); },
                                            QStringLiteral("/home/dee")};
        services.renewedToken = [&](QString used) -> QCoro::Task<std::optional<QString>> {
            asked << named(used);
            // Answered later, as a renewal under way is.
            std::optional<QString> token = pending.isEmpty() ? std::nullopt : pending.takeFirst();
            if (token)
                token = tokens.value(*token);
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(20);
            co_await qCoro(&timer, &QTimer::timeout);
            co_return token;
        };
        AgentLoopService service(services);
        TurnLog log;
        service.run(QStringLiteral("what now?"), {}, QStringLiteral("m"), QStringLiteral("chat"), log.handlers());
        QTRY_VERIFY(log.ended());
        QTest::qWait(50); // nothing follows the end
        QCOMPARE(log.calls.last(), last);
        QCOMPARE(log.calls.count(QStringLiteral("done")) + log.calls.filter(QStringLiteral("error:")).size(), 1);
        // A refused stream never reached the handlers.
        QCOMPARE(log.calls.count(QStringLiteral("delta:answer")), last == QStringLiteral("done") ? 1 : 0);
        QCOMPARE(asked, QStringList{"old"});
        QStringList sent;
        const auto recorded = m_service->state().requestsTo("POST", "/vantorix/team-agent/stream");
        for (const auto &request : recorded) {
            sent << "Bearer " + named(QString::fromUtf8(request.header("Authorization").mid(7)));
            QCOMPARE(request.json().value("messages").toArray().last()["content"].toString(),
                     QStringLiteral("what now?"));
        }
        QCOMPARE(sent, tokensSent);
        QTRY_VERIFY(!service.isRunning());
    }

    // The local agent server checks the session's token too: refused, the
    // turn goes once more after the renewal; refused again, the message is
    // the local server's own.
    void localRefusalGoesOnceMoreAndKeepsItsMessage()
    {
        devservice::AgentStandIn::Script script;
        script.status = 401;
        m_standIn->scriptTurn(script);
        m_standIn->scriptTurn(script);
        int renewals = 0;
        const QString token = m_service->signIn(QStringLiteral("dee@example.com"), QStringLiteral("d1")).token;
        const QString fresh = m_service->signIn(QStringLiteral("dee@example.com"), QStringLiteral("d2")).token;
        AgentLoopService::Services services{m_defaults, *m_network, [token] { return std::optional<QString>(token); },
                                            QStringLiteral("/home/dee")};
        services.renewedToken = [&](QString) -> QCoro::Task<std::optional<QString>> {
            ++renewals;
            co_return fresh;
        };
        AgentLoopService service(services);
        TurnLog log;
        service.run(QStringLiteral("q"), {}, QStringLiteral("m"), QStringLiteral("pi"), log.handlers());
        QTRY_VERIFY(log.ended());
        QCOMPARE(log.calls.last(),
                 QStringLiteral("error:Agent server returned HTTP 401. Check that the Node server "
                                "is running and the team-agent endpoint is available."));
        QCOMPARE(renewals, 1);
        const auto sent = m_service->state().requestsTo("POST", "/vantorix/team-agent/stream");
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.last().header("Authorization"), "Bearer " + fresh.toUtf8());
    }

    // A turn cancelled while it waits for the renewal says nothing more and sends nothing.
    void cancelledWhileTheRenewalRuns()
    {
        devservice::AgentStandIn::Script script;
        script.status = 401;
        m_standIn->scriptTurn(script);
        QTimer renewalEnds;
        renewalEnds.setSingleShot(true);
        const QString token = m_service->signIn(QStringLiteral("dee@example.com"), QStringLiteral("d1")).token;
        AgentLoopService::Services services{m_defaults, *m_network, [token] { return std::optional<QString>(token); },
                                            QStringLiteral("/home/dee")};
        bool asked = false;
        services.renewedToken = [&](QString) -> QCoro::Task<std::optional<QString>> {
            asked = true;
            renewalEnds.start(100);
            co_await qCoro(&renewalEnds, &QTimer::timeout);
            co_return QStringLiteral("fresh");
        };
        AgentLoopService service(services);
        TurnLog log;
        service.run(QStringLiteral("q"), {}, QStringLiteral("m"), QStringLiteral("chat"), log.handlers());
        QTRY_VERIFY(asked);
        service.cancelTurns();
        QTRY_VERIFY(!service.isRunning());
        QTest::qWait(200);
        QCOMPARE(log.calls, QStringList{});
        QCOMPARE(m_service->state().requestsTo("POST", "/vantorix/team-agent/stream").size(), 1);
    }

    void standInRecordsTheQuestion()
    {
        auto service = makeService();
        TurnLog log;
        service->run(QStringLiteral("what time is it?"), {}, QStringLiteral("gpt-5.6-luna"), QStringLiteral("pi"),
                     log.handlers());
        QTRY_VERIFY(log.ended());
        QCOMPARE(log.calls.last(), QStringLiteral("done"));
        QVERIFY(log.calls.contains("start:get_system_info#tool-1"));
        const auto recorded = m_service->state().requestsTo("POST", "/vantorix/team-agent/stream");
        QCOMPARE(recorded.size(), 1);
        QCOMPARE(recorded.first().json().value("messages").toArray().last()["content"].toString(),
                 QStringLiteral("what time is it?"));
        QCOMPARE(service->activeToolCalls().size(), 1);
    }
};

VANTORIX_TEST(AgentLoopServiceTest)
#include "tst_AgentLoopService.moc"

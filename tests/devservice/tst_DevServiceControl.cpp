// Failure controls, the request record, the chat answers and the extension hook.

#include "HttpProbe.h"
#include "devservice/DevService.h"
#include "support/TestRunner.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>
#include <memory>

using devservice::DevService;
using devservice::FailureAction;
using devservice::FailureRule;

namespace {

// This process's resident memory (VmRSS), in bytes; 0 when it cannot be read.
qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

} // namespace

class DevServiceControlTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DevService> service;
    devservice::Session session;
    HttpProbe http;

    QUrl api(const QString &path) const { return at(service->apiBaseUrl(), path); }
    QUrl web(const QString &path) const { return at(service->webBaseUrl(), path); }

    // "hi" posted to the chat route, its answer asked for as a stream.
    QNetworkReply *postStreamedChat(QNetworkAccessManager &nam, int transferTimeoutMs) const
    {
        QNetworkRequest request(api("/vantorix/chat"));
        request.setRawHeader("Authorization", "Bearer " + session.token.toUtf8());
        request.setRawHeader("Accept", "text/event-stream");
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setTransferTimeout(transferTimeoutMs);
        return nam.post(
            request,
            QJsonDocument(
                QJsonObject{{"message", "hi"}, {"model", "m"}, {"enable_functions", false}, {"device_id", "dev-1"}})
                .toJson());
    }

private Q_SLOTS:
    void init()
    {
        DevService::Options options;
        options.testControl = true;
        service = std::make_unique<DevService>(options);
        QVERIFY(service->start());
        session = service->signIn("jo@example.com", "dev-1");
    }
    void cleanup() { service.reset(); }

    void injectedAnswerHitsOnlyItsRouteAndCount()
    {
        FailureRule rule;
        rule.method = "GET";
        rule.path = "/vantorix/lists";
        rule.origin = "web";
        rule.status = 503;
        rule.body = R"({"error":"busy"})";
        rule.times = 2;
        service->state().addFailure(rule);

        QCOMPARE(http.call("GET", api("/vantorix/lists"), session.token).status, 200); // node route untouched
        for (int i = 0; i < 2; ++i) {
            const HttpResult r = http.call("GET", web("/api/vantorix/lists"), session.token);
            QCOMPARE(r.status, 503);
            QCOMPARE(r.body, QByteArray(R"({"error":"busy"})"));
        }
        QCOMPARE(http.call("GET", web("/api/vantorix/lists"), session.token).status, 200);
    }

    void profileNamesAndPicture()
    {
        const QJsonObject profile{{"email", "jo@example.com"},
                                  {"first_name", "Jo"},
                                  {"last_name", "Ray"},
                                  {"profile_pic", "https://cdn.example.com/jo.png"}};
        QCOMPARE(http.call("POST", api("/__control/profile"), {}, profile).status, 200);
        QJsonObject me = http.call("GET", api("/vantorix/user/me"), session.token).json();
        QCOMPARE(me.value("first_name").toString(), QStringLiteral("Jo"));
        QCOMPARE(me.value("last_name").toString(), QStringLiteral("Ray"));
        QCOMPARE(me.value("profile_pic").toString(), QStringLiteral("https://cdn.example.com/jo.png"));
        // A member left out stays; an empty one goes from the answer.
        const QJsonObject change{{"email", "jo@example.com"}, {"last_name", ""}};
        QCOMPARE(http.call("POST", api("/__control/profile"), {}, change).status, 200);
        me = http.call("GET", api("/vantorix/user/me"), session.token).json();
        QCOMPARE(me.value("first_name").toString(), QStringLiteral("Jo"));
        QVERIFY(!me.contains("last_name"));
        QCOMPARE(http.call("POST", api("/__control/profile"), {}, QJsonObject{{"first_name", "Jo"}}).status, 400);
    }

    void bodilessStatusesDropTheInjectedBody_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("204") << 204;
        QTest::newRow("304") << 304;
    }
    void bodilessStatusesDropTheInjectedBody()
    {
        FailureRule rule;
        rule.path = "/vantorix/plans";
        QFETCH(int, status);
        rule.status = status;
        service->state().addFailure(rule);
        const HttpResult r = http.call("GET", api("/vantorix/plans"), session.token);
        QCOMPARE(r.status, rule.status);
        QVERIFY(r.body.isEmpty());
        // The kept-alive connection still reads the next answer whole.
        QCOMPARE(http.call("GET", api("/vantorix/plans"), session.token).json().keys(), QStringList{"plans"});
    }

    void failureOverControlRoute()
    {
        const HttpResult added = http.call("POST", api("/__control/failure"), {},
                                           {{"path", "/vantorix/words*"}, {"status", 401}, {"times", -1}});
        QCOMPARE(added.status, 200);
        for (const char *path : {"/vantorix/words", "/vantorix/words/abc"})
            QCOMPARE(http.call("DELETE", api(path), session.token).status, 401);
        QCOMPARE(http.call("DELETE", api("/__control/failure"), {}).status, 200);
        QCOMPARE(http.call("GET", api("/vantorix/words"), session.token).status, 200);
    }

    void stallAndDrop_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("error");
        QTest::newRow("stall") << int(FailureAction::Stall) << int(QNetworkReply::OperationCanceledError);
        QTest::newRow("drop") << int(FailureAction::Drop) << int(QNetworkReply::RemoteHostClosedError);
    }
    void stallAndDrop()
    {
        QFETCH(int, action);
        QFETCH(int, error);
        FailureRule rule;
        rule.path = "/vantorix/contexts";
        rule.action = FailureAction(action);
        rule.times = -1; // the network stack re-sends a GET once when the connection drops
        service->state().addFailure(rule);
        const HttpResult r = http.send("GET", api("/vantorix/contexts"), {},
                                       {{"Authorization", "Bearer " + session.token.toUtf8()}}, 300);
        QCOMPARE(int(r.error), error);
        QCOMPARE(r.status, 0);
        QCOMPARE(service->state().requests().last().status, 0);
        service->state().clearFailures();
        QCOMPARE(http.call("GET", api("/vantorix/contexts"), session.token).status, 200);
    }

    void delayedAndCutAnswers()
    {
        // A late real answer: the route's own body arrives after the delay.
        QCOMPARE(http.call("POST", api("/__control/failure"), {},
                           {{"path", "/vantorix/plans"}, {"action", "delay"}, {"delay_ms", 400}})
                     .status,
                 200);
        QElapsedTimer clock;
        clock.start();
        const HttpResult late = http.call("GET", api("/vantorix/plans"), session.token);
        QCOMPARE(late.status, 200);
        QCOMPARE(late.json().keys(), QStringList{"plans"});
        QVERIFY2(clock.elapsed() >= 350, qPrintable(QString::number(clock.elapsed())));

        // A cut answer: status and headers, half the body, then the connection closes.
        QCOMPARE(http.call("POST", api("/__control/failure"), {},
                           {{"path", "/vantorix/plans"},
                            {"action", "cut"},
                            {"status", 200},
                            {"body", QJsonObject{{"text", "a rather long transcript"}}},
                            {"times", -1}})
                     .status,
                 200);
        const HttpResult cut = http.call("GET", api("/vantorix/plans"), session.token);
        // Qt reports the closed connection as an error, or (when the close is read
        // with the data) as a finished answer shorter than its Content-Length.
        QVERIFY(cut.body.size() < 20);
        QVERIFY2(cut.error == QNetworkReply::RemoteHostClosedError
                     || (cut.error == QNetworkReply::NoError && cut.header("Content-Length").toInt() > cut.body.size()),
                 qPrintable(QString::number(int(cut.error))));

        QCOMPARE(http.call("POST", api("/__control/failure"), {}, {{"path", "/x"}, {"action", "later"}}).status, 400);
    }

    void recordKeepsExactRequests()
    {
        const QByteArray event =
            R"({"event":"vantorix.client.http.chat.started","metadata":{"history_length":0},"stage":"request"})";
        const HttpResult r = http.send(
            "POST", api("/vantorix/telemetry"), event,
            {{"Authorization", "Bearer " + session.token.toUtf8()}, {"Content-Type", "application/json"}});
        QCOMPARE(r.status, 200);
        const auto seen = service->state().requestsTo("POST", "/vantorix/telemetry");
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].body, event);
        QCOMPARE(seen[0].header("content-type"), QByteArray("application/json"));
        QCOMPARE(seen[0].status, 200);
        QCOMPARE(service->state().telemetryEvents(), QList<QJsonObject>{QJsonDocument::fromJson(event).object()});

        // The same record over HTTP; control calls themselves are not recorded.
        const QJsonArray listed = http.call("GET", api("/__control/requests"), {}).json().value("requests").toArray();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.at(0).toObject().value("json").toObject(), QJsonDocument::fromJson(event).object());
        QCOMPARE(listed.at(0).toObject().value("headers").toObject().value("authorization").toString(),
                 "Bearer " + session.token);
    }

    void chatWholeAnswer()
    {
        devservice::ChatScript script;
        script.reply = "It is sunny.";
        script.functionCalls = QJsonArray{QJsonObject{
            {"name", "get_current_weather"}, {"arguments", QJsonObject{{"city", "Oslo"}}}, {"status", "completed"}}};
        service->state().scriptChat(script);
        const QJsonObject request{
            {"message", "weather?"}, {"model", "gpt-5.6-luna"}, {"enable_functions", true}, {"device_id", "dev-1"}};
        const HttpResult r = http.call("POST", api("/vantorix/chat"), session.token, request);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json(), (QJsonObject{{"response", "It is sunny."}, {"function_calls", script.functionCalls}}));

        // Without a script the answer echoes; a broken request is refused.
        QCOMPARE(http.call("POST", api("/vantorix/chat"), session.token, request).json().value("response").toString(),
                 QString("You said: weather?"));
        QJsonObject broken = request;
        broken.remove("device_id");
        QCOMPARE(http.call("POST", api("/vantorix/chat"), session.token, broken).status, 400);
    }

    void chatStream_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("done")
            << "done"
            << QByteArray("data: {\"delta\":\"Hello \"}\n\ndata: {\"delta\":\"there\"}\n\ndata: {\"done\":true}\n\n");
        QTest::newRow("error") << "error"
                               << QByteArray("data: {\"delta\":\"Hello \"}\n\ndata: {\"delta\":\"there\"}\n\ndata: "
                                             "{\"error\":\"model overloaded\"}\n\n");
        QTest::newRow("server close") << "close"
                                      << QByteArray("data: {\"delta\":\"Hello \"}\n\ndata: {\"delta\":\"there\"}\n\n");
    }
    void chatStream()
    {
        QFETCH(QString, ending);
        QFETCH(QByteArray, expected);
        devservice::ChatScript script;
        script.reply = "Hello there";
        script.deltaDelayMs = 30;
        if (ending == "error")
            script.streamError = "model overloaded";
        script.closeWithoutDone = ending == "close";
        service->state().scriptChat(script);

        QNetworkAccessManager nam;
        QNetworkReply *reply = postStreamedChat(nam, 5000);
        QByteArray received;
        bool pieceBeforeEnd = false;
        connect(reply, &QNetworkReply::readyRead, this, [&] {
            received += reply->readAll();
            pieceBeforeEnd = pieceBeforeEnd || (received.contains("delta") && !reply->isFinished());
        });
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        received += reply->readAll();
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(), QString("text/event-stream"));
        QCOMPARE(received, expected);
        QVERIFY(pieceBeforeEnd); // the pieces arrive as they are written, not all at the end
        reply->deleteLater();
    }

    // A long scripted reply streams whole to a client that reads it in small
    // pieces, and the stand-in writes it as the client takes it instead of
    // holding it all (or copies of it) at once.
    void longChatReplyStreamsWholeWithinABound()
    {
        QString reply;
        for (int i = 0; reply.size() < 6 * 1024 * 1024; ++i)
            reply += QStringLiteral("w%1 ").arg(i);
        devservice::ChatScript script;
        script.reply = reply;
        service->state().scriptChat(script);

        const qint64 before = residentBytes();
        QVERIFY(before > 0);
        QNetworkAccessManager nam;
        QNetworkReply *answer = postStreamedChat(nam, 100000);
        answer->setReadBufferSize(64 * 1024);
        QByteArray pending;
        qsizetype matched = 0; // how much of the reply came, in order
        bool inOrder = true;
        int doneLines = 0;
        qint64 most = before;
        const auto take = [&] {
            pending += answer->readAll();
            qsizetype end = 0;
            while ((end = pending.indexOf("\n\n")) >= 0) {
                const QByteArray line = pending.left(end);
                pending.remove(0, end + 2);
                QVERIFY2(line.startsWith("data: "), line.constData());
                const QJsonObject event = QJsonDocument::fromJson(line.mid(6)).object();
                if (event.contains("delta")) {
                    const QString delta = event.value("delta").toString();
                    inOrder = inOrder && QStringView(reply).mid(matched, delta.size()) == delta;
                    matched += delta.size();
                } else if (event.value("done") == QJsonValue(true))
                    ++doneLines;
            }
            most = std::max(most, residentBytes());
        };
        connect(answer, &QNetworkReply::readyRead, this, take);
        QSignalSpy finished(answer, &QNetworkReply::finished);
        QVERIFY(finished.wait(100000));
        take();
        QCOMPARE(answer->error(), QNetworkReply::NoError);
        QVERIFY(pending.isEmpty());
        QVERIFY(inOrder);
        QCOMPARE(matched, reply.size());
        QCOMPARE(doneLines, 1);
        // The stream's lines alone are some 25 MB; the stand-in and the client
        // together stay well below that.
        QVERIFY2(most - before < 16 * 1024 * 1024,
                 qPrintable(QStringLiteral("grew by %1 MB").arg(double(most - before) / (1024 * 1024))));
        answer->deleteLater();
    }

    void extensionMountsSocketAndRoutes()
    {
        DevService extended;
        QByteArray seenToken;
        extended.registerExtension([&](DevService &s) {
            s.httpServer().route("/vantorix", [](const QHttpServerRequest &, QHttpServerResponder &&) {});
            connect(&s.httpServer(), &QHttpServer::newWebSocketConnection, &s, [&s, &seenToken] {
                std::unique_ptr<QWebSocket> peer = s.httpServer().nextPendingWebSocketConnection();
                const devservice::Session *who = s.authorize(peer->request().rawHeader("Authorization"));
                seenToken = who ? who->token.toUtf8() : QByteArray("none");
                peer->sendTextMessage(who ? "ready" : "denied");
                peer->close();
                peer.release()->deleteLater();
            });
            s.addRoute("GET", "/vantorix/models", DevService::Auth::Bearer, [](devservice::Call &) {
                return devservice::Reply::json(QJsonObject{{"models", QJsonArray{}}});
            });
            s.reportPort("openrouter_port", 4242);
        });
        QVERIFY(extended.start());
        const auto who = extended.signIn("kim@example.com", "dev-1");
        QCOMPARE(extended.portsJson().value("openrouter_port").toInt(), 4242);

        QWebSocket socket;
        QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/vantorix").arg(extended.apiPort())));
        request.setRawHeader("Authorization", "Bearer " + who.token.toUtf8());
        QSignalSpy message(&socket, &QWebSocket::textMessageReceived);
        socket.open(request);
        QVERIFY(message.wait(5000));
        QCOMPARE(message.first().first().toString(), QString("ready"));
        QCOMPARE(seenToken, who.token.toUtf8());

        // The extension's REST route has the bearer check and the web proxy.
        QCOMPARE(http.call("GET", at(extended.webBaseUrl(), "/api/vantorix/models"), who.token).status, 200);
        QCOMPARE(http.call("GET", at(extended.apiBaseUrl(), "/vantorix/models"), {}).status, 401);
    }
};

VANTORIX_TEST(DevServiceControlTest)
#include "tst_DevServiceControl.moc"

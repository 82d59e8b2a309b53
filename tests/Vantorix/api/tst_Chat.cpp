// The chat request, the chat stream and telemetry, with the events the
// stand-in sees.
#include "ApiFixture.h"

#include "api/ChatStream.h"
#include "support/TestRunner.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>

using namespace apitest;

namespace {

QStringList eventNames(Fixture &f)
{
    QStringList names;
    for (const QJsonObject &e : f.state().telemetryEvents())
        names << e.value("event").toString();
    return names;
}

struct StreamResult {
    QStringList pieces;
    std::exception_ptr error;
    bool ended = false;
};

StreamResult drain(ChatStream &stream)
{
    StreamResult r;
    auto body = [&]() -> QCoro::Task<void> {
        try {
            while (auto piece = co_await stream.next())
                r.pieces << *piece;
        } catch (...) {
            r.error = std::current_exception();
        }
        r.ended = true;
    };
    auto task = body();
    (void)QTest::qWaitFor([&] { return r.ended; }, 20000); // the caller reads r.ended
    return r;
}

} // namespace

class ChatTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void telemetryIsSentAsGiven()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        const QVariantMap event{{"event", "vantorix.client.paste.triggered"},
                                {"n", 3},
                                {"nested", QVariantMap{{"ok", true}, {"list", QVariantList{1.5, "x"}}}}};
        f.api->sendTelemetry(event);
        QCOMPARE(f.state().requests().size(), 0); // nothing waited for
        QTRY_COMPARE(f.state().telemetryEvents().size(), 1);
        QCOMPARE(f.state().telemetryEvents().first(), QJsonObject::fromVariantMap(event));
        QCOMPARE(f.state().requestsTo("POST", "/vantorix/telemetry").first().header("Content-Type"),
                 QByteArray("application/json"));
    }

    void telemetryDropsWhatItCannotSend_data()
    {
        QTest::addColumn<QVariantMap>("event");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("date") << QVariantMap{{"at", QDateTime::currentDateTimeUtc()}} << true;
        QTest::newRow("bytes") << QVariantMap{{"raw", QByteArray("x")}} << true;
        QTest::newRow("NaN inside") << QVariantMap{{"m", QVariantMap{{"v", qQNaN()}}}} << true;
        QTest::newRow("no session") << QVariantMap{{"event", "x"}} << false;
    }
    void telemetryDropsWhatItCannotSend()
    {
        QFETCH(QVariantMap, event);
        QFETCH(bool, signedIn);
        Fixture f;
        QVERIFY(f.started);
        if (signedIn)
            f.signIn();
        f.api->sendTelemetry(event);
        f.api->sendTelemetry({{"event", "marker"}}); // a valid event after it, when signed in
        if (signedIn)
            QTRY_COMPARE(eventNames(f), QStringList{"marker"});
        else
            QTest::qWait(100);
        QVERIFY(!eventNames(f).contains("x"));
        QVERIFY(signedIn || f.state().requests().isEmpty());
    }

    void chatRequestAndItsEvents_data()
    {
        QTest::addColumn<int>("history"); // -1: none given
        QTest::newRow("no history") << -1;
        QTest::newRow("empty history") << 0;
        QTest::newRow("two turns") << 2;
    }
    void chatRequestAndItsEvents()
    {
        QFETCH(int, history);
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        devservice::ChatScript script;
        script.reply = "Sunny 👍🏽";
        script.functionCalls = QJsonArray{
            QJsonObject{
                {"name", "get_current_weather"}, {"arguments", QJsonObject{{"city", "Oslo"}}}, {"status", "completed"}},
            QJsonObject{{"name", "get_current_time"}, {"arguments", QJsonObject{}}, {"status", "completed"}}};
        f.state().scriptChat(script);
        std::optional<QList<ChatRequestMessage>> turns;
        if (history >= 0) {
            turns = QList<ChatRequestMessage>();
            for (int i = 0; i < history; ++i)
                turns->append({i % 2 ? "assistant" : "user", QString("turn %1").arg(i)});
        }
        const auto out = run(f.api->sendChat("Weather in Oslo? 👋🏽", "model-x", turns, true));
        QVERIFY2(!out.error, qPrintable(describeError(out.error)));
        QCOMPARE(out.value->response, QString("Sunny 👍🏽"));
        QCOMPARE(out.value->function_calls->size(), 2);

        const auto sent = f.state().requestsTo("POST", "/vantorix/chat").first();
        const QJsonObject body = sent.json();
        const QString requestID = body.value("request_id").toString();
        QVERIFY(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                    .match(requestID)
                    .hasMatch());
        QCOMPARE(sent.header("x-vantorix-request-id"), requestID.toLatin1());
        QJsonObject expected{{"message", "Weather in Oslo? 👋🏽"},
                             {"model", "model-x"},
                             {"enable_functions", true},
                             {"device_id", f.session.deviceID()},
                             {"request_id", requestID}};
        if (turns)
            expected.insert("messages", jsonfieldsArray(*turns));
        QCOMPARE(body, expected);

        QTRY_COMPARE(eventNames(f),
                     (QStringList{"vantorix.client.http.chat.started", "vantorix.client.http.chat.completed"}));
        const QJsonObject started = f.state().telemetryEvents().at(0);
        const QJsonObject completed = f.state().telemetryEvents().at(1);
        for (const QJsonObject &e : {started, completed}) {
            QCOMPARE(e.value("request_id").toString(), requestID);
            QCOMPARE(e.value("flow").toString(), QString("chat_http"));
            QCOMPARE(e.value("source").toString(), QString("client"));
            QCOMPARE(e.value("transport").toString(), QString("http"));
            QCOMPARE(e.value("pipeline").toString(), QString("chat_pipeline"));
            QCOMPARE(e.value("mode").toString(), QString("chat"));
            QCOMPARE(e.value("chat_model").toString(), QString("model-x"));
            QCOMPARE(e.value("device_id").toString(), f.session.deviceID());
        }
        QCOMPARE(started.value("stage").toString(), QString("request"));
        QCOMPARE(started.value("status").toString(), QString("started"));
        QVERIFY(!started.contains("duration_ms"));
        QCOMPARE(
            started.value("metadata").toObject(),
            QJsonObject({{"message_length", 18}, {"history_length", qMax(history, 0)}, {"enable_functions", true}}));
        QCOMPARE(completed.value("step").toString(), QString("response"));
        QCOMPARE(completed.value("status").toString(), QString("ok"));
        QVERIFY(completed.value("duration_ms").toDouble() >= 0.0);
        QCOMPARE(completed.value("metadata").toObject(),
                 QJsonObject({{"response_length", 7}, {"has_function_calls", true}}));
    }

    void chatFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("201 is no success")
            << 201 << QByteArray(R"({"response":"hi"})")
            << QStringList{"vantorix.client.http.chat.started", "vantorix.client.http.chat.failed"};
        QTest::newRow("401 does not renew")
            << 401 << QByteArray(R"({"error":"no"})")
            << QStringList{"vantorix.client.http.chat.started", "vantorix.client.http.chat.failed"};
        QTest::newRow("answer without response")
            << 200 << QByteArray(R"({"function_calls":[]})") << QStringList{"vantorix.client.http.chat.started"};
    }
    void chatFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, events);
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        f.answer("POST", "/vantorix/chat", status, body);
        const auto out = run(f.api->sendChat("hi", "m", std::nullopt, false));
        if (status == 200) {
            QVERIFY(errorAs<json::DecodingError>(out));
        } else {
            QCOMPARE(errorAs<APIError>(out)->statusCode(), status);
            QTRY_COMPARE(eventNames(f), events);
            QCOMPARE(f.state().telemetryEvents().last().value("metadata").toObject(),
                     QJsonObject({{"status_code", status}}));
        }
        QTest::qWait(50);
        QCOMPARE(eventNames(f), events);
        QCOMPARE(f.count("POST", "/vantorix/connect-device"), 0);
        QVERIFY(f.api->hasConnectedSession());
    }

    void chatStream_data()
    {
        QTest::addColumn<QStringList>("deltas");
        QTest::addColumn<QString>("streamError");
        QTest::addColumn<bool>("closeWithoutDone");
        QTest::addColumn<QList<QByteArray>>("raw");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("error"); // empty: normal end
        QTest::addColumn<QString>("lastEvent");
        const QString completed = "vantorix.client.http.chat_stream.completed";
        const QString failed = "vantorix.client.http.chat_stream.failed";
        QTest::newRow("deltas then done") << QStringList{"Hel", "lo", " you"} << "" << false << QList<QByteArray>()
                                          << QStringList{"Hel", "lo", " you"} << "" << completed;
        QTest::newRow("server closes") << QStringList{"a", "b"} << "" << true << QList<QByteArray>()
                                       << QStringList{"a", "b"} << "" << completed;
        QTest::newRow("error after pieces") << QStringList{"a"} << "model overloaded" << false << QList<QByteArray>()
                                            << QStringList{"a"} << "Network error: model overloaded" << failed;
        QTest::newRow("line protocol") << QStringList() << "" << false
                                       << QList<QByteArray>{"event: message",
                                                            R"(data: {"delta":"one"})",
                                                            R"(data:{"delta":"no blank"})",
                                                            ": comment",
                                                            "",
                                                            "data: [DONE]",
                                                            R"(data: {"has_function_calls":true})",
                                                            "data: {\"delta\":\"two\"}\r",
                                                            R"(data: {"delta":"three","done":true})",
                                                            R"(data: {"delta":"never read"})"}
                                       << QStringList{"one", "two", "three"} << "" << completed;
        QTest::newRow("error wins over delta")
            << QStringList() << "" << false
            << QList<QByteArray>{R"(data: {"delta":"x","error":""})", R"(data: {"delta":"later"})"} << QStringList()
            << "Network error: " << failed;
        QTest::newRow("done false keeps going")
            << QStringList() << "" << false
            << QList<QByteArray>{R"(data: {"delta":"a","done":false})", R"(data: {"delta":"b"})"}
            << QStringList{"a", "b"} << "" << completed;
    }
    void chatStream()
    {
        QFETCH(QStringList, deltas);
        QFETCH(QString, streamError);
        QFETCH(bool, closeWithoutDone);
        QFETCH(QList<QByteArray>, raw);
        QFETCH(QStringList, expected);
        QFETCH(QString, error);
        QFETCH(QString, lastEvent);
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        devservice::ChatScript script;
        script.reply = deltas.join(QString());
        script.deltas = deltas;
        if (!streamError.isEmpty())
            script.streamError = streamError;
        script.closeWithoutDone = closeWithoutDone;
        script.rawLines = raw;
        f.state().scriptChat(script);

        auto stream = f.api->streamChat("hello", "model-s", std::nullopt, false);
        const StreamResult r = drain(*stream);
        QCOMPARE(r.pieces, expected);
        if (error.isEmpty()) {
            QVERIFY2(!r.error, qPrintable(describeError(r.error)));
        } else {
            QCOMPARE(describeError(r.error), error);
            QCOMPARE(errorAs<APIError>(Outcome<void>{false, r.error, true})->underlyingDomain(), QString("SSE"));
        }
        const auto sent = f.state().requestsTo("POST", "/vantorix/chat").first();
        QCOMPARE(sent.header("Accept"), QByteArray("text/event-stream"));
        const QString completed = "vantorix.client.http.chat_stream.completed";
        QTRY_COMPARE(eventNames(f), (QStringList{"vantorix.client.http.chat_stream.started", lastEvent}));
        const QJsonObject last = f.state().telemetryEvents().last();
        QCOMPARE(last.value("flow").toString(), QString("chat_stream"));
        QCOMPARE(last.value("request_id").toString(), sent.json().value("request_id").toString());
        if (lastEvent == completed)
            QVERIFY(!last.contains("metadata"));
        else
            QCOMPARE(last.value("metadata").toObject(),
                     QJsonObject({{"stream_error", streamError.isEmpty() ? QString() : streamError}}));
    }

    void chatStreamRefused()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        f.answer("POST", "/vantorix/chat", 500, R"({"error":"down"})");
        auto stream = f.api->streamChat("hello", "m", QList<ChatRequestMessage>(), true);
        const StreamResult r = drain(*stream);
        QVERIFY(r.pieces.isEmpty());
        QCOMPARE(errorAs<APIError>(Outcome<void>{false, r.error, true})->statusCode(), 500);
        QTRY_COMPARE(eventNames(f).size(), 2);
        QCOMPARE(f.state().telemetryEvents().last().value("metadata").toObject(), QJsonObject({{"status_code", 500}}));
        QCOMPARE(f.state().requestsTo("POST", "/vantorix/chat").first().json().value("messages").toArray(),
                 QJsonArray());

        f.settings().setBool("is_connected_to_webapp", false);
        f.state().clearRequests();
        auto refused = f.api->streamChat("hello", "m", std::nullopt, true);
        QCOMPARE(errorAs<APIError>(Outcome<void>{false, drain(*refused).error, true})->kind(),
                 APIError::Kind::authenticationRequired);
        QVERIFY(f.state().requests().isEmpty());
    }

    // A consumer that does not read: at most the bound waits, and every piece
    // still arrives once it reads again.
    void chatStreamBufferIsBounded()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        devservice::ChatScript script;
        for (int i = 0; i < 3000; ++i)
            script.deltas << QString("piece %1 ").arg(i);
        script.reply = script.deltas.join(QString());
        f.state().scriptChat(script);
        auto stream = f.api->streamChat("long", "m", std::nullopt, false);
        QTRY_COMPARE_WITH_TIMEOUT(stream->pendingCount(), ChatStream::kMaxPendingPieces, 20000);
        QTest::qWait(100);
        QCOMPARE(stream->pendingCount(), ChatStream::kMaxPendingPieces);
        QVERIFY(!stream->hasEnded());
        const StreamResult r = drain(*stream);
        QVERIFY(!r.error);
        QCOMPARE(r.pieces, script.deltas);
    }

    // The consumer goes away: the reading stops and the stream never completes.
    void chatStreamStopsWhenItsConsumerGoes()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        devservice::ChatScript script;
        script.deltas = QStringList{"a", "b", "c", "d", "e", "f"};
        script.reply = "abcdef";
        script.deltaDelayMs = 60;
        f.state().scriptChat(script);
        auto stream = f.api->streamChat("slow", "m", std::nullopt, false);
        QTRY_VERIFY_WITH_TIMEOUT(stream->pendingCount() >= 1, 10000);
        const auto chatReplies = [&] {
            int n = 0;
            for (QNetworkReply *r : f.api->session().findChildren<QNetworkReply *>())
                n += r->url().path() == "/vantorix/chat" ? 1 : 0;
            return n;
        };
        QCOMPARE(chatReplies(), 1);
        stream.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(chatReplies(), 0); // the reading stopped: the request is gone
        QTest::qWait(600); // longer than the rest of the script
        QCOMPARE(eventNames(f), QStringList{"vantorix.client.http.chat_stream.started"});
    }

private:
    static QJsonArray jsonfieldsArray(const QList<ChatRequestMessage> &turns)
    {
        QJsonArray a;
        for (const auto &t : turns)
            a.append(t.toJson());
        return a;
    }
};

VANTORIX_TEST(ChatTest)
#include "tst_Chat.moc"

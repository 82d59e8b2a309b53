// Route choice, status handling and the single shared token renewal, against
// the stand-in service.
#include "ApiFixture.h"

#include "platform/NotificationCenter.h"
#include "support/TestRunner.h"

#include <QCoroTask>
#include <QNetworkAccessManager>

using namespace apitest;

class StructuredRequestTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsTryTheWebProxyFirst_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("webStatus"); // 0: the web route answers normally
        QTest::addColumn<QStringList>("origins");
        QTest::newRow("GET via web proxy") << "GET" << 0 << QStringList{"web"};
        QTest::newRow("lower-case get") << "get" << 0 << QStringList{"web"};
        QTest::newRow("GET falls back on 404") << "GET" << 404 << QStringList{"web", "api"};
        QTest::newRow("GET falls back on 500") << "GET" << 500 << QStringList{"web", "api"};
        QTest::newRow("HEAD falls back") << "HEAD" << 503 << QStringList{"web", "api"};
    }
    void readsTryTheWebProxyFirst()
    {
        QFETCH(QString, method);
        QFETCH(int, webStatus);
        QFETCH(QStringList, origins);
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        if (webStatus)
            f.answer("", "/vantorix/lists", webStatus, R"({"error":"no"})", "web");
        const auto out = run(f.api->structuredRequest("lists", method));
        QVERIFY(!out.error);
        QCOMPARE(f.origins(method.toUpper(), "/vantorix/lists"), origins);
        if (method.toUpper() == "GET")
            QVERIFY(parse(*out.value).contains("lists"));
    }

    void writesUseTheNodeRouteOnly()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        const auto out = run(f.api->structuredRequest("/lists", "POST", QByteArray(R"({"title":"Groceries"})")));
        QVERIFY(!out.error);
        QCOMPARE(f.origins("POST", "/vantorix/lists"), QStringList{"api"});
        const auto seen = f.state().requestsTo("POST", "/vantorix/lists");
        QCOMPARE(seen.first().header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(seen.first().header("Authorization"),
                 "Bearer " + f.state().requests().first().header("Authorization").mid(7));
    }

    void successIsTwoHundredToTwoNinetyNine_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ok");
        QTest::newRow("299") << 299 << true;
        QTest::newRow("300") << 300 << false;
        QTest::newRow("304") << 304 << false;
        QTest::newRow("404") << 404 << false;
    }
    void successIsTwoHundredToTwoNinetyNine()
    {
        QFETCH(int, status);
        QFETCH(bool, ok);
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        f.answer("POST", "/vantorix/lists", status, R"({"x":1})");
        const auto out = run(f.api->structuredRequest("/lists", "POST", QByteArray("{}")));
        if (ok) {
            QVERIFY(!out.error);
            QCOMPARE(*out.value, QByteArray(R"({"x":1})"));
        } else {
            const auto e = errorAs<APIError>(out);
            QVERIFY(e);
            QCOMPARE(e->kind(), APIError::Kind::httpError);
            QCOMPARE(e->statusCode(), status);
        }
    }

    void nothingIsSentWithoutASession()
    {
        Fixture f;
        QVERIFY(f.started);
        const auto out = run(f.api->structuredRequest("/lists", "GET"));
        const auto e = errorAs<APIError>(out);
        QVERIFY(e);
        QCOMPARE(e->kind(), APIError::Kind::authenticationRequired);
        QVERIFY(f.state().requests().isEmpty());
    }

    // A 401 renews once and repeats once; a second 401 on the repeat is final.
    void renewalRepeatsOnce_data()
    {
        QTest::addColumn<int>("rejections");
        QTest::addColumn<int>("posts");
        QTest::addColumn<int>("finalStatus"); // 0: success
        QTest::newRow("repeat succeeds") << 1 << 2 << 0;
        QTest::newRow("repeat refused too") << 2 << 2 << 401;
    }
    void renewalRepeatsOnce()
    {
        QFETCH(int, rejections);
        QFETCH(int, posts);
        QFETCH(int, finalStatus);
        Fixture f;
        QVERIFY(f.started);
        const auto session = f.signIn();
        f.answer("POST", "/vantorix/lists", 401, R"({"error":"expired"})", "api", rejections);
        const auto out = run(f.api->structuredRequest("/lists", "POST", QByteArray(R"({"title":"A"})")));
        QCOMPARE(f.count("POST", "/vantorix/lists"), posts);
        QCOMPARE(f.count("POST", "/vantorix/connect-device"), 1);
        const auto stored = f.credentials.loadAccessToken();
        QVERIFY(stored && *stored != session.token); // the renewed token is stored
        const auto posted = f.state().requestsTo("POST", "/vantorix/lists");
        QCOMPARE(posted.last().header("Authorization"), "Bearer " + stored->toUtf8());
        if (finalStatus) {
            const auto e = errorAs<APIError>(out);
            QVERIFY(e);
            QCOMPARE(e->statusCode(), finalStatus);
        } else {
            QVERIFY(!out.error);
        }
    }

    // Every request refused, every renewal granted: the first route, its
    // repeat on both routes, then the second route and its repeat on both.
    void everyRequestRefusedIsBounded()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        f.answer("GET", "/vantorix/lists", 401, R"({"error":"no"})", "", -1);
        const auto out = run(f.api->structuredRequest("/vantorix/lists", "GET"));
        const auto e = errorAs<APIError>(out);
        QVERIFY(e);
        QCOMPARE(e->statusCode(), 401);
        QCOMPARE(f.origins("GET", "/vantorix/lists"), (QStringList{"web", "web", "api", "api", "web", "api"}));
        QCOMPARE(f.count("POST", "/vantorix/connect-device"), 2);
    }

    // A revoked token and ten calls at once: one renewal, ten successes.
    void parallelCallsShareOneRenewal()
    {
        Fixture f;
        QVERIFY(f.started);
        const auto session = f.signIn();
        f.state().revokeToken(session.token);
        int invalidations = 0;
        QObject context;
        f.notifications.observe(VantorixSessionManager::kSessionInvalidatedNotification, &context,
                                [&](const SessionInvalidation &) { ++invalidations; });
        std::vector<Outcome<QByteArray>> outcomes(10);
        int finished = 0;
        std::vector<QCoro::Task<void>> tasks;
        auto one = [&](int i) -> QCoro::Task<void> {
            try {
                const QString path = i % 2 ? "/vantorix/lists" : "/vantorix/words";
                const QString method = i % 3 ? "GET" : "POST";
                std::optional<QByteArray> body;
                if (method == "POST")
                    body = QByteArray(R"({"title":"t","word":"w","definition":""})");
                outcomes[i].value = co_await f.api->structuredRequest(path, method, body);
            } catch (...) {
                outcomes[i].error = std::current_exception();
            }
            ++finished;
        };
        for (int i = 0; i < 10; ++i)
            tasks.push_back(one(i));
        QTRY_COMPARE_WITH_TIMEOUT(finished, 10, 20000);
        for (const auto &o : outcomes)
            QVERIFY2(!o.error, qPrintable(describeError(o.error)));
        QCOMPARE(f.count("POST", "/vantorix/connect-device"), 1);
        QCOMPARE(f.state().renewalCount(), 1);
        QTest::qWait(50);
        QCOMPARE(invalidations, 0);
        QVERIFY(f.api->hasConnectedSession());
    }

    // The device refresh (start-up, the socket) has renewed the token at the
    // service while its answer is still on the way. A request sent with the
    // old token meanwhile is refused: it joins that renewal instead of
    // renewing the dead token a second time (which the service refuses and
    // which ended the session), and goes once more with the new token.
    void refusalDuringADeviceRefreshIsRepeated_data()
    {
        QTest::addColumn<bool>("refreshFails");
        QTest::newRow("refresh succeeds") << false;
        QTest::newRow("refresh fails") << true;
    }
    void refusalDuringADeviceRefreshIsRepeated()
    {
        QFETCH(bool, refreshFails);
        Fixture f;
        QVERIFY(f.started);
        const auto session = f.signIn();
        devservice::FailureRule slow;
        slow.method = "POST";
        slow.path = "/vantorix/connect-device";
        slow.action = refreshFails ? devservice::FailureAction::Respond : devservice::FailureAction::Delay;
        slow.status = 503;
        slow.delayMs = 300;
        f.state().addFailure(slow);
        if (refreshFails)
            f.state().revokeToken(session.token, false);
        int invalidations = 0;
        QObject context;
        f.notifications.observe(VantorixSessionManager::kSessionInvalidatedNotification, &context,
                                [&](const SessionInvalidation &) { ++invalidations; });
        std::optional<std::optional<VantorixConnectSession>> refreshed;
        auto refresh = [&]() -> QCoro::Task<void> { refreshed = co_await f.api->reconnectDevice(); };
        auto running = refresh();
        if (!refreshFails)
            QTRY_COMPARE(f.state().renewalCount(), 1); // the old token is gone at the service
        else
            QTRY_COMPARE(f.count("POST", "/vantorix/connect-device"), 1);

        const auto out = run(f.api->structuredRequest("/vantorix/lists", "POST", QByteArray(R"({"title":"A"})")));
        QVERIFY(refreshed.has_value());
        QCOMPARE(f.count("POST", "/vantorix/connect-device"), 1);
        QTest::qWait(50);
        if (refreshFails) {
            // The renewal the refusal waited for failed: the session ends, once.
            QVERIFY(!refreshed->has_value());
            QVERIFY(errorAs<APIError>(out));
            QCOMPARE(invalidations, 1);
            QVERIFY(!f.credentials.loadAccessToken());
            return;
        }
        QVERIFY2(!out.error, qPrintable(describeError(out.error)));
        QVERIFY(refreshed->has_value());
        QCOMPARE(invalidations, 0);
        QCOMPARE(f.state().renewalCount(), 1);
        const auto stored = f.credentials.loadAccessToken();
        QVERIFY(stored && *stored != session.token);
        const auto posted = f.state().requestsTo("POST", "/vantorix/lists");
        QCOMPARE(posted.size(), 2);
        QCOMPARE(posted.first().status, 401);
        QCOMPARE(posted.last().header("Authorization"), "Bearer " + stored->toUtf8());
        QVERIFY(f.api->hasConnectedSession());
    }

    // Callers that join a renewal in flight each get its whole session.
    void joinedRenewalAnswersEveryCaller()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        devservice::FailureRule slow;
        slow.method = "POST";
        slow.path = "/vantorix/connect-device";
        slow.action = devservice::FailureAction::Delay;
        slow.delayMs = 200;
        f.state().addFailure(slow);
        QList<std::optional<VantorixConnectSession>> answers;
        auto renew = [&]() -> QCoro::Task<void> { answers << co_await f.api->reconnectDevice(); };
        auto a = renew();
        auto b = renew();
        auto c = renew();
        QTRY_COMPARE(answers.size(), 3);
        QCOMPARE(f.count("POST", "/vantorix/connect-device"), 1);
        const auto stored = f.credentials.loadAccessToken();
        QVERIFY(stored && !stored->isEmpty());
        for (const auto &answer : answers) {
            QVERIFY(answer.has_value());
            QCOMPARE(answer->access_token, *stored);
        }
    }

    // A renewal still waiting for its answer when the client goes (the program
    // ending) ends with it: neither the caller that started it nor one that
    // joined it goes on to reach the services the client was made over.
    void aRenewalInFlightEndsWithItsClient()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        devservice::FailureRule stall;
        stall.method = "POST";
        stall.path = "/vantorix/connect-device";
        stall.action = devservice::FailureAction::Stall;
        f.state().addFailure(stall);
        // The program's manager, which outlives the client.
        QNetworkAccessManager network;
        APIService::Services services = f.services();
        services.network = &network;
        f.api = std::make_unique<APIService>(
            services, APIService::Origins{f.service->apiBaseUrl().toString(), f.service->webBaseUrl().toString()});
        int resumed = 0;
        auto renew = [&]() -> QCoro::Task<void> {
            co_await f.api->reconnectDevice();
            ++resumed;
        };
        auto first = renew();
        auto joined = renew();
        QTRY_COMPARE(f.count("POST", "/vantorix/connect-device"), 1);
        f.api.reset();
        // The stand-in goes too: the request's connection closes and its reply ends.
        f.service.reset();
        QTest::qWait(200); // a reply's end and the resumptions it queues, were there any
        QCOMPARE(resumed, 0);
    }

    // A renewal that fails ends the session exactly once; every caller fails.
    void failedRenewalInvalidatesOnce()
    {
        Fixture f;
        QVERIFY(f.started);
        const auto session = f.signIn();
        f.state().revokeToken(session.token, false);
        int invalidations = 0;
        QObject context;
        f.notifications.observe(VantorixSessionManager::kSessionInvalidatedNotification, &context,
                                [&](const SessionInvalidation &) { ++invalidations; });
        std::vector<std::exception_ptr> errors(10);
        int finished = 0;
        std::vector<QCoro::Task<void>> tasks;
        auto one = [&](int i) -> QCoro::Task<void> {
            try {
                const QString method = i % 2 ? "GET" : "POST";
                std::optional<QByteArray> body;
                if (method == "POST")
                    body = QByteArray(R"({"title":"t"})");
                co_await f.api->structuredRequest("/vantorix/lists", method, body);
            } catch (...) {
                errors[i] = std::current_exception();
            }
            ++finished;
        };
        for (int i = 0; i < 10; ++i)
            tasks.push_back(one(i));
        QTRY_COMPARE_WITH_TIMEOUT(finished, 10, 20000);
        QTRY_COMPARE(invalidations, 1);
        QTest::qWait(50);
        QCOMPARE(invalidations, 1);
        QCOMPARE(f.count("POST", "/vantorix/connect-device"), 1);
        for (const auto &e : errors) {
            QVERIFY(e);
            try {
                std::rethrow_exception(e);
            } catch (const APIError &a) {
                QVERIFY(a.kind() == APIError::Kind::authenticationRequired
                        || (a.kind() == APIError::Kind::httpError && a.statusCode() == 401));
            } catch (...) {
                QFAIL("not an APIError");
            }
        }
        QVERIFY(!f.credentials.loadAccessToken());
        QVERIFY(!f.api->hasConnectedSession());
    }

    // A renewal whose token the keyring cannot write (its file on a full
    // disk): the user stays signed in, the request is repeated with the new
    // token, and later requests use it too.
    void aFullDiskAtARenewalSignsNobodyOut()
    {
        Fixture f;
        QVERIFY(f.started);
        const auto session = f.signIn();
        f.state().revokeToken(session.token, true);
        int invalidations = 0;
        QObject context;
        f.notifications.observe(VantorixSessionManager::kSessionInvalidatedNotification, &context,
                                [&](const SessionInvalidation &) { ++invalidations; });
        f.secrets.setWritesFailing(true);
        const auto first = run(f.api->structuredRequest("/vantorix/lists", "GET", std::nullopt));
        QVERIFY2(!first.error, qPrintable(describeError(first.error)));
        QCOMPARE(f.count("POST", "/vantorix/connect-device"), 1);
        QCOMPARE(invalidations, 0);
        QVERIFY(f.api->hasConnectedSession());
        QVERIFY(f.settings().boolValue("is_connected_to_webapp"));
        const std::optional<QString> renewed = f.credentials.loadAccessToken();
        QVERIFY(renewed && *renewed != session.token);
        QVERIFY(!run(f.api->structuredRequest("/vantorix/lists", "GET", std::nullopt)).error);
        QCOMPARE(f.count("POST", "/vantorix/connect-device"), 1);
        // Once the disk has room, the next save ends the kept copy.
        f.secrets.setWritesFailing(false);
        QVERIFY(f.credentials.saveAccessToken(*renewed));
        QCOMPARE(f.secrets.value(SessionCredentialStore::kService, SessionCredentialStore::kAccount),
                 renewed->toUtf8());
    }

    void renewalEdgeCases()
    {
        Fixture f;
        QVERIFY(f.started);
        // Not an authentication status: nothing happens.
        f.signIn();
        QCOMPARE(*run(f.api->refreshTokenIfNeeded(500, "x")).value, false);
        QVERIFY(f.state().requests().isEmpty());
        // The renewal insists on exactly 200.
        f.answer("POST", "/vantorix/connect-device", 201, R"({"success":true,"access_token":"new","user_id":"u"})");
        QVERIFY(!run(f.api->reconnectDevice()).value->has_value());
        // No token: nothing is sent.
        f.credentials.deleteAccessToken();
        f.state().clearRequests();
        QVERIFY(!run(f.api->reconnectDevice()).value->has_value());
        QVERIFY(f.state().requests().isEmpty());
    }

    void transportErrorsPassThrough()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        devservice::FailureRule drop;
        drop.method = "POST";
        drop.path = "/vantorix/lists";
        drop.action = devservice::FailureAction::Drop;
        drop.times = -1;
        f.state().addFailure(drop);
        const auto out = run(f.api->structuredRequest("/lists", "POST", QByteArray("{}")));
        QVERIFY2(errorAs<TransportError>(out), qPrintable(describeError(out.error)));
    }
};

VANTORIX_TEST(StructuredRequestTest)
#include "tst_StructuredRequest.moc"

// Sign-in by e-mail code and connect token, the bearer check, renewal and revocation.

#include "HttpProbe.h"
#include "devservice/DevService.h"
#include "support/TestRunner.h"

#include <QTest>
#include <QRegularExpression>
#include <memory>

using devservice::DevService;

namespace {

std::unique_ptr<DevService> startService(bool testControl)
{
    DevService::Options options;
    options.testControl = testControl;
    auto service = std::make_unique<DevService>(options);
    if (!service->start())
        return nullptr;
    return service;
}

} // namespace

class DevServiceSignInTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DevService> service;
    HttpProbe http;
    QUrl api(const QString &path) const { return at(service->apiBaseUrl(), path); }

private Q_SLOTS:
    void init()
    {
        service = startService(true);
        QVERIFY(service);
    }
    void cleanup() { service.reset(); }

    void emailCodeSignsInOnce()
    {
        const QJsonObject email{{"email", "Ann@Example.com"}};
        QCOMPARE(http.call("POST", api("/vantorix/auth/email/start"), {}, email).status, 200);

        // The code is read through the control route, as the harness would.
        const HttpResult code = http.call("GET", api("/__control/email-code?email=ann%40example.com"), {});
        QCOMPARE(code.status, 200);
        const QString digits = code.json().value("code").toString();
        QVERIFY2(QRegularExpression("^\\d{6}$").match(digits).hasMatch(), qPrintable(digits));

        QJsonObject verify{{"email", "Ann@Example.com"}, {"code", digits}, {"device_id", "vantorix_dev-1"}};
        const HttpResult ok = http.call("POST", api("/vantorix/auth/email/verify"), {}, verify);
        QCOMPARE(ok.status, 200);
        const QJsonObject answer = ok.json();
        QVERIFY(!answer.value("access_token").toString().isEmpty());
        QVERIFY(!answer.value("user_id").toString().isEmpty());
        QCOMPARE(answer.value("email").toString(), QString("Ann@Example.com"));

        const QString token = answer.value("access_token").toString();
        const HttpResult me = http.call("GET", api("/vantorix/user/me"), token);
        QCOMPARE(me.status, 200);
        QCOMPARE(me.json().value("id").toString(), answer.value("user_id").toString());
        QCOMPARE(me.json().value("device_id").toString(), QString("vantorix_dev-1"));

        // Used codes are gone.
        const HttpResult again = http.call("POST", api("/vantorix/auth/email/verify"), {}, verify);
        QCOMPARE(again.status, 400);
        QCOMPARE(again.json().value("error").toString(), QString("Invalid or expired code"));
    }

    void wrongCodesUseUpTheCode()
    {
        http.call("POST", api("/vantorix/auth/email/start"), {}, {{"email", "bo@example.com"}});
        const QString code = service->emailCode("bo@example.com");
        const QString wrong = code == "000000" ? "111111" : "000000";
        for (int i = 0; i < 5; ++i) {
            const HttpResult r = http.call("POST", api("/vantorix/auth/email/verify"), {},
                                           {{"email", "bo@example.com"}, {"code", wrong}, {"device_id", "d"}});
            QCOMPARE(r.status, 400);
        }
        const HttpResult late = http.call("POST", api("/vantorix/auth/email/verify"), {},
                                          {{"email", "bo@example.com"}, {"code", code}, {"device_id", "d"}});
        QCOMPARE(late.status, 400);
    }

    void startRejectsBadBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << QByteArray("email=a@b.c");
        QTest::newRow("no email") << QByteArray("{}");
        QTest::newRow("email not a string") << QByteArray(R"({"email":5})");
        QTest::newRow("not an address") << QByteArray(R"({"email":"nobody"})");
    }
    void startRejectsBadBodies()
    {
        QFETCH(QByteArray, body);
        const HttpResult r = http.send("POST", api("/vantorix/auth/email/start"), body,
                                       {{"Content-Type", "application/json"}});
        QCOMPARE(r.status, 400);
        QVERIFY(r.json().value("error").isString());
    }

    void bearerCheck_data()
    {
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<int>("status");
        QTest::newRow("none") << QByteArray() << 401;
        QTest::newRow("other scheme") << QByteArray("Token TOKEN") << 401;
        QTest::newRow("unknown token") << QByteArray("Bearer vtx_nope") << 401;
        QTest::newRow("live token") << QByteArray("Bearer TOKEN") << 200;
    }
    void bearerCheck()
    {
        QFETCH(QByteArray, authorization);
        QFETCH(int, status);
        const auto session = service->signIn("cy@example.com", "dev");
        authorization.replace("TOKEN", session.token.toUtf8());
        HttpProbe::Headers headers;
        if (!authorization.isEmpty())
            headers.append(qMakePair(QByteArray("Authorization"), authorization));
        const HttpResult r = http.send("GET", api("/vantorix/words"), {}, headers);
        QCOMPARE(r.status, status);
        if (status == 401)
            QCOMPARE(r.json(), (QJsonObject{{"success", false}, {"error", "Unauthorized"}}));
    }

    void connectTokenIsOneUse()
    {
        const QString connect = service->state().issueConnectToken("di@example.com");
        const QJsonObject body{{"device_id", "dev-9"}, {"connect_token", connect}};
        const HttpResult first = http.call("POST", api("/vantorix/connect-device"), {}, body);
        QCOMPARE(first.status, 200);
        const QJsonObject s = first.json();
        QCOMPARE(s.value("success").toBool(), true);
        QCOMPARE(s.value("email").toString(), QString("di@example.com"));
        for (const char *key : {"access_token", "user_id", "company_id"})
            QVERIFY2(s.value(key).isString(), key);
        QVERIFY(s.value("is_premium").isBool() && s.value("is_academic").isBool());
        QCOMPARE(http.call("GET", api("/vantorix/user/me"), s.value("access_token").toString()).status, 200);

        QCOMPARE(http.call("POST", api("/vantorix/connect-device"), {}, body).status, 401);
    }

    void emailCodeHiddenWithoutTestControl()
    {
        service = startService(false);
        QVERIFY(service);
        http.call("POST", api("/vantorix/auth/email/start"), {}, {{"email", "eve@example.com"}});
        QVERIFY(service->emailCode("eve@example.com").isEmpty());
        QCOMPARE(http.call("GET", api("/__control/email-code?email=eve%40example.com"), {}).status, 404);
    }
};

class DevServiceRenewalTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DevService> service;
    HttpProbe http;
    QUrl api(const QString &path) const { return at(service->apiBaseUrl(), path); }

    HttpResult renew(const QString &token, const QString &device)
    {
        return http.call("POST", api("/vantorix/connect-device"), token, {{"device_id", device}});
    }

private Q_SLOTS:
    void init()
    {
        service = startService(true);
        QVERIFY(service);
    }
    void cleanup() { service.reset(); }

    void revokedTokenIsRenewedByDevice()
    {
        const auto session = service->signIn("fay@example.com", "dev-1");
        QCOMPARE(http.call("GET", api("/vantorix/lists"), session.token).status, 200);

        service->state().revokeToken(session.token);
        QCOMPARE(http.call("GET", api("/vantorix/lists"), session.token).status, 401);

        const HttpResult renewed = renew(session.token, "dev-1");
        QCOMPARE(renewed.status, 200);
        const QString fresh = renewed.json().value("access_token").toString();
        QVERIFY(!fresh.isEmpty() && fresh != session.token);
        QCOMPARE(renewed.json().value("user_id").toString(), session.userId);
        QCOMPARE(http.call("GET", api("/vantorix/lists"), fresh).status, 200);
        // The old token ended with its renewal.
        QCOMPARE(renew(session.token, "dev-1").status, 401);
        QCOMPARE(service->state().renewalCount(), 1);
    }

    void renewalRefused_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("other device") << "device";
        QTest::newRow("renewal failing once") << "fail";
        QTest::newRow("revoked for good") << "final";
        QTest::newRow("no bearer") << "anonymous";
    }
    void renewalRefused()
    {
        QFETCH(QString, how);
        const auto session = service->signIn("gus@example.com", "dev-1");
        if (how == "fail")
            service->state().failRenewals(1);
        if (how == "final")
            service->state().revokeToken(session.token, false);
        const HttpResult r = renew(how == "anonymous" ? QString() : session.token, how == "device" ? "dev-2" : "dev-1");
        QCOMPARE(r.status, 401);
        QCOMPARE(service->state().renewalCount(), 0);
        if (how == "fail") // only once: the next renewal goes through
            QCOMPARE(renew(session.token, "dev-1").status, 200);
    }

    void disconnectEndsTheDeviceSession()
    {
        const auto session = service->signIn("hal@example.com", "dev-1");
        const HttpResult r = http.call("POST", api("/vantorix/disconnect-device"), session.token,
                                       {{"device_id", "dev-1"}});
        QCOMPARE(r.status, 200);
        QCOMPARE(http.call("GET", api("/vantorix/lists"), session.token).status, 401);
        QCOMPARE(renew(session.token, "dev-1").status, 401);
    }
};

VANTORIX_TEST(DevServiceSignInTest)
VANTORIX_TEST(DevServiceRenewalTest)
#include "tst_DevServiceSession.moc"

// Sign-in by e-mail code and by connect link, the stored session, sign-out.
#include "ApiFixture.h"
#include "platform/Clock.h"
#include <QSignalSpy>

#include "support/TestRunner.h"

using namespace apitest;

class SignInTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emailCodeSignInAndSignOut()
    {
        Fixture f;
        QVERIFY(f.started);
        const QString email = "ann@example.com";
        QVERIFY(!run(f.api->startEmailSignIn(email)).error);
        QCOMPARE(f.lastBody("POST", "/vantorix/auth/email/start"), QJsonObject({{"email", email}}));
        const QString code = f.service->emailCode(email);
        QCOMPARE(code.size(), 6);

        const auto out = run(f.api->verifyEmailCode(email, code));
        QVERIFY2(!out.error, qPrintable(describeError(out.error)));
        QCOMPARE(f.lastBody("POST", "/vantorix/auth/email/verify"),
                 QJsonObject({{"email", email}, {"code", code}, {"device_id", f.session.deviceID()}}));
        QVERIFY(f.state().requestsTo("POST", "/vantorix/auth/email/verify").first().header("Authorization").isEmpty());

        // The stored session: token in the secret store, the user keys, usable.
        const VantorixConnectSession session = *out.value;
        QCOMPARE(session.email, std::optional<QString>(email));
        QCOMPARE(f.secrets.value(SessionCredentialStore::kService, SessionCredentialStore::kAccount),
                 session.access_token.toUtf8());
        UserDefaults &d = f.settings();
        QCOMPARE(d.string("connected_user_email"), std::optional<QString>(email));
        QCOMPARE(d.string("connected_user_id"), std::optional<QString>(session.user_id));
        QVERIFY(d.boolValue("is_connected_to_webapp"));
        QVERIFY(!d.boolValue("useAnonMode"));
        QVERIFY(f.api->hasConnectedSession());
        QSignalSpy received(f.api.get(), &APIService::profileReceived);
        const auto profile = run(f.api->fetchUserProfile());
        QVERIFY(!profile.error);
        QCOMPARE(profile.value->email, email);
        // The names and photo go on to whoever keeps the account's profile.
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.first().first().value<UserProfile>().email, email);

        // Sign-out: the service forgets the device, then the local session ends.
        QCOMPARE(*run(f.api->disconnectDevice()).value, true);
        QCOMPARE(f.lastBody("POST", "/vantorix/disconnect-device"), QJsonObject({{"device_id", f.session.deviceID()}}));
        QVERIFY(!f.state().authorize("Bearer " + session.access_token.toUtf8()));
        f.session.invalidateSession("Signed out", false);
        QVERIFY(!f.api->hasConnectedSession());
        f.state().clearRequests();
        QCOMPARE(*run(f.api->disconnectDevice()).value, true); // no token: nothing sent
        QVERIFY(f.state().requests().isEmpty());
    }

    void signInFailureMessages_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("error wins") << 400 << QByteArray(R"({"error":"Code expired","message":"other"})")
                                    << "Code expired";
        QTest::newRow("empty error kept") << 400 << QByteArray(R"({"error":"","message":"other"})") << "";
        QTest::newRow("message") << 429 << QByteArray(R"({"message":"Slow down"})") << "Slow down";
        QTest::newRow("not JSON") << 500 << QByteArray("<html>") << "Sign-in failed. Please try again.";
        QTest::newRow("201 is no success")
            << 201 << QByteArray(R"({"access_token":"t","user_id":"u"})") << "Sign-in failed. Please try again.";
    }
    void signInFailureMessages()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        Fixture f;
        QVERIFY(f.started);
        f.answer("POST", "/vantorix/auth/email/verify", status, body);
        const auto out = run(f.api->verifyEmailCode("ann@example.com", "123456"));
        const auto e = errorAs<AppSignInFailure>(out);
        QVERIFY(e);
        QCOMPARE(e->message(), message);
        QVERIFY(!f.credentials.loadAccessToken());
    }

    void wrongCodeIsTheServicesSentence()
    {
        Fixture f;
        QVERIFY(f.started);
        QVERIFY(!run(f.api->startEmailSignIn("ann@example.com")).error);
        const QString wrong = f.service->emailCode("ann@example.com") == "000000" ? "111111" : "000000";
        const auto e = errorAs<AppSignInFailure>(run(f.api->verifyEmailCode("ann@example.com", wrong)));
        QVERIFY(e && !e->message().isEmpty());
        QVERIFY(!f.settings().contains("connected_user_id"));
    }

    void verifyAnswerWithoutEmailKeepsTheTypedAddress()
    {
        Fixture f;
        QVERIFY(f.started);
        f.answer("POST", "/vantorix/auth/email/verify", 200, R"({"access_token":"tok-9","user_id":"u-9"})");
        const auto out = run(f.api->verifyEmailCode("typed@example.com", "123456"));
        QVERIFY(!out.error);
        QCOMPARE(out.value->email, std::optional<QString>("typed@example.com"));
        QCOMPARE(f.settings().string("connected_user_email"), std::optional<QString>("typed@example.com"));
        QVERIFY(!out.value->is_academic && !out.value->is_premium);
    }

    // A secret store that cannot keep the token fails the sign-in and stores nothing.
    void unsavedTokenFailsTheSignIn()
    {
        Fixture f;
        QVERIFY(f.started);
        QVERIFY(!run(f.api->startEmailSignIn("ann@example.com")).error);
        f.secrets.setFailing(true);
        const auto out = run(f.api->verifyEmailCode("ann@example.com", f.service->emailCode("ann@example.com")));
        QVERIFY(errorAs<AppSignInFailure>(out));
        f.secrets.setFailing(false);
        QVERIFY(!f.credentials.loadAccessToken());
        QVERIFY(!f.settings().contains("connected_user_id"));
        QVERIFY(!f.settings().boolValue("is_connected_to_webapp"));
    }

    void connectLink()
    {
        Fixture f;
        QVERIFY(f.started);
        const QString token = f.state().issueConnectToken("bob@example.com");
        const auto out = run(f.api->connectDevice(token));
        QVERIFY2(!out.error, qPrintable(describeError(out.error)));
        QCOMPARE(f.lastBody("POST", "/vantorix/connect-device"),
                 QJsonObject({{"device_id", f.session.deviceID()}, {"connect_token", token}}));
        QCOMPARE(out.value->email, std::optional<QString>("bob@example.com"));
        QVERIFY(f.api->hasConnectedSession());
        QVERIFY(!run(f.api->fetchLists()).error);
    }

    // An answer without an e-mail and a link without one: the profile is read
    // with the new token, so that the session is usable, not half signed in.
    void connectLinkWithoutEmailStillMakesAUsableSession()
    {
        Fixture f;
        QVERIFY(f.started);
        const devservice::Session made = f.service->signIn("carl@example.com", f.session.deviceID());
        f.answer("POST", "/vantorix/connect-device", 200,
                 QJsonDocument(QJsonObject{{"success", false}, {"access_token", made.token}, {"user_id", made.userId}})
                     .toJson(QJsonDocument::Compact));
        const auto out = run(f.api->connectDevice("link-token"));
        QVERIFY2(!out.error, qPrintable(describeError(out.error)));
        QCOMPARE(out.value->email, std::optional<QString>("carl@example.com"));
        QCOMPARE(f.state().requestsTo("GET", "/vantorix/user/me").first().header("Authorization"),
                 "Bearer " + made.token.toUtf8());
        QVERIFY(f.api->hasConnectedSession());
        QVERIFY(!run(f.api->fetchLists()).error);
    }

    void connectRefusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("201") << 201
                             << QByteArray(R"({"success":true,"access_token":"t","user_id":"u","email":"a@b.c"})");
        QTest::newRow("no user id") << 200 << QByteArray(R"({"success":true,"access_token":"t"})");
    }
    void connectRefusals()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Fixture f;
        QVERIFY(f.started);
        f.answer("POST", "/vantorix/connect-device", status, body);
        const auto out = run(f.api->connectDevice("link", QString("a@b.c")));
        QVERIFY(out.error);
        if (status == 201)
            QCOMPARE(errorAs<APIError>(out)->statusCode(), 201);
        else
            QVERIFY(errorAs<json::DecodingError>(out));
        QVERIFY(!f.credentials.loadAccessToken());
        QVERIFY(!f.settings().contains("connected_user_id"));
    }

    void disconnectRefusedIsFalse()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        f.answer("POST", "/vantorix/disconnect-device", 401, R"({"error":"no"})");
        QCOMPARE(*run(f.api->disconnectDevice()).value, false);
        QCOMPARE(f.count("POST", "/vantorix/connect-device"), 0);
    }

    void disconnectEndsAtItsDeadline()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        devservice::FailureRule stall;
        stall.method = QStringLiteral("POST");
        stall.path = QStringLiteral("/vantorix/disconnect-device");
        stall.action = devservice::FailureAction::Stall;
        f.state().addFailure(stall);
        ManualClock clock;
        APIService api(f.services(clock),
                       APIService::Origins{f.service->apiBaseUrl().toString(), f.service->webBaseUrl().toString()});
        std::optional<bool> result;
        auto waiting = [&]() -> QCoro::Task<void> { result = co_await api.disconnectDevice(std::nullopt, 5000); };
        auto task = waiting();
        QTRY_COMPARE(f.count("POST", "/vantorix/disconnect-device"), 1);
        clock.advance(4900);
        QTest::qWait(20); // nothing ends before the deadline
        QVERIFY(!result);
        clock.advance(100);
        QTRY_COMPARE(result, std::optional<bool>(false));
    }
};

VANTORIX_TEST(SignInTest)
#include "tst_SignIn.moc"

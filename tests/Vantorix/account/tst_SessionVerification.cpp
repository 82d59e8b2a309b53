// The check of the saved session at launch, against the stand-in.

#include "AccountFixture.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include "account/SessionVerifier.h"
#include "support/TestRunner.h"

#include <QTcpServer>
#include <QTest>

using accounttest::StandIn;

class SessionVerificationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void outcomes_data();
    void outcomes();
};

void SessionVerificationTest::outcomes_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("email"); // what the view model shows afterwards ("-": never set)
    QTest::addColumn<bool>("tokenKept");
    QTest::addColumn<int>("profileRequests");
    QTest::newRow("profile") << "profile" << int(SessionVerifier::Outcome::Verified) << "pat@example.com" << true << 1;
    QTest::newRow("401, renewal fails") << "401" << int(SessionVerifier::Outcome::Refused) << "" << false << 1;
    QTest::newRow("403") << "403" << int(SessionVerifier::Outcome::Refused) << "" << false << 1;
    QTest::newRow("500") << "500" << int(SessionVerifier::Outcome::Inconclusive) << "pat@example.com" << true << 2;
    QTest::newRow("offline") << "offline" << int(SessionVerifier::Outcome::Inconclusive) << "pat@example.com" << true
                             << 0;
    QTest::newRow("no token") << "no token" << int(SessionVerifier::Outcome::NothingToVerify) << "-" << false << 0;
    QTest::newRow("empty stored e-mail") << "empty email" << int(SessionVerifier::Outcome::Refused) << "" << false << 0;
}

void SessionVerificationTest::outcomes()
{
    QFETCH(QString, situation);
    QFETCH(int, outcome);
    QFETCH(QString, email);
    QFETCH(bool, tokenKept);
    QFETCH(int, profileRequests);
    StandIn s;
    s.storeSession("pat@example.com");
    std::unique_ptr<APIService> api = std::move(s.api);
    if (situation == "401") {
        s.service.state().revokeAllTokens();
        s.service.state().failRenewals(-1);
    } else if (situation == "403" || situation == "500") {
        s.service.state().addFailure({"GET", "/vantorix/user/me", "", devservice::FailureAction::Respond,
                                      situation.toInt(), R"({"error":"x"})", "application/json", -1, 0});
        if (situation == "403")
            s.service.state().failRenewals(-1);
    } else if (situation == "offline") {
        QTcpServer free;
        QVERIFY(free.listen(QHostAddress::LocalHost, 0));
        const QString origin = QString("http://127.0.0.1:%1").arg(free.serverPort());
        free.close();
        api = std::make_unique<APIService>(
            APIService::Services{[&s]() -> UserDefaults & { return s.platform.defaults(); }, s.platform.clock(),
                                 s.session.credentials, s.session.manager},
            APIService::Origins{origin, origin});
    } else if (situation == "no token") {
        s.session.credentials.deleteAccessToken();
    } else if (situation == "empty email") {
        s.platform.defaults().setString("connected_user_email", "");
    }

    QStringList emails;
    QList<bool> socket;
    QStringList invalidations;
    SessionVerifier::Hooks h;
    h.accessToken = [&s] { return s.session.credentials.loadAccessToken(); };
    h.fetchUserProfile = [&api] { return api->fetchUserProfile(); };
    h.setUserEmail = [&](const QString &e) { emails << e; };
    h.updateWebSocketConnection = [&](bool force) { socket << force; };
    h.invalidateStoredSession = [&](const QString &reason) {
        invalidations << reason;
        emails << QString();
        s.session.manager.invalidateSession(reason, false);
    };
    SessionVerifier verifier(std::move(h), s.platform.defaults());
    const auto result = apitest::run(verifier.verifyExistingSession());
    QVERIFY(result.finished);
    QCOMPARE(int(*result.value), outcome);
    QCOMPARE(emails.isEmpty() ? QString("-") : emails.last(), email);
    QCOMPARE(s.session.credentials.loadAccessToken().has_value(), tokenKept);
    QCOMPARE(int(s.service.state().requestsTo("GET", "/vantorix/user/me").size()
                 + s.service.state().requestsTo("GET", "/api/vantorix/user/me").size()),
             profileRequests);
    if (outcome == int(SessionVerifier::Outcome::Refused))
        QCOMPARE(invalidations, QStringList{"Existing vantorix session is no longer valid"});
    if (outcome == int(SessionVerifier::Outcome::Verified) || outcome == int(SessionVerifier::Outcome::Inconclusive))
        QCOMPARE(socket, QList<bool>{false});
}

VANTORIX_TEST(SessionVerificationTest)
#include "tst_SessionVerification.moc"

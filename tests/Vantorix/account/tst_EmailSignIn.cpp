// E-mail code sign-in: the address rule, the code sanitising, and the steps
// against the stand-in service.

#include "AccountFixture.h"
#include "MemorySession.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include "account/LoginEmailSteps.h"
#include "support/TestRunner.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using accounttest::StandIn;

namespace {

struct Steps {
    QList<VantorixConnectSession> signedIn;
    int backs = 0;
    std::unique_ptr<LoginEmailSteps> model;

    explicit Steps(APIService &api, bool compact = false)
    {
        LoginEmailSteps::Hooks h;
        h.startEmailSignIn = [&api](QString e) { return api.startEmailSignIn(e); };
        h.verifyEmailCode = [&api](QString e, QString c) { return api.verifyEmailCode(e, c); };
        h.onSignedIn = [this](const VantorixConnectSession &s) { signedIn << s; };
        h.onBack = [this] { ++backs; };
        model = std::make_unique<LoginEmailSteps>(std::move(h), compact);
    }
    bool waitIdle()
    {
        return QTest::qWaitFor([this] { return !model->isBusy(); }, 10000);
    }
};

int requestsTo(StandIn &s, const QString &path)
{
    return int(s.service.state().requestsTo("POST", path).size());
}

} // namespace

class EmailSignInTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addressValidity_data();
    void addressValidity();
    void codeSanitising_data();
    void codeSanitising();
    void pastedCodeVerifiesAtOnce();
    void refusedCodeClearsTheBoxes();
    void unreachableService();
    void secondReturnWhileBusySendsNothing();
    void useAnotherAddressKeepsTheAddress();
};

void EmailSignInTest::addressValidity_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "ann@example.com" << true;
    QTest::newRow("spaces and capitals") << "  Ann@Example.COM \n" << true;
    QTest::newRow("no dot after @") << "ann@example" << false;
    QTest::newRow("begins with @") << "@example.com" << false;
    QTest::newRow("ends with @") << "ann@" << false;
    QTest::newRow("three pieces") << "a@b@c.com" << false;
    QTest::newRow("space inside") << "ann smith@example.com" << false;
    QTest::newRow("adjacent @@ between two pieces") << "ann@@example.com" << true;
    QTest::newRow("empty") << "" << false;
}

void EmailSignInTest::addressValidity()
{
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    QCOMPARE(LoginEmailSteps::isValidEmail(typed), valid);
}

void EmailSignInTest::codeSanitising_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("hyphen and space") << "123-456 7"
                                      << "123456";
    QTest::newRow("seven digits") << "1234567"
                                  << "123456";
    QTest::newRow("letters dropped") << "a1b2c3"
                                     << "123";
    QTest::newRow("Arabic-Indic digits count") << QString::fromUtf8("١٢٣٤٥٦") << QString::fromUtf8("١٢٣٤٥٦");
    QTest::newRow("empty") << ""
                           << "";
}

void EmailSignInTest::codeSanitising()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QCOMPARE(LoginEmailSteps::sanitizedCode(typed), kept);
}

void EmailSignInTest::pastedCodeVerifiesAtOnce()
{
    StandIn s;
    Steps steps(*s.api);
    steps.model->setEmail("  Ann@Example.com ");
    steps.model->sendCode();
    QVERIFY(steps.model->isBusy());
    QCOMPARE(steps.model->mainButtonTitle(), QString("Sending…"));
    QVERIFY(steps.waitIdle());
    QCOMPARE(steps.model->step(), LoginEmailSteps::Step::Code);
    QCOMPARE(steps.model->codeSentence(), QString("We emailed a 6-digit code to ann@example.com."));
    QCOMPARE(
        s.service.state().requestsTo("POST", "/vantorix/auth/email/start").first().json().value("email").toString(),
        QString("ann@example.com"));

    const QString code = s.service.emailCode("ann@example.com");
    QCOMPARE(code.size(), 6);
    steps.model->codeChanged(code.left(3) + "-" + code.mid(3, 3) + " 7");
    QCOMPARE(steps.model->code(), code);
    QVERIFY(steps.model->isBusy()); // verifying already
    QVERIFY(steps.waitIdle());
    QCOMPARE(steps.signedIn.size(), 1);
    QCOMPARE(steps.signedIn.first().email.value_or(QString()), QString("ann@example.com"));
    QVERIFY(s.session.credentials.loadAccessToken().has_value());
}

void EmailSignInTest::refusedCodeClearsTheBoxes()
{
    StandIn s;
    Steps steps(*s.api);
    steps.model->setEmail("bob@example.com");
    steps.model->sendCode();
    QVERIFY(steps.waitIdle());
    const QString wrong = s.service.emailCode("bob@example.com") == "000000" ? "111111" : "000000";
    steps.model->codeChanged("12345");
    QVERIFY(!steps.model->mainButtonEnabled());
    QCOMPARE(steps.model->mainButtonOpacity(), 0.6);
    steps.model->codeChanged(wrong);
    QVERIFY(steps.waitIdle());
    QCOMPARE(steps.model->errorMessage(), QString("Invalid or expired code"));
    QCOMPARE(steps.model->code(), QString());
    QCOMPARE(steps.model->focus(), LoginEmailSteps::Focus::Code);
    QVERIFY(steps.signedIn.isEmpty());
}

void EmailSignInTest::unreachableService()
{
    platform::MemoryServices platform;
    MemorySession session(platform);
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const QString origin = QString("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    platform.defaults().setBool("useLocalServer", true);
    platform.defaults().setString("localNodeURL", origin);
    APIService api(APIService::Services{[&platform]() -> UserDefaults & { return platform.defaults(); },
                                        platform.clock(), session.credentials, session.manager},
                   APIService::Origins{origin, origin});
    Steps steps(api);
    steps.model->setEmail("c@example.com");
    steps.model->sendCode();
    QVERIFY(steps.waitIdle());
    QCOMPARE(steps.model->errorMessage(), LoginEmailSteps::kUnreachable);
    QCOMPARE(steps.model->step(), LoginEmailSteps::Step::Email);
    QCOMPARE(steps.model->email(), QString("c@example.com"));
}

void EmailSignInTest::secondReturnWhileBusySendsNothing()
{
    StandIn s;
    Steps steps(*s.api);
    steps.model->setEmail("dee@example.com");
    steps.model->sendCode();
    steps.model->sendCode();
    QVERIFY(steps.waitIdle());
    QCOMPARE(requestsTo(s, "/vantorix/auth/email/start"), 1);

    const QString code = s.service.emailCode("dee@example.com");
    // The check holds its answer back: Return again while it is outstanding.
    s.service.state().addFailure({"POST",
                                  "/vantorix/auth/email/verify",
                                  "",
                                  devservice::FailureAction::Delay,
                                  200,
                                  {},
                                  "application/json",
                                  1,
                                  300});
    steps.model->codeChanged(code);
    QCOMPARE(steps.model->mainButtonTitle(), QString("Signing in…"));
    steps.model->verifyCode();
    QVERIFY(steps.waitIdle());
    QCOMPARE(requestsTo(s, "/vantorix/auth/email/verify"), 1);
    QCOMPARE(steps.signedIn.size(), 1);
}

void EmailSignInTest::useAnotherAddressKeepsTheAddress()
{
    StandIn s;
    Steps steps(*s.api, true);
    steps.model->setEmail("eve@example.com");
    steps.model->sendCode();
    QVERIFY(steps.waitIdle());
    steps.model->codeChanged("000");
    steps.model->useAnotherAddress();
    QCOMPARE(steps.model->step(), LoginEmailSteps::Step::Email);
    QCOMPARE(steps.model->email(), QString("eve@example.com"));
    QCOMPARE(steps.model->code(), QString());
    QVERIFY(!steps.model->hasError());
    QCOMPARE(steps.model->fieldHeight(), 40.0);
    steps.model->otherWaysToSignIn();
    QCOMPARE(steps.backs, 1);
}

VANTORIX_TEST(EmailSignInTest)
#include "tst_EmailSignIn.moc"

// The sign-in callback: which links connect, with which token and e-mail, which
// only ask, and what a finished sign-in changes.

#include "account/SignInCallback.h"

#include "api/APIError.h"
#include "support/TestRunner.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTest>

namespace {

struct SignInCallbackRig {
    UserDefaults defaults;
    ManualClock clock;
    QStringList connects; // "token|email|device"
    QStringList toasts;
    QStringList emails;
    QList<bool> socketUpdates;
    int contactsChecks = 0;
    std::optional<QString> sessionEmail = QStringLiteral("session@example.com");
    bool refuse = false;
    std::unique_ptr<SignInCallback> callback;

    SignInCallbackRig()
    {
        SignInCallback::Hooks h;
        h.connectDevice = [this](QString token, QString email, QString device) -> QCoro::Task<VantorixConnectSession> {
            connects << token + "|" + email + "|" + device;
            if (refuse)
                throw APIError::httpError(401);
            VantorixConnectSession s;
            s.success = true;
            s.access_token = "tok";
            s.email = sessionEmail;
            co_return s;
        };
        h.deviceID = [] { return QStringLiteral("dev-1"); };
        h.setUserEmail = [this](const QString &e) { emails << e; };
        h.updateWebSocketConnection = [this](bool force) { socketUpdates << force; };
        h.showToast = [this](const QString &m, ToastType, double cap) { toasts << m + QString("@%1").arg(cap); };
        h.checkContactsPermission = [this] { ++contactsChecks; };
        callback = std::make_unique<SignInCallback>(std::move(h), defaults, clock);
    }
};

} // namespace

class SignInCallbackTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void links_data();
    void links();
    void unsolicitedLinkOnlyAsks();
    void pendingSignInExpiresAndServesOneLink();
    void signedInResetsContactsMarkers();
    void refusedConnectShowsTheStatus();
};

void SignInCallbackTest::links_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("connect"); // empty: no request
    QTest::addColumn<QString>("toast"); // empty: none
    QTest::newRow("connect, encoded e-mail") << "vantorix://connect?email=ann%40example.com&connect_token=ct1"
                                             << "ct1|ann@example.com|dev-1"
                                             << "✅ Successfully connected to session@example.com@5";
    QTest::newRow("callback with token") << "vantorix://callback?token=t2&email=b@example.com"
                                         << "t2|b@example.com|dev-1"
                                         << "✅ Successfully connected to session@example.com@5";
    QTest::newRow("connect_token wins, either order") << "vantorix://connect?token=t&email=c@x.io&connect_token=ct"
                                                      << "ct|c@x.io|dev-1"
                                                      << "✅ Successfully connected to session@example.com@5";
    QTest::newRow("valueless connect_token falls to token") << "vantorix://connect?connect_token&token=t3&email=d@x.io"
                                                            << "t3|d@x.io|dev-1"
                                                            << "✅ Successfully connected to session@example.com@5";
    QTest::newRow("vantorix-auth, any host") << "vantorix-auth://whatever?connect_token=ct4&email=e@x.io"
                                             << "ct4|e@x.io|dev-1"
                                             << "✅ Successfully connected to session@example.com@5";
    QTest::newRow("a raw plus stays a plus") << "vantorix://connect?connect_token=a+b%2Bc&email=ann+work@example.test"
                                             << "a+b+c|ann+work@example.test|dev-1"
                                             << "✅ Successfully connected to session@example.com@5";
    QTest::newRow("an encoded space is a space") << "vantorix://connect?connect_token=ct6&email=ann%20x@example.test"
                                                 << "ct6|ann x@example.test|dev-1"
                                                 << "✅ Successfully connected to session@example.com@5";
    QTest::newRow("empty e-mail is a value") << "vantorix://connect?connect_token=ct5&email="
                                             << "ct5||dev-1"
                                             << "✅ Successfully connected to session@example.com@5";
    QTest::newRow("other host") << "vantorix://settings?connect_token=ct&email=a@b.c"
                                << ""
                                << "";
    QTest::newRow("no host") << "vantorix:?connect_token=ct&email=a@b.c"
                             << ""
                             << "";
    QTest::newRow("host with other case") << "vantorix://Connect?connect_token=ct&email=a@b.c"
                                          << ""
                                          << "";
    QTest::newRow("scheme with a capital") << "Vantorix://connect?connect_token=ct&email=a@b.c"
                                           << ""
                                           << "";
    QTest::newRow("other scheme") << "https://connect?connect_token=ct&email=a@b.c"
                                  << ""
                                  << "";
    QTest::newRow("no e-mail") << "vantorix://connect?connect_token=ct"
                               << ""
                               << "❌ Invalid connection link@5";
    QTest::newRow("no token") << "vantorix://connect?email=a@b.c"
                              << ""
                              << "❌ Invalid connection link@5";
    QTest::newRow("no query") << "vantorix://connect"
                              << ""
                              << "❌ Invalid connection link@5";
    QTest::newRow("not a link") << ""
                                << ""
                                << "";
}

void SignInCallbackTest::links()
{
    QFETCH(QString, link);
    QFETCH(QString, connect);
    QFETCH(QString, toast);
    SignInCallbackRig rig;
    rig.callback->browserSignInStarted();
    rig.callback->handleURLEvent(link);
    QCOMPARE(rig.connects, connect.isEmpty() ? QStringList() : QStringList{connect});
    QCOMPARE(rig.toasts, toast.isEmpty() ? QStringList() : QStringList{toast});
}

void SignInCallbackTest::unsolicitedLinkOnlyAsks()
{
    SignInCallbackRig rig;
    QSignalSpy asked(rig.callback.get(), &SignInCallback::confirmationRequested);
    rig.callback->handleURLEvent("vantorix://connect?connect_token=ct&email=%3Cb%3Emallory%3C/b%3E@x.io");
    QCOMPARE(rig.connects, QStringList());
    QCOMPARE(asked.count(), 1);
    // The e-mail comes decoded; the prompt shows it as plain text.
    QCOMPARE(asked.first().first().toString(), QString("<b>mallory</b>@x.io"));
    rig.callback->confirmConnection(false);
    QVERIFY(!rig.callback->hasHeldLink());
    QCOMPARE(rig.connects, QStringList());

    rig.callback->handleURLEvent("vantorix://connect?connect_token=ct2&email=z@x.io");
    rig.callback->confirmConnection(true);
    QCOMPARE(rig.connects, QStringList{"ct2|z@x.io|dev-1"});
}

void SignInCallbackTest::pendingSignInExpiresAndServesOneLink()
{
    SignInCallbackRig rig;
    rig.callback->browserSignInStarted();
    rig.clock.advance(SignInCallback::kPendingSignInSeconds * 1000);
    QVERIFY(rig.callback->isBrowserSignInPending());
    rig.callback->handleURLEvent("vantorix://connect?connect_token=a&email=a@x.io");
    QCOMPARE(rig.connects.size(), 1);
    // The start served its link: a second one asks.
    rig.callback->handleURLEvent("vantorix://connect?connect_token=b&email=a@x.io");
    QCOMPARE(rig.connects.size(), 1);
    QVERIFY(rig.callback->hasHeldLink());

    rig.callback->browserSignInStarted();
    rig.clock.advance(SignInCallback::kPendingSignInSeconds * 1000 + 1);
    QVERIFY(!rig.callback->isBrowserSignInPending());
    rig.callback->handleURLEvent("vantorix://connect?connect_token=c&email=a@x.io");
    QCOMPARE(rig.connects.size(), 1);
}

void SignInCallbackTest::signedInResetsContactsMarkers()
{
    SignInCallbackRig rig;
    rig.defaults.setBool("contactsUploaded", true);
    rig.defaults.setString("contactsUploadSignature", "sig");
    rig.sessionEmail.reset();
    rig.callback->browserSignInStarted();
    rig.callback->handleURLEvent("vantorix://connect?connect_token=ct&email=link@x.io");
    QCOMPARE(rig.emails, QStringList{"link@x.io"}); // the session had none: the link's
    QCOMPARE(rig.defaults.object("contactsUploaded"), QVariant(false));
    QVERIFY(!rig.defaults.contains("contactsUploadSignature"));
    QCOMPARE(rig.socketUpdates, QList<bool>{true});
    QCOMPARE(rig.contactsChecks, 1);

    // A session e-mail wins, even an empty one.
    SignInCallbackRig other;
    other.sessionEmail = QString();
    VantorixConnectSession session;
    session.email = QString();
    other.callback->handleSignedIn(session, "fallback@x.io");
    QCOMPARE(other.emails, QStringList{QString()});
    QCOMPARE(other.toasts, QStringList{"✅ Successfully connected to @5"});
}

void SignInCallbackTest::refusedConnectShowsTheStatus()
{
    SignInCallbackRig rig;
    rig.refuse = true;
    rig.callback->browserSignInStarted();
    rig.callback->handleURLEvent("vantorix://connect?connect_token=ct&email=a@x.io");
    QCOMPARE(rig.toasts, QStringList{"❌ Failed to connect: HTTP error: 401@5"});
    QVERIFY(rig.emails.isEmpty());
}

VANTORIX_TEST(SignInCallbackTest)
#include "tst_SignInCallback.moc"

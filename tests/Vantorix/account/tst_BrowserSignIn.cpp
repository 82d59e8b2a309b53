// The browser sign-in: which login page opens, and the whole round trip
// through the stand-in's web sign-in page back into the running program.

#include "AccountFixture.h"

#include "account/BrowserSignIn.h"
#include "account/SignInCallback.h"
#include "app/AccountWiring.h"
#include "app/AppServices.h"
#include "app/ServiceWiring.h"
#include "pipeline/ContentViewModel.h"
#include "transcription/WebSocketService.h"
#include "support/TestRunner.h"

#include "platform/UrlOpener.h"
#include "platform/memory/MemoryUrlOpener.h"

#include <QHttpServer>
#include <QHttpServerResponse>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

using accounttest::StandIn;

namespace {

// A local web server whose login page answers HEAD with a chosen status.
struct LocalWeb {
    QHttpServer server;
    quint16 port = 0;
    int heads = 0;
    explicit LocalWeb(int status)
    {
        server.route("/vantorix/login", [this, status](const QHttpServerRequest &) {
            ++heads;
            return QHttpServerResponse(QHttpServerResponder::StatusCode(status));
        });
        port = server.listen(QHostAddress::LocalHost, 0);
    }
};

struct BrowserSignInRig {
    QNetworkAccessManager nam;
    MemoryUrlOpener opener;
    QUrl local;
    int starts = 0;
    std::unique_ptr<BrowserSignIn> signIn;
    explicit BrowserSignInRig(QUrl candidate) : local(std::move(candidate))
    {
        signIn = std::make_unique<BrowserSignIn>(
            BrowserSignIn::Hooks{[this] { return local; },
                                 [] { return QUrl("https://vantorix.example/vantorix/login"); }, [this] { ++starts; }},
            nam, opener);
    }
    QUrl open(const QString &provider)
    {
        signIn->startBrowserSignIn(provider);
        if (!QTest::qWaitFor([this] { return !opener.opened.isEmpty(); }, 5000))
            return QUrl(); // nothing opened: the caller's comparison fails
        return opener.opened.value(0);
    }
};

} // namespace

class BrowserSignInTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void providerIsTheOnlyQueryItem();
    void probe_data();
    void probe();
    void roundTripThroughTheStandIn();
};

void BrowserSignInTest::providerIsTheOnlyQueryItem()
{
    QCOMPARE(BrowserSignIn::loginURL(QUrl("https://w.example/vantorix/login"), "apple"),
             QUrl("https://w.example/vantorix/login?provider=apple"));
    QCOMPARE(BrowserSignIn::loginURL(QUrl("https://w.example/vantorix/login?a=1"), "google"),
             QUrl("https://w.example/vantorix/login?a=1&provider=google"));
}

void BrowserSignInTest::probe_data()
{
    QTest::addColumn<int>("headStatus"); // 0: switch off; -1: nothing listening
    QTest::addColumn<bool>("local");
    QTest::newRow("switch off: hosted, no HEAD") << 0 << false;
    QTest::newRow("405: local") << 405 << true;
    QTest::newRow("200: local") << 200 << true;
    QTest::newRow("404: hosted") << 404 << false;
    QTest::newRow("refused: hosted") << -1 << false;
}

void BrowserSignInTest::probe()
{
    QFETCH(int, headStatus);
    QFETCH(bool, local);
    std::unique_ptr<LocalWeb> web;
    QUrl candidate("https://vantorix.example/vantorix/login");
    if (headStatus > 0) {
        web = std::make_unique<LocalWeb>(headStatus);
        candidate = QUrl(QString("http://localhost:%1/vantorix/login").arg(web->port));
    } else if (headStatus < 0) {
        QTcpServer free;
        QVERIFY(free.listen(QHostAddress::LocalHost, 0));
        candidate = QUrl(QString("http://localhost:%1/vantorix/login").arg(free.serverPort()));
    }
    BrowserSignInRig rig(candidate);
    const QUrl opened = rig.open("google");
    QCOMPARE(rig.starts, 1);
    QCOMPARE(QUrlQuery(opened).queryItems(), (QList<QPair<QString, QString>>{{"provider", "google"}}));
    QCOMPARE(opened.adjusted(QUrl::RemoveQuery), local ? candidate : QUrl("https://vantorix.example/vantorix/login"));
    if (web)
        QCOMPARE(web->heads, 1);
}

void BrowserSignInTest::roundTripThroughTheStandIn()
{
    StandIn s;
    MemoryUrlOpener opener;
    UserDefaults &d = s.platform.defaults();
    d.setString("localWebURL", QString("http://localhost:%1").arg(s.service.webPort()));
    d.setBool("contactsUploaded", true);
    d.setString("contactsUploadSignature", "old");
    s.service.state().webLoginEmail = "wen@example.com";

    AppServices app{s.platform.services()};
    app.usePlatform({.urlOpener = &opener});
    ContentViewModel::Services services;
    services.fetchModelCatalog = false;
    services.reconnectDevice = []() -> QCoro::Task<std::optional<VantorixConnectSession>> { co_return std::nullopt; };
    wiring::DictationShell shell(app, std::move(services));
    QVERIFY(shell.viewModel->userEmail().isEmpty());

    shell.account->browserSignIn().startBrowserSignIn("google");
    QVERIFY(QTest::qWaitFor([&] { return !opener.opened.isEmpty(); }, 5000));
    const QUrl login = opener.opened.first();
    QCOMPARE(login.port(), int(s.service.webPort()));
    QCOMPARE(QUrlQuery(login).queryItems(), (QList<QPair<QString, QString>>{{"provider", "google"}}));

    // The browser follows the page to the application's link.
    const auto [status, location] = accounttest::getWithoutRedirect(login);
    QCOMPARE(status, 302);
    QVERIFY(location.startsWith("vantorix://connect?connect_token="));
    app.socket().setLiteMode(true);
    shell.account->handleURLEvent(location);
    QVERIFY(QTest::qWaitFor([&] { return !shell.viewModel->userEmail().isEmpty(); }, 5000));

    QCOMPARE(s.service.state().requestsTo("POST", "/vantorix/connect-device").size(), 1);
    QVERIFY(app.credentials().loadAccessToken().has_value());
    QCOMPARE(shell.viewModel->userEmail(), QString("wen@example.com"));
    QCOMPARE(d.object("contactsUploaded"), QVariant(false));
    QVERIFY(!d.contains("contactsUploadSignature"));
    QVERIFY(!app.socket().isLiteMode());
    QTRY_COMPARE(shell.viewModel->toastMessage(), QString("✅ Successfully connected to wen@example.com"));

    // The same link again: the sign-in it belonged to is over, so it only asks.
    shell.account->handleURLEvent(location);
    QTest::qWait(50);
    QCOMPARE(s.service.state().requestsTo("POST", "/vantorix/connect-device").size(), 1);
    QVERIFY(shell.account->signInCallback().hasHeldLink());
}

VANTORIX_TEST(BrowserSignInTest)
#include "tst_BrowserSignIn.moc"

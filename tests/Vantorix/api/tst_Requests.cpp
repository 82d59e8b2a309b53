// Request construction: paths, routes, headers, the connected-session rule,
// identifier encoding and the error texts. No network is used.
#include "ApiFixture.h"

#include "foundation/FoundationSettings.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include "support/TestRunner.h"

using namespace apitest;

class RequestsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_rig = std::make_unique<Rig>(); }
    void cleanup() { m_rig.reset(); }

    void routesNormalisePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("web");
        const QString n = "https://api.test/vantorix/lists", w = "https://web.test/api/vantorix/lists";
        QTest::newRow("bare") << "lists" << n << w;
        QTest::newRow("slash") << "/lists" << n << w;
        QTest::newRow("canonical") << "/vantorix/lists" << n << w;
        QTest::newRow("older prefix") << "/api/vantorix/lists" << n << w;
        QTest::newRow("prefix without slash") << "vantorix/lists"
                                              << "https://api.test/vantorix/vantorix/lists"
                                              << "https://web.test/api/vantorix/vantorix/lists";
        QTest::newRow("inner api stays") << "/api/vantorix/api/x"
                                         << "https://api.test/vantorix/api/x"
                                         << "https://web.test/api/vantorix/api/x";
        QTest::newRow("prefix continued") << "/vantorixfoo"
                                          << "https://api.test/vantorixfoo"
                                          << "https://web.test/api/vantorixfoo";
        QTest::newRow("query kept") << "/lists?a=1"
                                    << "https://api.test/vantorix/lists?a=1"
                                    << "https://web.test/api/vantorix/lists?a=1";
    }
    void routesNormalisePaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, node);
        QFETCH(QString, web);
        connect();
        APIService api(m_rig->services(), APIService::Origins{"https://api.test", "https://web.test"});
        QCOMPARE(api.authorizedRequest(path, "GET").url().toString(), node);
        QCOMPARE(api.webProxyRequest(path, "GET").url().toString(), web);
        QCOMPARE(api.authorizedRequest(path, "GET").rawHeader("Authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(api.authorizedRequest(path, "GET").transferTimeout(), 60000);
    }

    void contentTypeOnlyForBodies_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("json");
        QTest::newRow("GET") << "GET" << false;
        QTest::newRow("DELETE") << "DELETE" << false;
        QTest::newRow("POST") << "POST" << true;
        QTest::newRow("PUT") << "PUT" << true;
        QTest::newRow("PATCH") << "PATCH" << true;
        QTest::newRow("lower-case post") << "post" << false;
    }
    void contentTypeOnlyForBodies()
    {
        QFETCH(QString, method);
        QFETCH(bool, json);
        connect();
        APIService api(m_rig->services(), APIService::Origins{"https://api.test", "https://web.test"});
        for (const QNetworkRequest &r :
             {api.authorizedRequest("/lists", method), api.webProxyRequest("/lists", method)})
            QCOMPARE(r.rawHeader("Content-Type"), json ? QByteArray("application/json") : QByteArray());
    }

    void refusedWithoutConnectedSession_data()
    {
        QTest::addColumn<bool>("token");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("flag");
        QTest::newRow("no token") << false << "ann@example.com" << true;
        QTest::newRow("empty e-mail") << true << "" << true;
        QTest::newRow("not connected") << true << "ann@example.com" << false;
    }
    void refusedWithoutConnectedSession()
    {
        QFETCH(bool, token);
        QFETCH(QString, email);
        QFETCH(bool, flag);
        if (token)
            m_rig->credentials.saveAccessToken("tok-1");
        m_rig->settings().setString("connected_user_email", email);
        m_rig->settings().setBool("is_connected_to_webapp", flag);
        APIService api(m_rig->services(), APIService::Origins{"https://api.test", "https://web.test"});
        QVERIFY(!api.hasConnectedSession());
        for (int route = 0; route < 2; ++route) {
            try {
                route ? api.webProxyRequest("/lists", "GET") : api.authorizedRequest("/lists", "GET");
                QFAIL("a request was built without a session");
            } catch (const APIError &e) {
                QCOMPARE(e.kind(), APIError::Kind::authenticationRequired);
            }
        }
    }

    // The local-server switch picks the local origins; plain http is accepted
    // only towards this machine, so the bearer token never crosses a network
    // in clear text.
    void localServerOrigins_data()
    {
        QTest::addColumn<QVariant>("localNodeURL");
        QTest::addColumn<QString>("node"); // empty: refused
        QTest::newRow("default") << QVariant() << "http://localhost:1001/vantorix/lists";
        QTest::newRow("loopback address")
            << QVariant("http://127.0.0.1:5000/") << "http://127.0.0.1:5000/vantorix/lists";
        QTest::newRow("ipv6 loopback") << QVariant("http://[::1]:5000") << "http://[::1]:5000/vantorix/lists";
        QTest::newRow("https elsewhere") << QVariant("https://dev.example.com")
                                         << "https://dev.example.com/vantorix/lists";
        QTest::newRow("http elsewhere") << QVariant("http://dev.example.com:1001") << "";
        QTest::newRow("http on a LAN address") << QVariant("http://192.168.1.20:1001") << "";
        QTest::newRow("other scheme") << QVariant("ftp://localhost:1001") << "";
    }
    void localServerOrigins()
    {
        QFETCH(QVariant, localNodeURL);
        QFETCH(QString, node);
        connect();
        m_rig->settings().setBool("useLocalServer", true);
        if (localNodeURL.isValid())
            m_rig->settings().set("localNodeURL", localNodeURL);
        APIService api(m_rig->services());
        // The token goes only where the user pointed the local server: its web
        // pages are looked for there too, unless they are configured apart.
        QString web = localNodeURL.isValid() ? localNodeURL.toString() : QString("http://localhost:1000");
        if (web.endsWith('/'))
            web.chop(1);
        QCOMPARE(api.webBaseURL(), web + "/api/vantorix");
        m_rig->settings().setString(foundationsettings::kLocalWebURL.name, "http://127.0.0.1:7000/");
        QCOMPARE(api.webBaseURL(), QString("http://127.0.0.1:7000/api/vantorix"));
        m_rig->settings().remove(foundationsettings::kLocalWebURL.name);
        try {
            const QNetworkRequest r = api.authorizedRequest("lists", "GET");
            QVERIFY2(!node.isEmpty(), qPrintable("sent to " + r.url().toString()));
            QCOMPARE(r.url().toString(), node);
        } catch (const APIError &e) {
            QVERIFY(node.isEmpty());
            QCOMPARE(e.kind(), APIError::Kind::invalidURL);
        }
    }

    // Both routes of the hosted service go where the settings point it: a
    // named hosted origin is the web proxy route's origin as well, so the
    // bearer token never leaves for this build's web site; without a name
    // (or with one refused) the build's own pair stays.
    void hostedOrigins_data()
    {
        QTest::addColumn<QString>("named"); // empty: not set
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("web");
        const QString buildNode = hostedAPIOrigin() + "/vantorix/lists";
        const QString buildWeb = APIService::kHostedWebOrigin + "/api/vantorix/lists";
        QTest::newRow("not named") << "" << buildNode << buildWeb;
        QTest::newRow("this build's origin") << hostedAPIOrigin() << buildNode << buildWeb;
        QTest::newRow("another service") << "https://staging.example.com/"
                                         << "https://staging.example.com/vantorix/lists"
                                         << "https://staging.example.com/api/vantorix/lists";
        QTest::newRow("the stand-in on this computer") << "http://127.0.0.1:5000"
                                                       << "http://127.0.0.1:5000/vantorix/lists"
                                                       << "http://127.0.0.1:5000/api/vantorix/lists";
        QTest::newRow("refused: http elsewhere") << "http://staging.example.com" << buildNode << buildWeb;
    }
    void hostedOrigins()
    {
        QFETCH(QString, named);
        QFETCH(QString, node);
        QFETCH(QString, web);
        connect();
        if (!named.isEmpty())
            m_rig->settings().setString(foundationsettings::kHostedAPIOrigin.name, named);
        APIService api(m_rig->services());
        QCOMPARE(api.authorizedRequest("lists", "GET").url().toString(), node);
        QCOMPARE(api.webProxyRequest("lists", "GET").url().toString(), web);
    }

    void invalidAddressRefused()
    {
        connect();
        APIService api(m_rig->services(), APIService::Origins{"https://api.test", "https://web.test"});
        try {
            api.authorizedRequest("/lists/with space", "GET");
            QFAIL("built");
        } catch (const APIError &e) {
            QCOMPARE(e.kind(), APIError::Kind::invalidURL);
        }
    }

    void identifiersStayOneSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("encoded"); // empty: refused
        QTest::newRow("plain") << "abc-123_x.y~z"
                               << "abc-123_x.y~z";
        QTest::newRow("slash") << "../../user/me"
                               << "..%2F..%2Fuser%2Fme";
        QTest::newRow("query and fragment") << "a?b#c"
                                            << "a%3Fb%23c";
        QTest::newRow("percent, ampersand, equals, plus") << "%2F&x=1+2"
                                                          << "%252F%26x%3D1%2B2";
        QTest::newRow("blank and unicode") << "é d"
                                           << "%C3%A9%20d";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("dot") << "."
                             << "";
        QTest::newRow("dot dot") << ".."
                                 << "";
    }
    void identifiersStayOneSegment()
    {
        QFETCH(QString, id);
        QFETCH(QString, encoded);
        try {
            QCOMPARE(APIService::pathSegment(id), encoded);
            QVERIFY(!encoded.isEmpty());
        } catch (const APIError &e) {
            QVERIFY(encoded.isEmpty());
            QCOMPARE(e.kind(), APIError::Kind::invalidURL);
        }
    }

    void errorTexts_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("text");
        QTest::newRow("http") << 0 << "HTTP error: 404";
        QTest::newRow("network") << 1 << "Network error: boom";
        QTest::newRow("url") << 2 << "Invalid URL";
        QTest::newRow("response") << 3 << "Invalid response";
        QTest::newRow("decoding") << 4 << "Failed to decode response";
        QTest::newRow("auth") << 5 << "Authentication required. Please sign in to continue.";
    }
    void errorTexts()
    {
        QFETCH(int, which);
        QFETCH(QString, text);
        const APIError errors[] = {APIError::httpError(404),  APIError::networkError("boom", "SSE", -1),
                                   APIError::invalidURL(),    APIError::invalidResponse(),
                                   APIError::decodingError(), APIError::authenticationRequired()};
        QCOMPARE(errors[which].description(), text);
        QCOMPARE(QString::fromUtf8(errors[which].what()), text);
    }

private:
    void connect() { m_rig->connect("tok-1", "ann@example.com"); }
    std::unique_ptr<Rig> m_rig;
};

VANTORIX_TEST(RequestsTest)
#include "tst_Requests.moc"

// The take upload on the wire: what it sends, how its deadline and a cancel
// end it, the failures of the connection, a redirect left alone, and the one
// repeat after a refusal that raced a token renewal (also against the
// stand-in service, with a real renewal in flight).
#include "ApiFixture.h"

#include "api/TakeUpload.h"
#include "api/UploadConnections.h"

#include "platform/Clock.h"
#include "support/TestRunner.h"

#include <QPointer>
#include <QSignalSpy>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTcpSocket>

#include <QCoroTask>

using apitest::Fixture;

namespace {

// A loopback server that reads whole requests (head and Content-Length body)
// and answers each with the next scripted bytes; an empty script entry leaves
// the request unanswered, and one ending in "<close>" closes the connection
// after the bytes before it.
class ScriptedServer : public QObject {
public:
    // With a TLS configuration: a TLS server with its certificate and key;
    // a connection counts once its handshake is done.
    explicit ScriptedServer(const std::optional<QSslConfiguration> &tls = std::nullopt)
    {
        if (tls) {
            auto *server = new QSslServer(this);
            server->setSslConfiguration(*tls);
            m_server = server;
        } else {
            m_server = new QTcpServer(this);
        }
        m_server->listen(QHostAddress::LocalHost);
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection()) {
                ++connections;
                m_open = socket;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, this, [this] { ++closed; });
            }
        });
    }
    quint16 port() const { return m_server->serverPort(); }
    QUrl url(const QString &pathAndQuery) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery));
    }
    // Closes every connection the server has.
    void closeAll()
    {
        for (QTcpSocket *socket : m_server->findChildren<QTcpSocket *>())
            socket->disconnectFromHost();
    }
    // Writes more bytes to the connection that came last.
    void send(const QByteArray &bytes)
    {
        if (m_open)
            m_open->write(bytes);
    }

    QList<QByteArray> answers;
    QList<QByteArray> requests;
    int connections = 0;
    int closed = 0;

private:
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end).toLower();
        const qsizetype at = head.indexOf("content-length:");
        const qsizetype length = at < 0 ? 0
                                        : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
        if (buffer.size() < end + 4 + length)
            return;
        requests << buffer.left(end + 4 + length);
        buffer.remove(0, end + 4 + length);
        const QByteArray answer = answers.isEmpty() ? QByteArray() : answers.takeFirst();
        if (answer.endsWith("<close>")) {
            socket->write(answer.chopped(7));
            socket->disconnectFromHost();
        } else if (!answer.isEmpty()) {
            socket->write(answer);
        }
    }

    QTcpServer *m_server = nullptr;
    QPointer<QTcpSocket> m_open;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// A self-signed certificate for "localhost" and its key, made with openssl;
// none when openssl is missing or fails.
struct LocalhostCertificate {
    QSslCertificate certificate;
    QSslKey key;

    static std::optional<LocalhostCertificate> make(const QString &folder)
    {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty())
            return std::nullopt;
        QProcess process;
        process.setWorkingDirectory(folder);
        process.start(openssl,
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                       "key.pem", "-out", "cert.pem", "-days", "2", "-subj", "/CN=localhost", "-addext",
                       "subjectAltName=DNS:localhost"});
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return std::nullopt;
        QFile cert(folder + "/cert.pem");
        QFile key(folder + "/key.pem");
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
            return std::nullopt;
        LocalhostCertificate made{QSslCertificate(cert.readAll(), QSsl::Pem), QSslKey(key.readAll(), QSsl::Ec)};
        if (made.certificate.isNull() || made.key.isNull())
            return std::nullopt;
        return made;
    }

    QSslConfiguration serverConfiguration() const
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate);
        configuration.setPrivateKey(key);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // the client shows no certificate
        return configuration;
    }
};

QByteArray answerOf(int status, const QByteArray &body = "{}")
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\n\r\n" + body;
}

QNetworkRequest requestTo(const QUrl &url, int timeoutMs = 5000)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setRawHeader("Authorization", "Bearer old-token");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    return request;
}

// The one answer of an upload, waited for.
struct Finished {
    std::optional<TakeUpload::Answer> answer;
    int count = 0;
    void watch(TakeUpload *upload)
    {
        QObject::connect(upload, &TakeUpload::finished, [this](const TakeUpload::Answer &a) {
            answer = a;
            ++count;
        });
    }
};

} // namespace

class TakeUploadTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Head and body as one request: the address's path and query, its own
    // Host and Content-Length, the caller's fields, and the body unchanged.
    void sendsOneWholeRequest()
    {
        ScriptedServer server;
        server.answers << answerOf(200, R"({"text":"ok"})");
        ManualClock clock;
        const QByteArray body = QByteArray(70000, 'a') + "end";
        Finished done;
        done.watch(TakeUpload::post(requestTo(server.url("/vantorix/transcribe?x=1%202")), body, clock));
        QVERIFY(!done.count); // never from inside post()
        QTRY_COMPARE(done.count, 1);
        QCOMPARE(done.answer->failure, TakeUpload::Failure::None);
        QCOMPARE(done.answer->status, 200);
        QCOMPARE(done.answer->body, QByteArray(R"({"text":"ok"})"));
        QCOMPARE(server.requests.size(), 1);
        const QByteArray request = server.requests.first();
        const QByteArray head = request.left(request.indexOf("\r\n\r\n") + 4);
        QVERIFY2(head.startsWith("POST /vantorix/transcribe?x=1%202 HTTP/1.1\r\nHost: 127.0.0.1:"
                                 + QByteArray::number(server.port()) + "\r\n"),
                 head.constData());
        QVERIFY(head.contains("\r\nAuthorization: Bearer old-token\r\n"));
        QVERIFY(head.contains("\r\nContent-Type: application/octet-stream\r\n"));
        QVERIFY(head.contains("\r\nContent-Length: 70003\r\n"));
        QCOMPARE(request.mid(head.size()), body);
        QTRY_COMPARE(server.closed, 1); // the connection is not kept
        QCOMPARE(clock.pendingTimers(), 0);
    }

    // What ends an upload without an answer, and how it is told.
    void failures_data()
    {
        QTest::addColumn<QString>("target"); // "" : the scripted server
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("failure");
        QTest::newRow("closed without a word")
            << "" << QByteArray("<close>") << int(TakeUpload::Failure::ConnectionLost);
        QTest::newRow("cut short") << "" << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc<close>")
                                   << int(TakeUpload::Failure::ConnectionLost);
        QTest::newRow("not an HTTP answer") << "" << QByteArray("hello\r\n\r\n") << int(TakeUpload::Failure::BadAnswer);
        QTest::newRow("refused") << "http://127.0.0.1:1/x" << QByteArray() << int(TakeUpload::Failure::Refused);
        QTest::newRow("not http") << "ftp://127.0.0.1/x" << QByteArray() << int(TakeUpload::Failure::BadRequest);
    }
    void failures()
    {
        QFETCH(QString, target);
        QFETCH(QByteArray, answer);
        QFETCH(int, failure);
        ScriptedServer server;
        server.answers << answer;
        ManualClock clock;
        Finished done;
        const QUrl url = target.isEmpty() ? server.url("/x") : QUrl(target);
        done.watch(TakeUpload::post(requestTo(url), "body", clock));
        QTRY_COMPARE(done.count, 1);
        QCOMPARE(int(done.answer->failure), failure);
        QVERIFY(!done.answer->errorText.isEmpty());
        QCOMPARE(clock.pendingTimers(), 0);
    }

    // Over https the peer is verified against the request's authorities (the
    // system's unless the caller names others) and the address's host name,
    // also when the request's configuration says not to: a take goes only to a
    // server that proves who it is. Otherwise the upload fails as insecure
    // before a byte of the request leaves, and the pipeline keeps the take (a
    // "network" failure).
    void httpsVerifiesThePeer_data()
    {
        QTest::addColumn<bool>("trusted"); // the certificate is the request's authority
        QTest::addColumn<bool>("verifyNone"); // the request's configuration asks for no verification
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("failure");
        QTest::newRow("trusted") << true << false << "localhost" << int(TakeUpload::Failure::None);
        QTest::newRow("untrusted certificate") << false << false << "localhost" << int(TakeUpload::Failure::Secure);
        QTest::newRow("another host's certificate") << true << false << "127.0.0.1" << int(TakeUpload::Failure::Secure);
        QTest::newRow("verification asked off") << false << true << "localhost" << int(TakeUpload::Failure::Secure);
    }
    void httpsVerifiesThePeer()
    {
        QFETCH(bool, trusted);
        QFETCH(bool, verifyNone);
        QFETCH(QString, host);
        QFETCH(int, failure);
        if (!QSslSocket::supportsSsl())
            QSKIP("this Qt has no TLS backend");
        QTemporaryDir folder;
        const std::optional<LocalhostCertificate> made = LocalhostCertificate::make(folder.path());
        if (!made)
            QSKIP("openssl is not installed");
        ScriptedServer server(made->serverConfiguration());
        server.answers << answerOf(200, R"({"text":"over tls"})");
        QNetworkRequest request = requestTo(
            QUrl(QStringLiteral("https://%1:%2/vantorix/transcribe").arg(host).arg(server.port())));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        if (trusted)
            tls.setCaCertificates({made->certificate});
        if (verifyNone)
            tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        request.setSslConfiguration(tls);
        ManualClock clock;
        Finished done;
        done.watch(TakeUpload::post(request, "take bytes", clock));
        QTRY_COMPARE(done.count, 1);
        QCOMPARE(int(done.answer->failure), failure);
        if (failure == int(TakeUpload::Failure::None)) {
            QCOMPARE(done.answer->status, 200);
            QCOMPARE(done.answer->body, QByteArray(R"({"text":"over tls"})"));
            QCOMPARE(server.requests.size(), 1);
            QVERIFY(server.requests.first().endsWith("\r\n\r\ntake bytes"));
        } else {
            QVERIFY2(done.answer->errorText.contains("certificate", Qt::CaseInsensitive)
                         || done.answer->errorText.contains("host name", Qt::CaseInsensitive),
                     qPrintable(done.answer->errorText));
            QVERIFY(server.requests.isEmpty());
        }
        QCOMPARE(clock.pendingTimers(), 0);
    }

    // An upload takes the connection opened for it ahead (in clear or with its
    // TLS handshake done) instead of making its own; when that connection ends
    // before any answer, the upload goes once more on a connection of its own.
    void goesOnTheConnectionOpenedAhead_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("closedBeforeAnswer");
        QTest::newRow("in clear") << false << false;
        QTest::newRow("over TLS") << true << false;
        QTest::newRow("closed before an answer") << false << true;
    }
    void goesOnTheConnectionOpenedAhead()
    {
        QFETCH(bool, tls);
        QFETCH(bool, closedBeforeAnswer);
        QTemporaryDir folder;
        std::optional<LocalhostCertificate> made;
        if (tls) {
            if (!QSslSocket::supportsSsl())
                QSKIP("this Qt has no TLS backend");
            made = LocalhostCertificate::make(folder.path());
            if (!made)
                QSKIP("openssl is not installed");
        }
        ScriptedServer server(made ? std::optional(made->serverConfiguration()) : std::nullopt);
        if (closedBeforeAnswer)
            server.answers << QByteArray("<close>");
        server.answers << answerOf(200, R"({"text":"ok"})");
        QNetworkRequest request = requestTo(QUrl(
            QStringLiteral("%1://localhost:%2/vantorix/transcribe").arg(tls ? "https" : "http").arg(server.port())));
        if (made) {
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.setCaCertificates({made->certificate});
            request.setSslConfiguration(configuration);
        }

        UploadConnections connections;
        connections.open(request);
        QTRY_VERIFY(connections.isReady());
        QTRY_COMPARE(server.connections, 1);
        connections.open(request); // the same origin: the same connection
        QVERIFY(connections.isReady());

        ManualClock clock;
        Finished done;
        done.watch(TakeUpload::post(request, "take bytes", clock, {}, nullptr, &connections));
        QTRY_COMPARE(done.count, 1);
        QCOMPARE(done.answer->failure, TakeUpload::Failure::None);
        QCOMPARE(done.answer->status, 200);
        QVERIFY(!connections.hasConnection()); // taken once
        QCOMPARE(server.connections, closedBeforeAnswer ? 2 : 1);
        QCOMPARE(server.requests.size(), closedBeforeAnswer ? 2 : 1);
        for (const QByteArray &sent : server.requests)
            QVERIFY(sent.endsWith("\r\n\r\ntake bytes"));
        QCOMPARE(clock.pendingTimers(), 0);
    }

    // A connection opened ahead that the peer closes is dropped; the upload
    // then makes its own.
    void dropsAnOpenedConnectionThePeerClosed()
    {
        ScriptedServer server;
        server.answers << answerOf(200, R"({"text":"ok"})");
        const QNetworkRequest request = requestTo(server.url("/vantorix/transcribe"));
        UploadConnections connections;
        connections.open(request);
        QTRY_COMPARE(server.connections, 1);
        server.closeAll();
        QTRY_VERIFY(!connections.hasConnection());

        ManualClock clock;
        Finished done;
        done.watch(TakeUpload::post(request, "take bytes", clock, {}, nullptr, &connections));
        QTRY_COMPARE(done.count, 1);
        QCOMPARE(done.answer->status, 200);
        QCOMPARE(server.connections, 2);
    }

    // A header field that would break the request is never sent.
    void refusesABrokenField()
    {
        ScriptedServer server;
        ManualClock clock;
        QNetworkRequest request = requestTo(server.url("/x"));
        request.setRawHeader("X-Note", "a\r\nX-Injected: 1");
        Finished done;
        done.watch(TakeUpload::post(request, "body", clock));
        QTRY_COMPARE(done.count, 1);
        QCOMPARE(done.answer->failure, TakeUpload::Failure::BadRequest);
        QVERIFY(server.requests.isEmpty());
    }

    // A redirect is the answer: nothing goes to the address it names.
    void redirectIsNotFollowed()
    {
        ScriptedServer server;
        server.answers << "HTTP/1.1 307 Temporary Redirect\r\nLocation: " + server.url("/other").toEncoded()
                + "\r\nContent-Length: 0\r\n\r\n";
        ManualClock clock;
        Finished done;
        done.watch(TakeUpload::post(requestTo(server.url("/x")), "body", clock));
        QTRY_COMPARE(done.count, 1);
        QCOMPARE(done.answer->status, 307);
        QVERIFY(done.answer->header("location").endsWith("/other"));
        QTest::qWait(50);
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.connections, 1);
    }

    // The deadline counts from the request going out; answer bytes that come
    // meanwhile do not move it. It ends the upload as timed out, once.
    void deadlineBoundsTheWholeAnswer()
    {
        ScriptedServer server;
        server.answers << QByteArray(); // never answered by the script
        ManualClock clock;
        Finished done;
        done.watch(TakeUpload::post(requestTo(server.url("/x"), 1000), "body", clock));
        QTRY_COMPARE(server.requests.size(), 1);
        clock.advance(600);
        server.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nsome of it");
        QTest::qWait(50); // the partial answer is read meanwhile
        QCOMPARE(done.count, 0);
        clock.advance(399);
        QCOMPARE(done.count, 0);
        clock.advance(1);
        QCOMPARE(done.count, 1);
        QCOMPARE(done.answer->failure, TakeUpload::Failure::Timeout);
        QCOMPARE(done.answer->errorText, TakeUpload::timeoutDescription());
        QTRY_COMPARE(server.closed, 1);
        clock.advance(5000);
        QCOMPARE(done.count, 1);
    }

    // Our own cancel: at once, as cancelled (never as timed out), the
    // connection closed, and the deadline gone.
    void cancelEndsAtOnce()
    {
        ScriptedServer server;
        server.answers << QByteArray();
        ManualClock clock;
        Finished done;
        TakeUpload *upload = TakeUpload::post(requestTo(server.url("/x"), 1000), "body", clock);
        QPointer<TakeUpload> alive(upload);
        done.watch(upload);
        QTRY_COMPARE(server.requests.size(), 1);
        upload->cancel();
        QCOMPARE(done.count, 1);
        QCOMPARE(done.answer->failure, TakeUpload::Failure::Cancelled);
        QTRY_COMPARE(server.closed, 1);
        QTRY_VERIFY(!alive); // it deletes itself
        clock.advance(5000);
        QCOMPARE(done.count, 1);
        QCOMPARE(clock.pendingTimers(), 0);
    }

    // A 401 or 403 goes once more when the token was renewed meanwhile; never
    // twice, and not at all when the token is still the same.
    void refusalAfterARenewal_data()
    {
        QTest::addColumn<QByteArrayList>("answers");
        QTest::addColumn<bool>("renewed");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("status");
        QTest::newRow("renewed: repeated") << QByteArrayList{answerOf(401), answerOf(200)} << true << 2 << 200;
        QTest::newRow("403 renewed: repeated") << QByteArrayList{answerOf(403), answerOf(200)} << true << 2 << 200;
        QTest::newRow("renewed, refused again") << QByteArrayList{answerOf(401), answerOf(401)} << true << 2 << 401;
        QTest::newRow("same token: the refusal stands") << QByteArrayList{answerOf(401)} << false << 1 << 401;
        QTest::newRow("other statuses go as they are") << QByteArrayList{answerOf(500)} << true << 1 << 500;
    }
    void refusalAfterARenewal()
    {
        QFETCH(QByteArrayList, answers);
        QFETCH(bool, renewed);
        QFETCH(int, requests);
        QFETCH(int, status);
        ScriptedServer server;
        server.answers = answers;
        ManualClock clock;
        QStringList asked;
        auto renewedToken = [&asked, renewed](QString used) -> QCoro::Task<std::optional<QString>> {
            asked << used;
            co_return renewed ? std::optional<QString>(QStringLiteral("new-token")) : std::nullopt;
        };
        Finished done;
        done.watch(TakeUpload::post(requestTo(server.url("/x")), "body", clock, renewedToken));
        QTRY_COMPARE(done.count, 1);
        QCOMPARE(done.answer->status, status);
        QCOMPARE(server.requests.size(), requests);
        QCOMPARE(asked, status == 500 ? QStringList() : QStringList{"old-token"});
        if (requests == 2) {
            QVERIFY(server.requests.last().contains("\r\nAuthorization: Bearer new-token\r\n"));
            QVERIFY(server.requests.last().endsWith("\r\n\r\nbody"));
        }
    }

    // Against the stand-in: the start-up's device refresh has renewed the
    // token at the service while its answer is still on the way; a take sent
    // with the old token meanwhile is refused, then goes once more with the
    // new one and is transcribed.
    void takeRacingARealRenewal()
    {
        Fixture f;
        QVERIFY(f.started);
        const devservice::Session session = f.signIn();
        devservice::FailureRule slow;
        slow.method = "POST";
        slow.path = "/vantorix/connect-device";
        slow.action = devservice::FailureAction::Delay;
        slow.delayMs = 300;
        f.state().addFailure(slow);
        f.state().scriptTranscription("after the renewal");
        bool refreshed = false;
        auto refresh = [&]() -> QCoro::Task<void> {
            co_await f.api->reconnectDevice();
            refreshed = true;
        };
        auto running = refresh();
        QTRY_COMPARE(f.state().renewalCount(), 1); // the old token is gone at the service

        const QByteArray boundary = "b0undary";
        QByteArray body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"device_id\"\r\n\r\ndev\r\n"
            + "--" + boundary
            + "\r\nContent-Disposition: form-data; name=\"audio_file\"; filename=\"audio.wav\"\r\n"
              "Content-Type: audio/wav\r\n\r\nRIFF....WAVE\r\n--"
            + boundary + "--\r\n";
        QNetworkRequest request(f.service->apiBaseUrl().resolved(QUrl(QStringLiteral("/vantorix/transcribe"))));
        request.setTransferTimeout(5000);
        request.setRawHeader("Authorization", "Bearer " + session.token.toUtf8());
        request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
        QtScheduler scheduler;
        APIService *api = f.api.get();
        Finished done;
        done.watch(
            TakeUpload::post(request, body, scheduler, [api](QString used) { return api->tokenRenewedSince(used); }));
        QTRY_COMPARE_WITH_TIMEOUT(done.count, 1, 5000);
        QVERIFY(refreshed);
        QCOMPARE(done.answer->status, 200);
        QCOMPARE(QJsonDocument::fromJson(done.answer->body).object().value("text").toString(),
                 QStringLiteral("after the renewal"));
        const auto seen = f.state().requestsTo("POST", "/vantorix/transcribe");
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.first().status, 401);
        const auto stored = f.credentials.loadAccessToken();
        QVERIFY(stored && *stored != session.token);
        QCOMPARE(seen.last().header("Authorization"), "Bearer " + stored->toUtf8());
        QCOMPARE(f.state().renewalCount(), 1);
    }
};

VANTORIX_TEST(TakeUploadTest)
#include "tst_TakeUpload.moc"

// The cloud voice: the key in the secret store, the region, the key check
// against the token endpoint, the socket protocol's messages and frames, the
// word marks, and whole syntheses against a socket peer in the test.

#include "Lectorine/engine/AzureFailure.h"
#include "Lectorine/engine/AzureProtocol.h"
#include "Lectorine/engine/AzureSpeech.h"
#include "Lectorine/engine/AzureSocketSession.h"
#include "Lectorine/engine/AzureSynthesizer.h"
#include "Lectorine/engine/ReaderSettings.h"
#include "api/NetworkAccess.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/CachingSecretStore.h"
#include "platform/memory/MemorySecretStore.h"

#include "support/TestRunner.h"

#include <QCoroTask>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QThread>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>

namespace {

AzureSynthesizer::KeyReader fixedKey(std::optional<QString> key)
{
    return [key]() -> QCoro::Task<std::optional<QString>> { co_return key; };
}

// A keyring that notes the thread of each read that reaches it.
class NotingKeyring : public MemorySecretStore {
public:
    ReadResult read(const QString &service, const QString &account) override
    {
        {
            QMutexLocker lock(&m_noting);
            m_readers << QThread::currentThread();
        }
        return MemorySecretStore::read(service, account);
    }
    QList<QThread *> readers() const
    {
        QMutexLocker lock(&m_noting);
        return m_readers;
    }

private:
    mutable QMutex m_noting;
    QList<QThread *> m_readers;
};

// Runs a task to its end on the event loop; the failure's text or empty.
template<typename T>
QString failureOf(QCoro::Task<T> task, std::optional<T> *result = nullptr)
{
    QString failure;
    bool done = false;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
            } else {
                T value = co_await task;
                if (result)
                    *result = std::move(value);
            }
        } catch (const AzureFailure &f) {
            failure = f.message();
        } catch (const SynthesisCancelled &) {
            failure = QStringLiteral("cancelled");
        }
        done = true;
    };
    QCoro::Task<void> runner = run();
    if (!QTest::qWaitFor([&] { return done; }, 20000))
        return QStringLiteral("did not end");
    return failure;
}

QJsonObject boundary(const QString &text, double offset)
{
    return QJsonObject{{QStringLiteral("Type"), QStringLiteral("WordBoundary")},
                       {QStringLiteral("Data"),
                        QJsonObject{{QStringLiteral("Offset"), offset},
                                    {QStringLiteral("text"), QJsonObject{{QStringLiteral("Text"), text}}}}}};
}

QByteArray audioFrame(const QByteArray &path, const QByteArray &payload)
{
    const QByteArray head = "X-RequestId:1\r\nPath:" + path;
    QByteArray frame;
    frame.append(char(head.size() >> 8));
    frame.append(char(head.size() & 0xff));
    return frame + head + payload;
}

// A socket peer that answers each synthesis as the test scripts it.
struct SocketPeer {
    enum class Script {
        Speak,
        MetadataOnly,
        CloseInvalidSsml,
        Drop,
        EndlessAudio,
        EndlessMarks,
        HugeMessage,
        StallAfterAudio
    };
    QWebSocketServer server{QStringLiteral("peer"), QWebSocketServer::NonSecureMode};
    Script script = Script::Speak;
    QStringList received;
    QList<QByteArray> connectionIds;
    QList<QByteArray> keys;

    SocketPeer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QWebSocketServer::newConnection, &server, [this] {
            QWebSocket *s = server.nextPendingConnection();
            connectionIds.append(s->request().rawHeader("X-ConnectionId"));
            keys.append(s->request().rawHeader("Ocp-Apim-Subscription-Key"));
            QObject::connect(s, &QWebSocket::textMessageReceived, s, [this, s](const QString &m) {
                received.append(m);
                if (!m.contains(QLatin1String("Path:ssml")))
                    return;
                answer(s);
            });
        });
    }
    void answer(QWebSocket *s)
    {
        switch (script) {
        case Script::CloseInvalidSsml:
            s->close(QWebSocketProtocol::CloseCode(1007), QStringLiteral("Invalid SSML"));
            return;
        case Script::Drop:
            s->abort();
            return;
        // A hostile server: more audio than a passage can have, word
        // boundaries without end, one message of 4 MB; never a turn's end.
        case Script::EndlessAudio:
            for (int i = 0; i < 40 && s->isValid(); ++i)
                s->sendBinaryMessage(audioFrame("audio", QByteArray(256 * 1024, 'a')));
            return;
        case Script::EndlessMarks: {
            QJsonArray items;
            for (int i = 0; i < 1000; ++i)
                items << boundary(QStringLiteral("Hello"), 500000 + i);
            const QString message = QStringLiteral("X-RequestId:1\r\nPath:audio.metadata\r\n\r\n")
                + QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("Metadata"), items}})
                                        .toJson(QJsonDocument::Compact));
            for (int i = 0; i < 12 && s->isValid(); ++i)
                s->sendTextMessage(message);
            return;
        }
        case Script::HugeMessage:
            s->sendBinaryMessage(audioFrame("audio", QByteArray(4 * 1024 * 1024, 'a')));
            s->sendTextMessage(QStringLiteral("Path: TURN.END"));
            return;
        case Script::StallAfterAudio:
            s->sendBinaryMessage(audioFrame("audio", "ID3"));
            return; // and then nothing
        case Script::Speak:
            s->sendBinaryMessage(audioFrame("audio", "ID3"));
            s->sendBinaryMessage(QByteArray(1, 'x')); // too short: ignored
            s->sendBinaryMessage(audioFrame("Audio", "mp3"));
            s->sendBinaryMessage(audioFrame("other", "no"));
            [[fallthrough]];
        case Script::MetadataOnly: {
            const QJsonObject meta{
                {QStringLiteral("Metadata"),
                 QJsonArray{boundary(QStringLiteral("Hello"), 500000), boundary(QStringLiteral("world"), 12500000)}}};
            s->sendTextMessage(QStringLiteral("X-RequestId:1\r\nPath:audio.metadata\r\n\r\n")
                               + QString::fromUtf8(QJsonDocument(meta).toJson(QJsonDocument::Compact)));
            s->sendTextMessage(QStringLiteral("Path: TURN.END"));
            return;
        }
        }
    }
    QString origin() const { return QStringLiteral("http://127.0.0.1:") + QString::number(server.serverPort()); }
};

} // namespace

class AzureSpeechTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void savingTheKey_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // after a first save of "old"
        QTest::addColumn<QString>("failure");
        QTest::newRow("trailing line break") << QStringLiteral(" k\n") << QStringLiteral("k") << QString();
        QTest::newRow("inner line break")
            << QStringLiteral("a\nb") << QStringLiteral("old") << QStringLiteral("Enter a valid Azure Speech key.");
        QTest::newRow("inner carriage return")
            << QStringLiteral("a\rb") << QStringLiteral("old") << QStringLiteral("Enter a valid Azure Speech key.");
        QTest::newRow("blanks") << QStringLiteral("   ") << QStringLiteral("old")
                                << QStringLiteral("Enter a valid Azure Speech key.");
    }
    void savingTheKey()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, failure);
        MemorySecretStore secrets;
        AzureKeyStore keys(secrets);
        keys.saveKey(QStringLiteral("old"));
        QString thrown;
        try {
            keys.saveKey(typed);
        } catch (const AzureFailure &f) {
            thrown = f.message();
        }
        QCOMPARE(thrown, failure);
        QCOMPARE(keys.savedKey(), std::optional<QString>(stored));
        QCOMPARE(secrets.itemCount(), 1);
    }

    void removingTheKey()
    {
        MemorySecretStore secrets;
        AzureKeyStore keys(secrets);
        keys.removeKey(); // nothing stored: done
        keys.saveKey(QStringLiteral("k"));
        QVERIFY(keys.hasKey());
        keys.removeKey();
        QVERIFY(!keys.savedKey());
        secrets.setFailing(true);
        QVERIFY_THROWS_EXCEPTION(AzureFailure, keys.removeKey());
    }

    // The key for the GUI thread: the keyring is read once, on a worker
    // thread; then the program's secret store has the answer at hand and it
    // comes at once, also after the key was changed or removed. A read that
    // failed is not kept: the next one goes to the keyring again.
    void theGuiThreadWaitsForTheKeyringOnce()
    {
        NotingKeyring keyring;
        CachingSecretStore secrets(keyring);
        AzureKeyStore(keyring).saveKey(QStringLiteral("first"));
        AzureKeyStore keys(secrets);
        const auto readKey = [&keys](bool *atOnce) {
            QCoro::Task<std::optional<QString>> reading = keys.readKey();
            *atOnce = reading.isReady();
            return QCoro::waitFor(std::move(reading));
        };
        bool atOnce = true;
        QCOMPARE(readKey(&atOnce), std::optional<QString>(QStringLiteral("first")));
        QVERIFY(!atOnce);
        QCOMPARE(keyring.readers().size(), 1);
        QVERIFY(keyring.readers().first() != QThread::currentThread());

        QCOMPARE(readKey(&atOnce), std::optional<QString>(QStringLiteral("first")));
        QVERIFY(atOnce);
        keys.saveKey(QStringLiteral("second"));
        QCOMPARE(readKey(&atOnce), std::optional<QString>(QStringLiteral("second")));
        QVERIFY(atOnce);
        keys.removeKey();
        QCOMPARE(readKey(&atOnce), std::optional<QString>());
        QVERIFY(atOnce);
        QCOMPARE(keyring.readers().size(), 1);

        // The keyring unreachable at the first read: asked again at the next.
        NotingKeyring failing;
        CachingSecretStore failingSecrets(failing);
        AzureKeyStore(failing).saveKey(QStringLiteral("k"));
        failing.setFailing(true);
        AzureKeyStore later(failingSecrets);
        QCOMPARE(QCoro::waitFor(later.readKey()), std::optional<QString>());
        failing.setFailing(false);
        QCOMPARE(QCoro::waitFor(later.readKey()), std::optional<QString>(QStringLiteral("k")));
        QCOMPARE(failing.readers().size(), 2);
    }

    void regions_data()
    {
        QTest::addColumn<QString>("region");
        QTest::addColumn<bool>("valid");
        QTest::newRow("westeurope") << QStringLiteral("westeurope") << true;
        QTest::newRow("letters and a digit") << QStringLiteral("westus2") << true;
        QTest::newRow("hyphen") << QStringLiteral("west-europe") << false;
        QTest::newRow("capital") << QStringLiteral("WestEurope") << false;
        QTest::newRow("blank inside") << QStringLiteral("west europe") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void regions()
    {
        QFETCH(QString, region);
        QFETCH(bool, valid);
        QCOMPARE(azurespeech::isValidRegion(region), valid);
    }

    void checkingAKey_data()
    {
        QTest::addColumn<QString>("region");
        QTest::addColumn<int>("status"); // -1: nothing listening
        QTest::addColumn<QString>("failure");
        QTest::newRow("accepted") << QStringLiteral("westeurope") << 200 << QString();
        QTest::newRow("rejected") << QStringLiteral("westeurope") << 401
                                  << QStringLiteral("Azure rejected this key for the region westeurope.");
        QTest::newRow("forbidden") << QStringLiteral("westus2") << 403
                                   << QStringLiteral("Azure rejected this key for the region westus2.");
        QTest::newRow("too many") << QStringLiteral("westeurope") << 429
                                  << QStringLiteral("Azure Speech answered 429.");
        QTest::newRow("bad region, no request")
            << QStringLiteral("west-europe") << 200 << QStringLiteral("Enter an Azure region such as westeurope.");
        QTest::newRow("unreachable") << QStringLiteral("westeurope") << -1
                                     << QStringLiteral("Could not reach Azure Speech in westeurope. Check the region "
                                                       "and the connection.");
    }
    void checkingAKey()
    {
        QFETCH(QString, region);
        QFETCH(int, status);
        QFETCH(QString, failure);
        QHttpServer server;
        int requests = 0;
        QByteArray key;
        server.route(QStringLiteral("/<arg>/sts/v1.0/issueToken"), QHttpServerRequest::Method::Post,
                     [&](const QString &, const QHttpServerRequest &request) {
                         ++requests;
                         key = request.value("Ocp-Apim-Subscription-Key");
                         return QHttpServerResponse(QByteArray("token"), QHttpServerResponder::StatusCode(status));
                     });
        quint16 port = server.listen(QHostAddress::LocalHost, 0);
        if (status < 0) {
            QTcpServer free;
            QVERIFY(free.listen(QHostAddress::LocalHost, 0));
            port = free.serverPort();
        }
        std::unique_ptr<QNetworkAccessManager> network(newNetworkAccessManager());
        QtScheduler scheduler;
        const AzureEndpoints endpoints = AzureEndpoints::fromLocalOrigin(QStringLiteral("http://127.0.0.1:")
                                                                         + QString::number(port));
        QCOMPARE(failureOf(azurespeech::checkKey(*network, scheduler, endpoints, QStringLiteral("k"), region)),
                 failure);
        const bool requested = status > 0 && azurespeech::isValidRegion(region);
        QCOMPARE(requests, requested ? 1 : 0);
        if (requested)
            QCOMPARE(key, QByteArray("k"));
    }

    void onlyLoopbackOriginsAreTaken_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<bool>("taken");
        QTest::newRow("loopback") << QStringLiteral("http://127.0.0.1:9000") << true;
        QTest::newRow("localhost") << QStringLiteral("http://localhost:9000") << true;
        QTest::newRow("another host") << QStringLiteral("http://192.0.2.1:9000") << false;
        QTest::newRow("https") << QStringLiteral("https://127.0.0.1:9000") << false;
        QTest::newRow("with a path") << QStringLiteral("http://127.0.0.1:9000/x") << false;
    }
    void onlyLoopbackOriginsAreTaken()
    {
        QFETCH(QString, origin);
        QFETCH(bool, taken);
        const AzureEndpoints e = AzureEndpoints::fromLocalOrigin(origin);
        QCOMPARE(e.localOrigin.has_value(), taken);
        if (!taken)
            QCOMPARE(e.synthesisUrl(QStringLiteral("westeurope")).host(),
                     QStringLiteral("westeurope.tts.speech.microsoft.com"));
    }

    void ssmlEscapesTheText()
    {
        const QString s = azureprotocol::ssml(QStringLiteral("a & b < c &amp; \"d\" 'e'"),
                                              QStringLiteral("en-GB-RyanNeural"));
        QVERIFY(s.contains(QStringLiteral("xml:lang='en-GB'><voice name='en-GB-RyanNeural'>")));
        QVERIFY(s.contains(QStringLiteral("a &amp; b &lt; c &amp;amp; &quot;d&quot; &apos;e&apos;</voice></speak>")));
    }

    void frames_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("path"); // "-": ignored
        QTest::newRow("one byte") << QByteArray("x") << QStringLiteral("-");
        QTest::newRow("header longer than the frame") << QByteArray("\x00\x40Path:audio", 12) << QStringLiteral("-");
        QTest::newRow("audio in capitals") << audioFrame("AUDIO", "x") << QStringLiteral("audio");
        QTest::newRow("empty payload") << audioFrame("audio", "") << QStringLiteral("audio");
    }
    void frames()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, path);
        const std::optional<azureprotocol::Frame> f = azureprotocol::parseBinary(message);
        QCOMPARE(f ? f->path : QStringLiteral("-"), path);
    }

    void textMessages()
    {
        QCOMPARE(azureprotocol::parseText(QStringLiteral("Path : TURN.END ")).path, QStringLiteral("turn.end"));
        const azureprotocol::TextMessage m = azureprotocol::parseText(
            QStringLiteral("Path:a\r\nno colon\r\npath:audio.metadata\r\n\r\n{}"));
        QCOMPARE(m.path, QStringLiteral("audio.metadata"));
        QCOMPARE(m.body, QStringLiteral("{}"));
        QVERIFY(azureprotocol::metadataItems(QStringLiteral("{\"Metadata\":[1]}")).isEmpty());
    }

    void marks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QJsonArray>("items");
        QTest::addColumn<QList<AzureMark>>("marks");
        QTest::newRow("comma after the first word")
            << QStringLiteral("Hello, world")
            << QJsonArray{boundary(QStringLiteral("Hello"), 500000), boundary(QStringLiteral("world"), 12500000)}
            << QList<AzureMark>{{50, 0}, {1250, 1}};
        QTest::newRow("not found is skipped")
            << QStringLiteral("one two")
            << QJsonArray{boundary(QStringLiteral("zzz"), 0), boundary(QStringLiteral("one"), 10000),
                          boundary(QStringLiteral("two"), 20000)}
            << QList<AzureMark>{{1, 0}, {2, 1}};
        QTest::newRow("same word twice in order")
            << QStringLiteral("go, go")
            << QJsonArray{boundary(QStringLiteral("go"), 10000), boundary(QStringLiteral("go"), 30000)}
            << QList<AzureMark>{{1, 0}, {3, 1}};
        QTest::newRow("two boundaries in one word")
            << QStringLiteral("well-known")
            << QJsonArray{boundary(QStringLiteral("well"), 10000), boundary(QStringLiteral("known"), 30000)}
            << QList<AzureMark>{{1, 0}};
    }
    void marks()
    {
        QFETCH(QString, text);
        QFETCH(QJsonArray, items);
        QFETCH(QList<AzureMark>, marks);
        QCOMPARE(azureprotocol::marks(text, items), marks);
    }

    void failureSentences_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("status"); // 0: none
        QTest::addColumn<QString>("message");
        QTest::newRow("close reason") << QStringLiteral("Invalid SSML") << 401
                                      << QStringLiteral("Azure Speech stopped: Invalid SSML");
        QTest::newRow("401") << QString() << 401
                             << QStringLiteral("Azure rejected the saved key for the region westeurope.");
        QTest::newRow("429") << QString() << 429 << QStringLiteral("Azure Speech refused the connection (429).");
        QTest::newRow("no status") << QString() << 0 << QStringLiteral("Azure Speech could not connect: gone");
    }
    void failureSentences()
    {
        QFETCH(QString, reason);
        QFETCH(int, status);
        QFETCH(QString, message);
        QCOMPARE(azureprotocol::failureMessage(reason, status ? std::optional<int>(status) : std::nullopt,
                                               QStringLiteral("westeurope"), QStringLiteral("gone")),
                 message);
        QCOMPARE(azureprotocol::handshakeStatus(QStringLiteral("Unhandled http status code: 429 (Too Many)")),
                 std::optional<int>(429));
    }

    void synthesis_data()
    {
        QTest::addColumn<int>("script");
        QTest::addColumn<QString>("failure");
        QTest::newRow("speaks") << int(SocketPeer::Script::Speak) << QString();
        QTest::newRow("metadata only") << int(SocketPeer::Script::MetadataOnly)
                                       << QStringLiteral("Azure Speech returned no audio.");
        QTest::newRow("invalid SSML") << int(SocketPeer::Script::CloseInvalidSsml)
                                      << QStringLiteral("Azure Speech stopped: Invalid SSML");
        // Dropped after the upgrade: no handshake status to tell.
        QTest::newRow("dropped") << int(SocketPeer::Script::Drop) << QStringLiteral("Azure Speech could not connect: ");
        QTest::newRow("endless audio") << int(SocketPeer::Script::EndlessAudio) << AzureSocketSession::kTooMuchText;
        QTest::newRow("endless marks") << int(SocketPeer::Script::EndlessMarks) << AzureSocketSession::kTooMuchText;
        // The socket refuses the message and closes.
        QTest::newRow("one huge message")
            << int(SocketPeer::Script::HugeMessage) << QStringLiteral("Azure Speech stopped: ");
    }
    void synthesis()
    {
        QFETCH(int, script);
        QFETCH(QString, failure);
        SocketPeer peer;
        peer.script = SocketPeer::Script(script);
        UserDefaults defaults;
        QtScheduler scheduler;
        AzureSynthesizer synth(fixedKey(QStringLiteral("the-key")), defaults,
                               AzureEndpoints::fromLocalOrigin(peer.origin()), scheduler);
        std::optional<AzureAudio> audio;
        const QString got = failureOf(
            synth.synthesize(QStringLiteral("Hello, world"), QStringLiteral("en-US-AvaNeural")), &audio);
        if (failure.endsWith(QLatin1String(": ")))
            QVERIFY2(got.startsWith(failure), qPrintable(got));
        else
            QCOMPARE(got, failure);
        QCOMPARE(peer.keys, QList<QByteArray>{"the-key"});
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$"))
                    .match(QString::fromLatin1(peer.connectionIds.value(0)))
                    .hasMatch());
        if (failure.isEmpty()) {
            QCOMPARE(audio->data, QByteArray("ID3mp3"));
            QCOMPARE(audio->marks, (QList<AzureMark>{{50, 0}, {1250, 1}}));
            QCOMPARE(peer.received.size(), 3);
            QVERIFY(peer.received[0].startsWith(QLatin1String("Path:speech.config\r\n")));
            QVERIFY(peer.received[1].startsWith(QLatin1String("Path:synthesis.context\r\nX-RequestId:")));
            QVERIFY(peer.received[2].startsWith(QLatin1String("Path:ssml\r\nX-RequestId:")));
            const auto requestId = [](const QString &m) {
                return azureprotocol::parseHeaders(m.section(QStringLiteral("\r\n\r\n"), 0, 0))
                    .value(QStringLiteral("x-requestid"));
            };
            QCOMPARE(requestId(peer.received[1]), requestId(peer.received[2]));
            QVERIFY(peer.received[2].contains(QStringLiteral("<voice name='en-US-AvaNeural'>Hello, world</voice>")));
        }
    }

    void noKeyOpensNothing()
    {
        SocketPeer peer;
        UserDefaults defaults;
        QtScheduler scheduler;
        AzureSynthesizer synth(fixedKey(std::nullopt), defaults, AzureEndpoints::fromLocalOrigin(peer.origin()),
                               scheduler);
        QCOMPARE(failureOf(synth.synthesize(QStringLiteral("Hi"), QStringLiteral("en-US-AvaNeural"))),
                 QStringLiteral("Add an Azure Speech key in Settings to use Microsoft voices."));
        defaults.setString(readersettings::kAzureRegion.name, QStringLiteral("west europe"));
        AzureSynthesizer keyed(fixedKey(QStringLiteral("k")), defaults, AzureEndpoints::fromLocalOrigin(peer.origin()),
                               scheduler);
        QCOMPARE(failureOf(keyed.synthesize(QStringLiteral("Hi"), QStringLiteral("en-US-AvaNeural"))),
                 QStringLiteral("Enter an Azure region such as westeurope."));
        QVERIFY(peer.keys.isEmpty());
    }

    // A voice that stops sending fails 25 s after the last thing it sent,
    // before the 30 s watchdog; each message puts the deadline off.
    void aStalledVoiceFailsAfterItsIdleTime()
    {
        SocketPeer peer;
        peer.script = SocketPeer::Script::StallAfterAudio;
        UserDefaults defaults;
        ManualClock clock;
        AzureSynthesizer synth(fixedKey(QStringLiteral("k")), defaults, AzureEndpoints::fromLocalOrigin(peer.origin()),
                               clock);
        QString failure;
        bool done = false;
        auto run = [&]() -> QCoro::Task<void> {
            try {
                co_await synth.synthesize(QStringLiteral("Hi"), QStringLiteral("en-US-AvaNeural"));
            } catch (const AzureFailure &f) {
                failure = f.message();
            } catch (const std::exception &) {
                failure = QStringLiteral("other");
            }
            done = true;
        };
        QCoro::Task<void> runner = run();
        QTRY_COMPARE(peer.received.size(), 3);
        // The audio frame arrives; 24.9 s later the voice still waits.
        QTest::qWait(100);
        clock.advance(AzureSynthesizer::kIdleMs - 100);
        QCoreApplication::processEvents();
        QVERIFY(!done);
        clock.advance(200);
        QTRY_VERIFY(done);
        QVERIFY2(!failure.isEmpty() && failure != QLatin1String("other"), qPrintable(failure));
        QVERIFY(AzureSynthesizer::kIdleMs < AzureSynthesizer::kWatchdogMs);
    }

    void cancellingEndsWithTheCancellation()
    {
        SocketPeer peer;
        peer.script = SocketPeer::Script::Drop;
        peer.server.pauseAccepting(); // the socket never opens
        UserDefaults defaults;
        QtScheduler scheduler;
        AzureSynthesizer synth(fixedKey(QStringLiteral("k")), defaults, AzureEndpoints::fromLocalOrigin(peer.origin()),
                               scheduler);
        QString failure;
        bool done = false;
        auto run = [&]() -> QCoro::Task<void> {
            try {
                co_await synth.synthesize(QStringLiteral("Hi"), QStringLiteral("en-US-AvaNeural"));
            } catch (const SynthesisCancelled &) {
                failure = QStringLiteral("cancelled");
            } catch (const AzureFailure &f) {
                failure = f.message();
            }
            done = true;
        };
        QCoro::Task<void> runner = run();
        QTRY_COMPARE(synth.inFlight(), 1);
        synth.cancelAll();
        QTRY_VERIFY(done);
        QCOMPARE(failure, QStringLiteral("cancelled"));
    }
};
VANTORIX_TEST(AzureSpeechTest)
#include "tst_AzureSpeech.moc"

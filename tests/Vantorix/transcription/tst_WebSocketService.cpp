// The streaming socket against the stand-in: a take streamed whole and in order,
// late and missing acknowledgements, lost connections, back-off, keep-alive,
// the local-server give-up, and authentication errors.
#include "TranscriptionFixtures.h"
#include "support/TestRunner.h"

#include "foundation/SessionCredentialStore.h"
#include "foundation/VantorixSessionManager.h"
#include "transcription/WebSocketService.h"
#include "devservice/transcription/SpeechRecognizer.h"

#include "platform/NotificationCenter.h"
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTest>
#include <cmath>

using devservice::TranscriptionSocketServer;
using Outcome = WebSocketService::StopOutcome;

namespace {

// One 20 ms capture buffer at 48 kHz whose tone names digit d (500 + 200·d Hz).
std::vector<float> toneBuffer(int digit)
{
    std::vector<float> b(960);
    const double f = 500.0 + 200.0 * digit;
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = float(0.5 * std::sin(2.0 * M_PI * f * double(i) / 48000.0));
    return b;
}

QJsonObject startMessage()
{
    return QJsonObject{
        {"type", "start"},        {"device_id", "device-1"},      {"model", "microsoft/mai-transcribe-2"},
        {"language", "en"},       {"keep_filler_words", false},   {"prompt", ""},
        {"chat_mode", false},     {"chat_model", "gpt-5.6-luna"}, {"sample_rate", 16000},
        {"audio_format", "int16"}};
}

struct Heard {
    QStringList transcripts;
    QList<QVariantMap> payloads;
    QStringList errors;
    int recordingStarted = 0;
    int lostDuringRecording = 0;
    void attach(WebSocketService &ws)
    {
        QObject::connect(&ws, &WebSocketService::transcriptionReceived, &ws,
                         [this](const QString &t, const std::optional<QVariantMap> &p) {
                             transcripts << t;
                             payloads << p.value_or(QVariantMap());
                         });
        QObject::connect(&ws, &WebSocketService::errorReceived, &ws,
                         [this](const QString &t, const std::optional<QVariantMap> &) { errors << t; });
        QObject::connect(&ws, &WebSocketService::recordingStarted, &ws, [this] { ++recordingStarted; });
        QObject::connect(&ws, &WebSocketService::disconnectedDuringRecording, &ws, [this] { ++lostDuringRecording; });
    }
};

} // namespace

class TestWebSocketService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void streamedTakeArrivesWholeInOrder_data();
    void streamedTakeArrivesWholeInOrder();
    void incompleteTakeGoesOverHTTP_data();
    void incompleteTakeGoesOverHTTP();
    void localServerBackOffAndGiveUp();
    void keepAliveEndsSilentConnection_data();
    void keepAliveEndsSilentConnection();
    void authErrorRefreshesOnceThenReconnects();
    void refusedHandshakeRenewsTokenWithService();
    void refusedTokenAfterRefreshEndsSession();
    void missingTokenIsRetriedEveryThreeSeconds();
    void plainSocketOnlyToLoopback();
    void socketFollowsTheHostedOrigin_data();
    void socketFollowsTheHostedOrigin();
    void realSpeechIsRecognised();
};

void TestWebSocketService::streamedTakeArrivesWholeInOrder_data()
{
    QTest::addColumn<int>("ackDelayMs");
    QTest::newRow("prompt acknowledgement") << 0;
    QTest::newRow("late acknowledgement") << 400;
}

void TestWebSocketService::streamedTakeArrivesWholeInOrder()
{
    QFETCH(int, ackDelayMs);
    TestEnvironment env;
    StandIn standIn;
    QVERIFY(standIn.started);
    QVERIFY(env.credentials.saveAccessToken(standIn.signIn(env)));
    standIn.socket->transcriber = TranscriptionSocketServer::Transcriber::ToneDigits;
    standIn.socket->ackDelayMs = ackDelayMs;
    standIn.socket->partialText = QStringLiteral("so far");

    WebSocketService ws(env.socketServices());
    Heard heard;
    heard.attach(ws);
    QStringList partials;
    QObject::connect(&ws, &WebSocketService::partialReceived, &ws,
                     [&](const QString &t, const std::optional<QVariantMap> &) { partials << t; });
    ws.connect();
    QTRY_VERIFY(ws.isServerReady());

    ws.startRecording(startMessage());
    QString expected;
    for (int k = 0; k < 120; ++k) { // 2.4 s of audio, the digits cycling
        const auto b = toneBuffer(k % 7 == 3 ? 9 - (k % 10) : k % 10);
        expected += QChar('0' + (k % 7 == 3 ? 9 - (k % 10) : k % 10));
        ws.sendAudioBuffer(b.data(), int(b.size()), 48000.0);
    }
    QTRY_COMPARE(heard.recordingStarted, 1);
    QCOMPARE(ws.stopRecording(false, QStringLiteral("req-42"), 1700000000000, 2400, 8000),
             Outcome::AwaitingSocketAnswer);
    QTRY_COMPARE(heard.transcripts.size(), 1);

    QCOMPARE(heard.transcripts.first(), expected);
    QCOMPARE(partials, QStringList{"so far"});
    QCOMPARE(heard.payloads.first().value("request_id").toString(), QString("req-42"));
    const auto take = standIn.socket->takes().first();
    QCOMPARE(take.framesBeforeAck, 0);
    QCOMPARE(take.frames.size(), 120);
    QCOMPARE(take.frames.first().size(), 640); // 320 samples of 16-bit audio
    QCOMPARE(take.stop.value("request_id").toString(), QString("req-42"));
    QCOMPARE(take.stop.value("recorded_duration_ms").toInteger(), 2400);
}

void TestWebSocketService::incompleteTakeGoesOverHTTP_data()
{
    QTest::addColumn<int>("ackDelayMs");
    QTest::addColumn<int>("dropAfterFrames");
    QTest::addColumn<bool>("lost");
    QTest::newRow("never acknowledged") << -1 << -1 << false;
    QTest::newRow("connection dropped mid-take") << 0 << 5 << true;
}

void TestWebSocketService::incompleteTakeGoesOverHTTP()
{
    QFETCH(int, ackDelayMs);
    QFETCH(int, dropAfterFrames);
    QFETCH(bool, lost);
    TestEnvironment env;
    StandIn standIn;
    QVERIFY(env.credentials.saveAccessToken(standIn.signIn(env)));
    standIn.socket->ackDelayMs = ackDelayMs;
    standIn.socket->dropAfterFrames = dropAfterFrames;
    standIn.service->state().scriptTranscription(QString()); // what a stop would have produced

    WebSocketService ws(env.socketServices());
    Heard heard;
    heard.attach(ws);
    ws.connect();
    QTRY_VERIFY(ws.isServerReady());
    ws.startRecording(startMessage());
    if (ackDelayMs == 0)
        QTRY_COMPARE(heard.recordingStarted, 1);
    for (int k = 0; k < 20; ++k) {
        const auto b = toneBuffer(k % 10);
        ws.sendAudioBuffer(b.data(), int(b.size()), 48000.0);
        QTest::qWait(2);
    }
    if (lost)
        QTRY_COMPARE(heard.lostDuringRecording, 1);

    QCOMPARE(ws.stopRecording(false, QStringLiteral("req-7")), Outcome::HTTPFallbackRequired);
    QCOMPARE(ws.hadDisconnectDuringRecording(), lost);
    QCOMPARE(ws.audioBufferBytes(), 0);
    QTest::qWait(100);
    // No empty answer may reach the caller as the take's text.
    QVERIFY(heard.transcripts.isEmpty());
    if (!lost) {
        QTRY_COMPARE(standIn.socket->takes().first().cancel.value("reason").toString(),
                     QString("disconnect_http_fallback"));
        QVERIFY(standIn.socket->takes().first().stop.isEmpty());
        QCOMPARE(standIn.socket->takes().first().frames.size(), 0);
    }
}

void TestWebSocketService::localServerBackOffAndGiveUp()
{
    TestEnvironment env;
    StandIn standIn;
    standIn.signIn(env);
    QVERIFY(env.credentials.saveAccessToken(QStringLiteral("token")));
    // A local server address where nothing listens.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    env.settings().setString(QStringLiteral("localNodeURL"), QStringLiteral("http://127.0.0.1:%1").arg(port));

    WebSocketService ws(env.socketServices());
    Heard heard;
    heard.attach(ws);
    const QString giveUp = QStringLiteral("Local server not running. Start the server or switch to Cloud mode.");
    auto reconnectDelays = [&] {
        QList<qint64> out;
        for (qint64 d : env.clock.delays)
            if (d != WebSocketService::connectTimeoutMs)
                out << d;
        return out;
    };

    ws.connect();
    QTRY_COMPARE(reconnectDelays(), (QList<qint64>{1000}));
    env.clock.advance(1000);
    QTRY_COMPARE(reconnectDelays(), (QList<qint64>{1000, 2000}));
    env.clock.advance(2000);
    QTRY_COMPARE(reconnectDelays(), (QList<qint64>{1000, 2000, 4000}));
    env.clock.advance(4000);
    QTRY_COMPARE(heard.errors, QStringList{giveUp});
    QCOMPARE(reconnectDelays().size(), 3); // the fourth loss schedules nothing

    // A new attempt keeps doubling from where the delay stood, capped at 30 s.
    ws.connect();
    QTRY_COMPARE(reconnectDelays().size(), 4);
    env.clock.advance(8000);
    QTRY_COMPARE(reconnectDelays().size(), 5);
    env.clock.advance(16000);
    QTRY_COMPARE(reconnectDelays().size(), 6);
    QCOMPARE(reconnectDelays().mid(3), (QList<qint64>{8000, 16000, 30000}));
}

void TestWebSocketService::keepAliveEndsSilentConnection_data()
{
    QTest::addColumn<bool>("silent");
    QTest::newRow("pongs come back") << false;
    QTest::newRow("no pong") << true;
}

void TestWebSocketService::keepAliveEndsSilentConnection()
{
    QFETCH(bool, silent);
    TestEnvironment env;
    StandIn standIn;
    QVERIFY(env.credentials.saveAccessToken(standIn.signIn(env)));
    if (silent)
        env.settings().setString(QStringLiteral("localNodeURL"),
                                 QStringLiteral("http://127.0.0.1:%1").arg(standIn.socket->silentEndpointPort()));
    WebSocketService ws(env.socketServices());
    ws.connect();
    QTRY_VERIFY(ws.isConnected());

    env.clock.advance(15000); // first ping
    QTest::qWait(100);
    env.clock.advance(15000); // silent: one missed pong, not yet fatal
    QTest::qWait(100);
    QVERIFY(ws.isConnected());
    env.clock.advance(15000); // silent: the second missed pong ends it
    QTest::qWait(100);
    QCOMPARE(ws.isConnected(), !silent);
    if (silent) {
        QCOMPARE(standIn.socket->connectionCount(), 1);
        env.clock.advance(1000); // the back-off reconnect
        QTRY_COMPARE(standIn.socket->connectionCount(), 2);
    }
}

void TestWebSocketService::authErrorRefreshesOnceThenReconnects()
{
    TestEnvironment env;
    StandIn standIn;
    QVERIFY(env.credentials.saveAccessToken(standIn.signIn(env)));
    standIn.socket->authFailure = TranscriptionSocketServer::AuthFailure::ErrorOnStart;
    standIn.socket->authFailureTimes = 1;

    WebSocketService ws(env.socketServices());
    Heard heard;
    heard.attach(ws);
    int refreshes = 0;
    ws.setTokenRefresher([&refreshes]() -> QCoro::Task<bool> {
        ++refreshes;
        co_return true;
    });
    ws.connect();
    QTRY_VERIFY(ws.isServerReady());
    ws.startRecording(startMessage());
    QTRY_COMPARE(heard.errors, QStringList{"Token expired"});
    QTRY_COMPARE(standIn.socket->connectionCount(), 2);
    QTRY_VERIFY(ws.isServerReady());
    QCOMPARE(refreshes, 1);
    QVERIFY(env.credentials.loadAccessToken().has_value());
}

void TestWebSocketService::refusedHandshakeRenewsTokenWithService()
{
    TestEnvironment env;
    StandIn standIn;
    const QString token = standIn.signIn(env);
    QVERIFY(env.credentials.saveAccessToken(token));
    standIn.service->state().revokeToken(token); // refused on the socket, still renewable

    WebSocketService ws(env.socketServices()); // the default refresher: the API client's device renewal
    ws.connect();
    QTRY_VERIFY(ws.isServerReady());
    QCOMPARE(standIn.socket->rejectedCount(), 1);
    QCOMPARE(standIn.socket->connectionCount(), 2);
    QCOMPARE(standIn.service->state().renewalCount(), 1);
    QVERIFY(env.credentials.loadAccessToken().value() != token);
}

void TestWebSocketService::refusedTokenAfterRefreshEndsSession()
{
    TestEnvironment env;
    StandIn standIn;
    const QString token = standIn.signIn(env);
    QVERIFY(env.credentials.saveAccessToken(token));
    standIn.service->state().revokeToken(token); // every upgrade is closed with 1008

    WebSocketService ws(env.socketServices());
    int refreshes = 0;
    ws.setTokenRefresher([&refreshes]() -> QCoro::Task<bool> {
        ++refreshes; // the service "renews", but the token stays refused
        co_return true;
    });
    QStringList invalidations;
    QObject context;
    env.notifications.observe(VantorixSessionManager::kSessionInvalidatedNotification, &context,
                              [&](const SessionInvalidation &ended) { invalidations << ended.reason; });
    ws.connect();
    QTRY_COMPARE(invalidations.size(), 1);
    QCOMPARE(refreshes, 1);
    QCOMPARE(standIn.socket->connectionCount(), 2);
    QVERIFY(!env.credentials.loadAccessToken().has_value());
    env.clock.advance(120000);
    QTest::qWait(100);
    QCOMPARE(standIn.socket->connectionCount(), 2); // no refresh-and-reconnect loop
    QCOMPARE(refreshes, 1);
}

void TestWebSocketService::missingTokenIsRetriedEveryThreeSeconds()
{
    TestEnvironment env;
    StandIn standIn;
    env.settings().setBool(QStringLiteral("is_connected_to_webapp"), true); // signed in, keyring not readable yet
    WebSocketService ws(env.socketServices());
    Heard heard;
    heard.attach(ws);
    ws.connect();
    // Still signed in: the service looks for the token every 3 s and never gives the
    // session up, however long the keyring stays closed.
    for (int i = 0; i < 40; ++i)
        env.clock.advance(3000);
    QCOMPARE(env.clock.delays, QList<qint64>(41, 3000));
    QVERIFY(heard.errors.isEmpty());
    QCOMPARE(env.clock.pendingTimers(), 1);
    // Once the token is readable the next look connects.
    QVERIFY(env.credentials.saveAccessToken(standIn.signIn(env)));
    env.clock.advance(3000);
    QTRY_VERIFY(ws.isServerReady());
    QVERIFY(heard.errors.isEmpty());
}

void TestWebSocketService::plainSocketOnlyToLoopback()
{
    TestEnvironment env;
    QVERIFY(env.credentials.saveAccessToken(QStringLiteral("token")));
    UserDefaults &d = env.settings();
    d.setBool(QStringLiteral("useLocalServer"), true);
    d.setString(QStringLiteral("localNodeURL"), QStringLiteral("http://192.0.2.10:1001"));
    WebSocketService ws(env.socketServices());
    ws.connect();
    QCOMPARE(ws.webSocketURL(), QString("ws://192.0.2.10:1001/vantorix"));
    QCOMPARE(env.clock.pendingTimers(), 0); // no connect time-out: nothing was opened
    QVERIFY(!ws.isConnected());
}

void TestWebSocketService::socketFollowsTheHostedOrigin_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("socket");
    QTest::newRow("https") << "https://api.example.test:8443"
                           << "wss://api.example.test:8443/vantorix";
    QTest::newRow("http on this computer") << "http://127.0.0.1:5100/"
                                           << "ws://127.0.0.1:5100/vantorix";
    QTest::newRow("http elsewhere: the build's") << "http://api.example.test"
                                                 << "";
}

void TestWebSocketService::socketFollowsTheHostedOrigin()
{
    QFETCH(QString, origin);
    QFETCH(QString, socket);
    TestEnvironment env;
    UserDefaults &d = env.settings();
    d.setBool(QStringLiteral("useLocalServer"), false);
    d.setString(QStringLiteral("vantorix_hosted_api_origin"), origin);
    WebSocketService ws(env.socketServices());
    if (socket.isEmpty()) {
        QVERIFY(ws.webSocketURL().startsWith(QStringLiteral("wss://")));
        QVERIFY(!ws.webSocketURL().contains(QStringLiteral("example.test")));
    } else {
        QCOMPARE(ws.webSocketURL(), socket);
    }
}

void TestWebSocketService::realSpeechIsRecognised()
{
    if (QStandardPaths::findExecutable("espeak-ng").isEmpty() || QStandardPaths::findExecutable("sox").isEmpty())
        QSKIP("espeak-ng or sox is not installed");
    QTemporaryDir dir;
    auto run = [&](const QString &program, const QStringList &args) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(program, args);
        return p.waitForFinished(30000) && p.exitCode() == 0;
    };
    QVERIFY(run("espeak-ng", {"-s", "130", "-w", "say.wav", "the weather is nice today"}));
    QVERIFY(run("sox",
                {"-R", "say.wav", "-r", "48000", "-c", "1", "-e", "floating-point", "-b", "32", "say.f32", "pad", "0.3",
                 "0.3"}));
    QFile f(dir.filePath("say.f32"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    const auto *samples = reinterpret_cast<const float *>(raw.constData());
    const int count = int(raw.size() / 4);

    TestEnvironment env;
    StandIn standIn;
    QString why;
    devservice::SpeechRecognizer probe;
    if (!probe.isAvailable(&why))
        QSKIP(qPrintable(why));
    QVERIFY(env.credentials.saveAccessToken(standIn.signIn(env)));
    standIn.socket->transcriber = TranscriptionSocketServer::Transcriber::Recognize;

    WebSocketService ws(env.socketServices());
    Heard heard;
    heard.attach(ws);
    ws.connect();
    QTRY_VERIFY(ws.isServerReady());
    ws.startRecording(startMessage());
    QTRY_COMPARE(heard.recordingStarted, 1);
    for (int off = 0; off < count; off += 960)
        ws.sendAudioBuffer(samples + off, std::min(960, count - off), 48000.0);
    QCOMPARE(ws.stopRecording(false, QStringLiteral("speech")), Outcome::AwaitingSocketAnswer);
    QTRY_COMPARE_WITH_TIMEOUT(heard.transcripts.size(), 1, 90000);
    qInfo() << "recognised:" << heard.transcripts.first();
    const QString text = heard.transcripts.first().toLower();
    QVERIFY2(text.contains("weather"), qPrintable(text));
}

VANTORIX_TEST(TestWebSocketService)
#include "tst_WebSocketService.moc"

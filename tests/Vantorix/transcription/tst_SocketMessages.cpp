// What travels over the socket, without a server: the 16 kHz conversion, the
// payload of server messages, the buffer cap, the handling of server messages,
// and the connection's reactions to lite mode, wake and network changes.
#include "TranscriptionFixtures.h"
#include "support/TestRunner.h"

#include "foundation/SessionCredentialStore.h"
#include "transcription/WebSocketService.h"

#include "platform/memory/MemorySecretStore.h"

#include <QJsonDocument>
#include <QTest>

namespace {

QList<int> samplesOf(const QByteArray &pcm)
{
    QList<int> out;
    for (int i = 0; i + 1 < pcm.size(); i += 2)
        out << int(qint16(quint16(uchar(pcm[i])) | quint16(uchar(pcm[i + 1])) << 8));
    return out;
}

} // namespace

class TestSocketMessages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void conversion_data();
    void conversion();
    void sampleValues();
    void payloads_data();
    void payloads();
    void bufferCapDropsOldestWholeBlocks();
    void serverMessagesReachSignals();
    void staleAnswersAreDroppedAfterCancel();
    void liteModeAndCreation();
    void creationAsksForTheTokenOnlyForLiteMode_data();
    void creationAsksForTheTokenOnlyForLiteMode();
    void wakeWaitsForTheSecretStore();
    void networkRestoreReconnects();
};

void TestSocketMessages::conversion_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("samples");
    QTest::addColumn<QList<int>>("firstSources"); // source indices of the first output samples
    QTest::addColumn<int>("lastSource");
    QTest::newRow("48 kHz") << 48000.0 << 4096 << 1365 << QList<int>{0, 3, 6} << 4092;
    QTest::newRow("44.1 kHz") << 44100.0 << 4096 << 1486 << QList<int>{0, 2, 5} << 4093;
    QTest::newRow("16 kHz") << 16000.0 << 4096 << 4096 << QList<int>{0, 1, 2} << 4095;
    QTest::newRow("8 kHz repeats") << 8000.0 << 4096 << 8192 << QList<int>{0, 0, 1} << 4095;
    QTest::newRow("one frame at 48 kHz") << 48000.0 << 1 << 0 << QList<int>{} << -1;
}

void TestSocketMessages::conversion()
{
    QFETCH(double, rate);
    QFETCH(int, frames);
    QFETCH(int, samples);
    QFETCH(QList<int>, firstSources);
    QFETCH(int, lastSource);
    // Each source sample carries its own index, so the output names its source.
    auto in = std::vector<float>(size_t(frames));
    for (int i = 0; i < frames; ++i)
        in[size_t(i)] = float(i) / 32767.0f + 0.00001f;
    const QList<int> out = samplesOf(pcm16Data(in.data(), frames, rate));
    QCOMPARE(out.size(), samples);
    if (samples == 0)
        return;
    QCOMPARE(out.mid(0, 3), firstSources);
    QCOMPARE(out.last(), lastSource);
}

void TestSocketMessages::sampleValues()
{
    const float in[] = {1.5f, 1.0f, 0.5f, -0.5f, -1.0f, -3.0f};
    QCOMPARE(samplesOf(pcm16Data(in, 6, 16000)), (QList<int>{32767, 32767, 16383, -16383, -32767, -32767}));
}

void TestSocketMessages::payloads_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QVariantMap>("payload");
    QTest::newRow("data and request id") << QByteArray(R"({"type":"transcription","data":{"k":"v"},"request_id":"r1"})")
                                         << QVariantMap{{"k", "v"}, {"request_id", "r1"}};
    QTest::newRow("request id only") << QByteArray(R"({"type":"transcription","request_id":"r1"})")
                                     << QVariantMap{{"request_id", "r1"}};
    QTest::newRow("neither") << QByteArray(R"({"type":"transcription"})") << QVariantMap{};
    QTest::newRow("top-level id wins") << QByteArray(
        R"({"type":"x","data":{"request_id":"inner"},"request_id":"outer"})")
                                       << QVariantMap{{"request_id", "outer"}};
    QTest::newRow("data not an object") << QByteArray(R"({"type":"x","data":[1]})") << QVariantMap{};
}

void TestSocketMessages::payloads()
{
    QFETCH(QByteArray, message);
    QFETCH(QVariantMap, payload);
    QCOMPARE(webSocketEventData(QJsonDocument::fromJson(message).object()), payload);
}

void TestSocketMessages::bufferCapDropsOldestWholeBlocks()
{
    TestEnvironment env;
    WebSocketService ws(env.socketServices());
    ws.startRecording(QJsonObject{{"type", "start"}}); // no socket: nothing is sent
    const QByteArray block(1000, 'a');
    for (int i = 0; i < 9599; ++i)
        ws.enqueueAudio(block);
    QCOMPARE(ws.audioBufferBytes(), 9599000);
    QVERIFY(!ws.droppedAudioDuringRecording());
    ws.enqueueAudio(QByteArray(2000, 'b'));
    QCOMPARE(ws.audioBufferBytes(), 9600000); // one 1000-byte block gave way
    QVERIFY(ws.droppedAudioDuringRecording());

    // Outside a take buffers are not queued at all.
    ws.cancelRecording(QString(), false);
    QCOMPARE(ws.audioBufferBytes(), 0);
    const float tone[960] = {};
    ws.sendAudioBuffer(tone, 960, 48000);
    QCOMPARE(ws.audioBufferBytes(), 0);
    QCOMPARE(ws.stopRecording(false), WebSocketService::StopOutcome::Ignored);
}

void TestSocketMessages::serverMessagesReachSignals()
{
    TestEnvironment env;
    WebSocketService ws(env.socketServices());
    QStringList seen;
    using Payload = std::optional<QVariantMap>;
    QObject::connect(&ws, &WebSocketService::transcriptionReceived, &ws,
                     [&](const QString &t, const Payload &) { seen << "transcription:" + t; });
    QObject::connect(&ws, &WebSocketService::partialReceived, &ws,
                     [&](const QString &t, const Payload &) { seen << "partial:" + t; });
    QObject::connect(&ws, &WebSocketService::chatResponseReceived, &ws,
                     [&](const QString &t, const Payload &) { seen << "chat:" + t; });
    QObject::connect(&ws, &WebSocketService::errorReceived, &ws,
                     [&](const QString &t, const Payload &) { seen << "error:" + t; });
    QObject::connect(&ws, &WebSocketService::serverConnected, &ws, [&] { seen << "connected"; });
    QObject::connect(&ws, &WebSocketService::serverNotificationReceived, &ws,
                     [&](const QVariantMap &p) { seen << "notification:" + p.value("title").toString(); });
    QObject::connect(&ws, &WebSocketService::hitlPromptReceived, &ws,
                     [&](const QVariantMap &p) { seen << "hitl:" + p.value("token").toString(); });
    int refreshes = 0;
    ws.setTokenRefresher([&refreshes]() -> QCoro::Task<bool> {
        ++refreshes;
        co_return false;
    });
    for (const char *m :
         {R"({"type":"connected"})", R"({"type":"partial","text":"hel"})", R"({"type":"transcription"})",
          R"({"type":"transcription","text":"hello"})", R"({"type":"chat_response","text":"hi"})",
          R"({"type":"error"})", R"({"type":"error","message":42})", R"({"type":"notification","data":{"title":"T"}})",
          R"({"type":"hitl_prompt","data":{"token":"k"}})", R"({"type":"mystery"})", R"([1,2])",
          R"({"text":"no type"})", "not json", R"({"type":"error","message":"INVALID TOKEN supplied"})"})
        ws.handleMessage(QString::fromUtf8(m));
    QTRY_COMPARE(seen.size(), 9);
    QCOMPARE(seen,
             (QStringList{"connected", "partial:hel", "transcription:hello", "chat:hi", "error:Unknown server error",
                          "error:Unknown server error", "notification:T", "hitl:k", "error:INVALID TOKEN supplied"}));
    QCOMPARE(refreshes, 1); // only the authentication error asks for a new token
}

void TestSocketMessages::staleAnswersAreDroppedAfterCancel()
{
    TestEnvironment env;
    WebSocketService ws(env.socketServices());
    QStringList seen;
    QObject::connect(&ws, &WebSocketService::transcriptionReceived, &ws,
                     [&](const QString &t, const std::optional<QVariantMap> &) { seen << t; });
    QObject::connect(&ws, &WebSocketService::serverConnected, &ws, [&] { seen << "connected"; });
    ws.startRecording(QJsonObject{{"type", "start"}});
    ws.cancelRecording(QStringLiteral("client_cancel"), true);
    ws.handleMessage(R"({"type":"transcription","text":"late"})");
    ws.handleMessage(R"({"type":"connected"})");
    QTRY_COMPARE(seen, QStringList{"connected"});
    ws.startRecording(QJsonObject{{"type", "start"}}); // the next take lifts the rule
    ws.handleMessage(R"({"type":"transcription","text":"fresh"})");
    QTRY_COMPARE(seen, (QStringList{"connected", "fresh"}));
}

void TestSocketMessages::liteModeAndCreation()
{
    TestEnvironment env;
    StandIn standIn;
    UserDefaults &d = env.settings();
    d.setBool("useAnonMode", true);
    {
        WebSocketService ws(env.socketServices()); // no token: lite mode is off and the setting reset
        QVERIFY(!ws.isLiteMode());
        QCOMPARE(d.boolValue("useAnonMode"), false);
    }
    QVERIFY(env.credentials.saveAccessToken(standIn.signIn(env)));
    WebSocketService ws(env.socketServices());
    ws.connect();
    QTRY_VERIFY(ws.isServerReady());
    ws.setLiteMode(false); // unchanged: no reconnect
    QCOMPARE(standIn.socket->connectionCount(), 1);
    ws.setLiteMode(true);
    QVERIFY(d.boolValue("useAnonMode"));
    QTRY_VERIFY(ws.isServerReady());
    QCOMPARE(standIn.socket->connectionCount(), 2);
    ws.startRecording(QJsonObject{{"type", "start"}});
    QTRY_COMPARE(standIn.socket->takes().size(), 1);
    QCOMPARE(standIn.socket->takes().first().path, QString("/vantorix-lite"));
}

// A memory store that counts the reads (the first read of the desktop's
// keyring waits for its answer).
class CountingSecretStore : public MemorySecretStore {
public:
    ReadResult read(const QString &service, const QString &account) override
    {
        ++reads;
        return MemorySecretStore::read(service, account);
    }
    int reads = 0;
};

void TestSocketMessages::creationAsksForTheTokenOnlyForLiteMode_data()
{
    QTest::addColumn<bool>("liteChosen");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("token");
    QTest::addColumn<bool>("lite");
    QTest::addColumn<bool>("asked");
    QTest::newRow("signed in, lite mode off") << false << true << true << false << false;
    QTest::newRow("signed in, lite mode on") << true << true << true << true << true;
    QTest::newRow("connected without a token") << true << true << false << false << true;
    QTest::newRow("not connected") << true << false << true << false << false;
}

void TestSocketMessages::creationAsksForTheTokenOnlyForLiteMode()
{
    QFETCH(bool, liteChosen);
    QFETCH(bool, connected);
    QFETCH(bool, token);
    QFETCH(bool, lite);
    QFETCH(bool, asked);
    TestEnvironment env;
    CountingSecretStore secrets;
    env.keyring = &secrets;
    UserDefaults &d = env.settings();
    d.setBool("useAnonMode", liteChosen);
    d.setBool("is_connected_to_webapp", connected);
    if (token)
        QVERIFY(env.credentials.saveAccessToken(QStringLiteral("token")));
    secrets.reads = 0;
    {
        WebSocketService ws(env.socketServices());
        QCOMPARE(ws.isLiteMode(), lite);
        QCOMPARE(secrets.reads > 0, asked);
        // A lite mode that cannot hold is not kept for the next start.
        QCOMPARE(d.boolValue("useAnonMode"), lite);
    }
    env.keyring = &env.secrets;
}

void TestSocketMessages::wakeWaitsForTheSecretStore()
{
    TestEnvironment env;
    StandIn standIn;
    const QString token = standIn.signIn(env);
    QVERIFY(env.credentials.saveAccessToken(token));
    WebSocketService ws(env.socketServices());
    ws.connect();
    QTRY_VERIFY(ws.isConnected());
    ws.handleSleep();
    QVERIFY(!ws.isConnected());
    env.clock.advance(60000);
    QTest::qWait(50);
    QCOMPARE(standIn.socket->connectionCount(), 1); // asleep: nothing reconnects

    env.secrets.setFailing(true); // the keyring is still locked after wake
    ws.handleWake();
    env.clock.advance(2500);
    QTest::qWait(50);
    QCOMPARE(standIn.socket->connectionCount(), 1);
    env.secrets.setFailing(false);
    env.clock.advance(3000); // 5.5 s after the wake
    QTRY_VERIFY(ws.isConnected());
    QCOMPARE(standIn.socket->connectionCount(), 2);
}

void TestSocketMessages::networkRestoreReconnects()
{
    TestEnvironment env;
    StandIn standIn;
    QVERIFY(env.credentials.saveAccessToken(standIn.signIn(env)));
    WebSocketService ws(env.socketServices());
    ws.handleNetworkPathStatus(false);
    ws.handleNetworkPathStatus(true); // restored while not connected: connects at once
    QTRY_VERIFY(ws.isConnected());
    ws.disconnect();
    ws.handleNetworkPathStatus(false);
    ws.handleNetworkPathStatus(true); // closed on request: stays closed
    QTest::qWait(100);
    QVERIFY(!ws.isConnected());
    QCOMPARE(standIn.socket->connectionCount(), 1);
}

VANTORIX_TEST(TestSocketMessages)
#include "tst_SocketMessages.moc"

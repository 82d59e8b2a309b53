#include "support/TestRunner.h"

#include "pipeline/ClientEvent.h"

#include <QTest>

namespace {
PendingNetworkRequest request(PendingRequestMode mode)
{
    PendingNetworkRequest r;
    r.id = QUuid::fromString(QStringLiteral("{6f1c2a3b-0000-4000-8000-00000000abcd}"));
    r.mode = mode;
    r.transport = "websocket";
    r.recordedDurationSeconds = 2.3456;
    r.responseTimeoutMs = 6000;
    r.retryCount = 1;
    return r;
}
clientevent::Context context(bool chat = false, QString model = "m1")
{
    return {"dev-1", model, "chat-x", chat, QDateTime::fromMSecsSinceEpoch(10'000, Qt::UTC)};
}
}

class ClientEventTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void requestFields()
    {
        clientevent::Args args{"vantorix.client.retry.http_fallback",
                               "retry",
                               "retrying",
                               request(PendingRequestMode::Transcription),
                               std::nullopt,
                               12.5,
                               QString(),
                               QVariantMap{{"trigger", "adaptive_timeout"}}};
        const QVariantMap e = clientevent::build(args, context());
        QCOMPARE(e.value("request_id").toString(), QStringLiteral("6f1c2a3b-0000-4000-8000-00000000abcd"));
        QCOMPARE(e.value("mode").toString(), QStringLiteral("dictation"));
        QCOMPARE(e.value("transport").toString(), QStringLiteral("websocket"));
        QCOMPARE(e.value("recorded_duration_ms").toLongLong(), 2346);
        QCOMPARE(e.value("response_timeout_ms").toLongLong(), 6000);
        QCOMPARE(e.value("retry_count").toInt(), 1);
        QCOMPARE(e.value("duration_ms").toLongLong(), 13);
        QCOMPARE(e.value("model").toString(), QStringLiteral("m1"));
        QCOMPARE(e.value("device_id").toString(), QStringLiteral("dev-1"));
        QVERIFY(!e.contains("chat_model"));
        QVERIFY(!e.contains("error_message"));
        QCOMPARE(e.value("metadata").toMap().value("trigger").toString(), QStringLiteral("adaptive_timeout"));
    }

    void chatModeWithAndWithoutRequest()
    {
        clientevent::Args withChat{"e", "s", "t", request(PendingRequestMode::Chat), "http", {}, {}, {}};
        const QVariantMap a = clientevent::build(withChat, context(false));
        QCOMPARE(a.value("mode").toString(), QStringLiteral("voice_chat"));
        QCOMPARE(a.value("chat_model").toString(), QStringLiteral("chat-x"));
        QCOMPARE(a.value("transport").toString(), QStringLiteral("http"));

        clientevent::Args none{"e", "websocket", "error", std::nullopt, "websocket", 5000.0, "recording_start_timeout",
                               {}};
        const QVariantMap b = clientevent::build(none, context(true, QString()));
        QCOMPARE(b.value("mode").toString(), QStringLiteral("voice_chat"));
        QCOMPARE(b.value("chat_model").toString(), QStringLiteral("chat-x"));
        QVERIFY(!b.contains("request_id"));
        QVERIFY(!b.contains("retry_count"));
        QVERIFY(!b.contains("model"));
        QVERIFY(!b.contains("metadata"));
        QCOMPARE(b.value("error_message").toString(), QStringLiteral("recording_start_timeout"));

        // A chat take's request decides over the view model's flag.
        const QVariantMap c = clientevent::build(
            {"e", "s", "t", request(PendingRequestMode::Transcription), {}, {}, {}, {}}, context(true));
        QCOMPARE(c.value("mode").toString(), QStringLiteral("dictation"));
        QVERIFY(!c.contains("chat_model"));
    }

    void rounding_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("rounded");
        QTest::newRow("12.5") << 12.5 << qint64(13);
        QTest::newRow("12.4") << 12.4 << qint64(12);
        QTest::newRow("-12.5") << -12.5 << qint64(-13);
    }
    void rounding()
    {
        QFETCH(double, value);
        QFETCH(qint64, rounded);
        QCOMPARE(clientevent::roundedMs(value), rounded);
    }

    void pasteAlwaysCarriesModel()
    {
        PasteTelemetryContext paste{
            "rid", PendingRequestMode::Chat, "http", QDateTime::fromMSecsSinceEpoch(9'000, Qt::UTC), 1.5, 6000, 0};
        const QVariantMap e = clientevent::buildPaste(paste, {{"method", "cmd_v"}}, context(false, QString()));
        QCOMPARE(e.value("event").toString(), QStringLiteral("vantorix.client.paste.triggered"));
        QVERIFY(e.contains("model"));
        QCOMPARE(e.value("model").toString(), QString());
        QCOMPARE(e.value("duration_ms").toLongLong(), 1000);
        QCOMPARE(e.value("mode").toString(), QStringLiteral("voice_chat"));
        QCOMPARE(e.value("chat_model").toString(), QStringLiteral("chat-x"));
        QCOMPARE(e.value("recorded_duration_ms").toLongLong(), 1500);
    }
};

VANTORIX_TEST(ClientEventTest)
#include "tst_ClientEvent.moc"

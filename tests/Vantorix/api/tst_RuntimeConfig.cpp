// Runtime defaults from the stand-in: applied only where the user has not
// chosen, fresh for five minutes, failures leave everything as it was.
#include "ApiFixture.h"

#include "api/RuntimeConfigError.h"
#include "api/RuntimeConfigManager.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/NotificationCenter.h"

#include <QSignalSpy>
#include "support/TestRunner.h"

using namespace apitest;

namespace {

QJsonObject config(const QString &preset, const QString &model, const QString &chat, qint64 version)
{
    return QJsonObject{{"audio_quality_preset", preset},       {"server_audio_compression", "opus"},
                       {"default_transcription_model", model}, {"default_chat_model", chat},
                       {"updated_at", "2026-03-07T10:00:00Z"}, {"version", version}};
}

bool refreshed(RuntimeConfigManager &m)
{
    QSignalSpy spy(&m, &RuntimeConfigManager::refreshFinished);
    m.refreshIfStale();
    if (!spy.wait(10000))
        return false;
    return spy.first().first().toBool();
}

} // namespace

class RuntimeConfigTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void appliedOnlyWhereTheUserHasNotChosen_data()
    {
        QTest::addColumn<QString>("overridden"); // the flag set by the user, or empty
        QTest::newRow("nothing chosen") << "";
        QTest::newRow("preset chosen") << "userOverrodeAudioQualityPreset";
        QTest::newRow("model chosen") << "userOverrodeSelectedModel";
        QTest::newRow("chat model chosen") << "userOverrodeDefaultChatModel";
    }
    void appliedOnlyWhereTheUserHasNotChosen()
    {
        QFETCH(QString, overridden);
        Fixture f;
        QVERIFY(f.started);
        UserDefaults &d = f.settings();
        d.setString("audioQualityPreset", "compact_16k");
        d.setString("selectedModel", "mine");
        d.setString("defaultChatModel", "my-chat");
        if (!overridden.isEmpty())
            d.setBool(overridden, true);
        f.state().runtimeConfig = config("high_44k", "  server-model\n", "server-chat", 7);
        ManualClock clock;
        RuntimeConfigManager manager({f.settingsSource(), f.notifications, clock, clock},
                                     f.service->apiBaseUrl().toString());
        int posted = 0;
        QObject context;
        f.notifications.observe(RuntimeConfigManager::kUpdatedNotification, &context,
                                [&](const VantorixRuntimeConfig &config) {
                                    ++posted;
                                    QCOMPARE(config.version, 7);
                                });
        QVERIFY(refreshed(manager));
        QCOMPARE(d.string("audioQualityPreset"),
                 std::optional<QString>(overridden == "userOverrodeAudioQualityPreset" ? "compact_16k" : "high_44k"));
        QCOMPARE(d.string("selectedModel"),
                 std::optional<QString>(overridden == "userOverrodeSelectedModel" ? "mine" : "server-model"));
        QCOMPARE(d.string("defaultChatModel"),
                 std::optional<QString>(overridden == "userOverrodeDefaultChatModel" ? "my-chat" : "server-chat"));
        QCOMPARE(d.integer("runtimeConfigLastVersion"), 7);
        QCOMPARE(d.doubleValue("runtimeConfigLastFetchedAt"), double(clock.now().toMSecsSinceEpoch()) / 1000.0);
        QCOMPARE(posted, 1);
        QVERIFY(!manager.isLoading());
        QCOMPARE(manager.lastConfig()->defaultChatModel, QString("server-chat"));
        const auto request = f.state().requestsTo("GET", "/vantorix/runtime-config").first();
        QVERIFY(request.header("Authorization").isEmpty());
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    }

    void freshForItsTimeToLive()
    {
        Fixture f;
        QVERIFY(f.started);
        ManualClock clock;
        RuntimeConfigManager manager({f.settingsSource(), f.notifications, clock, clock},
                                     f.service->apiBaseUrl().toString());
        QVERIFY(refreshed(manager));
        clock.advance(299 * 1000);
        manager.refreshIfStale();
        QTest::qWait(50);
        QCOMPARE(f.count("GET", "/vantorix/runtime-config"), 1);
        clock.advance(1000);
        QVERIFY(refreshed(manager));
        QCOMPARE(f.count("GET", "/vantorix/runtime-config"), 2);
    }

    // A failed fetch keeps the last record and is tried again at the next call.
    void failuresLeaveTheStateAlone_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("404") << 404 << QByteArray(R"({"error":"no"})");
        QTest::newRow("without updated_at")
            << 200
            << QByteArray(R"({"audio_quality_preset":"hardware","server_audio_compression":"x",)"
                          R"("default_transcription_model":"m2","default_chat_model":"c2","version":9})");
    }
    void failuresLeaveTheStateAlone()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Fixture f;
        QVERIFY(f.started);
        f.state().runtimeConfig = config("standard_24k", "m1", "c1", 1);
        ManualClock clock;
        RuntimeConfigManager manager({f.settingsSource(), f.notifications, clock, clock},
                                     f.service->apiBaseUrl().toString());
        QVERIFY(refreshed(manager));
        clock.advance(301 * 1000);
        f.answer("GET", "/vantorix/runtime-config", status, body);
        QVERIFY(!refreshed(manager));
        QCOMPARE(manager.lastConfig()->version, 1);
        QCOMPARE(f.settings().string("selectedModel"), std::optional<QString>("m1"));
        QVERIFY(!manager.isLoading());
        if (status == 404) {
            f.answer("GET", "/vantorix/runtime-config", status, body);
            const auto e = errorAs<RuntimeConfigError>(run(manager.fetchConfig()));
            QVERIFY(e);
            QCOMPARE(e->code(), 404);
            QCOMPARE(e->description(), QString("HTTP 404 from runtime-config endpoint"));
        }
        QVERIFY(refreshed(manager)); // not fresh: fetched again at once
    }

    void unknownPresetIsSkipped()
    {
        Fixture f;
        QVERIFY(f.started);
        f.settings().setString("audioQualityPreset", "compact_16k");
        f.state().runtimeConfig = config("ultra_96k", "   ", "chat-2", 3);
        RuntimeConfigManager manager({f.settingsSource(), f.notifications, *f.system.clock, *f.system.scheduler},
                                     f.service->apiBaseUrl().toString());
        f.settings().setString("selectedModel", "kept");
        QVERIFY(refreshed(manager));
        QCOMPARE(f.settings().string("audioQualityPreset"), std::optional<QString>("compact_16k"));
        QCOMPARE(f.settings().string("selectedModel"), std::optional<QString>("kept"));
        QCOMPARE(RuntimeConfigManager::currentDefaultChatModel(f.settings()), QString("chat-2"));
    }

    void currentDefaultChatModel_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << QVariant() << "gpt-5.6-luna";
        QTest::newRow("blank") << QVariant(" \n ") << "gpt-5.6-luna";
        QTest::newRow("padded") << QVariant("\t model-z \n") << "model-z";
    }
    void currentDefaultChatModel()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        UserDefaults defaults;
        defaults.set("defaultChatModel", stored);
        QCOMPARE(RuntimeConfigManager::currentDefaultChatModel(defaults), expected);
    }
};

VANTORIX_TEST(RuntimeConfigTest)
#include "tst_RuntimeConfig.moc"

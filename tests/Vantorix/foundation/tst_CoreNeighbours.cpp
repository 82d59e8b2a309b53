// The records and helpers kept in other subsystems' core folders.
#include "analytics/core/DailyProductivityDate.h"
#include "analytics/core/TestedTypingWPM.h"
#include "clipboard/core/ProjectsStore.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/VantorixSessionManager.h"
#include "screencontext/core/NormalizedHost.h"
#include "settings/core/AccountProfileStore.h"
#include "settings/core/SettingsPagesSettings.h"
#include "transcription/core/AudioQualityPreset.h"

#include "support/OptionalMetaTypes.h"
#include "support/TestRunner.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemorySecretStore.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using OptText = std::optional<QString>;

class CoreNeighboursTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void normalizedHost_data()
    {
        QTest::addColumn<OptText>("text");
        QTest::addColumn<OptText>("host");
        QTest::newRow("absent") << OptText() << OptText();
        QTest::newRow("blank") << OptText("  \n") << OptText();
        QTest::newRow("full URL, www and case")
            << OptText(" https://WWW.Example.COM/path?q=1 ") << OptText("example.com");
        QTest::newRow("bare host with path") << OptText("docs.example.com/a") << OptText("docs.example.com");
        QTest::newRow("no dot") << OptText("http://localhost:8080") << OptText();
        QTest::newRow("www only stripped once") << OptText("www.www.example.org") << OptText("www.example.org");
        QTest::newRow("user, port, query and fragment")
            << OptText("https://ona:secret@Shop.Example.net:8443/cart?id=2#top") << OptText("shop.example.net");
        QTest::newRow("numeric IPv4 host") << OptText("http://192.168.1.20/admin") << OptText("192.168.1.20");
        QTest::newRow("trailing dot stays") << OptText("https://example.com./") << OptText("example.com.");
        QTest::newRow("bare word") << OptText("notes") << OptText();
        QTest::newRow("bare host with port and path") << OptText("Example.com:8080/x") << OptText("example.com");
        QTest::newRow("tabs and line breaks trimmed")
            << OptText("\t\nhttps://news.example.org\r\n") << OptText("news.example.org");
        QTest::newRow("other scheme keeps its host")
            << OptText("ftp://files.example.com/a") << OptText("files.example.com");
        QTest::newRow("www in capitals") << OptText("WWW.Example.com") << OptText("example.com");
        QTest::newRow("www inside the host stays")
            << OptText("https://shop.www.example.com") << OptText("shop.www.example.com");
        QTest::newRow("IPv6 literal has no dot") << OptText("http://[::1]:3000/") << OptText();
        QTest::newRow("space inside") << OptText("exa mple.com") << OptText();
    }
    void normalizedHost()
    {
        QFETCH(OptText, text);
        QFETCH(OptText, host);
        QCOMPARE(::normalizedHost(text), host);
    }

    void audioQualityPresetRawValues()
    {
        for (const char *raw : {"compact_16k", "standard_24k", "high_44k", "hardware"})
            QCOMPARE(AudioQualityPreset::fromRawValue(raw).value().rawValue(), QString(raw));
        QVERIFY(!AudioQualityPreset::fromRawValue("Hardware"));
        QVERIFY(!AudioQualityPreset::fromRawValue(" hardware"));
        QVERIFY(!AudioQualityPreset::fromRawValue(""));
    }

    void dailyProductivityDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QDateTime>>("expected");
        const QDateTime noon(QDate(2026, 3, 4), QTime(12, 0), QTimeZone::utc());
        QTest::newRow("fractional seconds") << "2026-03-04T12:00:00.250Z" << std::optional(noon.addMSecs(250));
        QTest::newRow("internet date-time") << "2026-03-04T14:00:00+02:00" << std::optional(noon);
        QTest::newRow("full date") << "2026-03-04"
                                   << std::optional(QDateTime(QDate(2026, 3, 4), QTime(0, 0), QTimeZone::utc()));
        QTest::newRow("no time zone") << "2026-03-04T12:00:00" << std::optional<QDateTime>();
        QTest::newRow("not a date") << "yesterday" << std::optional<QDateTime>();
        QTest::newRow("impossible day") << "2026-02-30" << std::optional<QDateTime>();
    }
    void dailyProductivityDate()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QDateTime>, expected);
        const auto parsed = parseDailyProductivityDate(text);
        QCOMPARE(parsed.has_value(), expected.has_value());
        if (expected)
            QCOMPARE(parsed->toMSecsSinceEpoch(), expected->toMSecsSinceEpoch());
    }

    void testedTypingWPMReachesOlderSuites()
    {
        UserDefaults standard;
        saveTestedTypingWPM(0, standard);
        saveTestedTypingWPM(-5, standard);
        QVERIFY(!standard.contains("testedTypingWPM"));

        saveTestedTypingWPM(72, standard);
        QCOMPARE(standard.object("testedTypingWPM"), QVariant::fromValue<qint64>(72));
        for (const QString &name : VantorixSessionManager::legacyDefaultsSuiteNames())
            QCOMPARE(standard.suite(name)->integer("testedTypingWPM"), 72);
    }

    void projectsAvailability_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("token");
        QTest::addColumn<bool>("available");
        QTest::newRow("connected with token") << true << true << true;
        QTest::newRow("connected without token") << true << false << false;
        QTest::newRow("token but not connected") << false << true << false;
    }
    void projectsAvailability()
    {
        QFETCH(bool, connected);
        QFETCH(bool, token);
        QFETCH(bool, available);
        MemorySecretStore secrets;
        UserDefaults settings;
        const SessionCredentialStore credentials([&]() -> SecretStore & { return secrets; },
                                                 [&]() -> UserDefaults & { return settings; });
        settings.setBool("is_connected_to_webapp", connected);
        if (token)
            QVERIFY(credentials.saveAccessToken("tok"));
        ManualClock clock;
        ProjectsStore store([&]() -> UserDefaults & { return settings; }, [&] { return credentials.loadAccessToken(); },
                            clock, QString());
        QSignalSpy spy(&store, &ProjectsStore::availabilityChanged);
        store.updateAvailability();
        QCOMPARE(store.isAvailable(), available);
        QCOMPARE(spy.count(), available ? 1 : 0);
    }

    void accountProfileStore()
    {
        UserDefaults defaults;
        AccountProfileStore store(defaults);
        QSignalSpy names(&store, &AccountProfileStore::namesChanged);
        QSignalSpy photo(&store, &AccountProfileStore::photoURLChanged);

        store.update(QString("Ann"), QString("Lee"), QString("https://cdn.example.com/a.png"));
        QCOMPARE(store.firstName(), QString("Ann"));
        QCOMPARE(defaults.string(settingspagessettings::kProfileLastName.name), OptText("Lee"));
        QCOMPARE(defaults.string(settingspagessettings::kProfilePhotoURL.name),
                 OptText("https://cdn.example.com/a.png"));
        QCOMPARE(photo.count(), 1);

        // Only https photo addresses are kept; an absent name removes its key.
        store.update(QString("Ann"), std::nullopt, QString("http://cdn.example.com/a.png"));
        QVERIFY(!defaults.contains(settingspagessettings::kProfileLastName.name));
        QVERIFY(!defaults.contains(settingspagessettings::kProfilePhotoURL.name));
        QCOMPARE(store.photoURL(), QUrl());
        QCOMPARE(photo.count(), 2);
        QCOMPARE(names.count(), 2);

        store.update(QString("Ann"), std::nullopt, QString("https://"));
        QVERIFY(!defaults.contains(settingspagessettings::kProfilePhotoURL.name));
        QCOMPARE(photo.count(), 2); // no address before, none now
    }
};

VANTORIX_TEST(CoreNeighboursTest)
#include "tst_CoreNeighbours.moc"

#include "support/TestRunner.h"

#include "platform/Clock.h"
#include "platform/ContactsProvider.h"
#include "platform/MachineIdentity.h"
#include "platform/UrlOpener.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemorySecretStore.h"

#include <QFile>
#include <QTest>

class PlatformServicesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void memoryFixtureInstallsAndRestores()
    {
        SecretStore *secretsBefore = &SecretStore::shared();
        Clock *clockBefore = &Clock::shared();
        Scheduler *schedulerBefore = &Scheduler::shared();
        const auto defaultsBefore = UserDefaults::standardShared();
        {
            platform::MemoryServices services;
            QCOMPARE(&SecretStore::shared(), static_cast<SecretStore *>(&services.secrets()));
            QCOMPARE(&Clock::shared(), static_cast<Clock *>(&services.clock()));
            QCOMPARE(&Scheduler::shared(), static_cast<Scheduler *>(&services.clock()));
            QCOMPARE(&UserDefaults::standard(), &services.defaults());

            UserDefaults::standard().setBool("leaks", true);
            SecretStore::shared().add("s", "a", "v");
            QCOMPARE(services.secrets().itemCount(), 1);
            QVERIFY(services.defaults().filePath().isEmpty());

            int fired = 0;
            Scheduler::shared().schedule(1000, nullptr, [&] { ++fired; });
            services.clock().advance(1000);
            QCOMPARE(fired, 1);
        }
        QCOMPARE(&SecretStore::shared(), secretsBefore);
        QCOMPARE(&Clock::shared(), clockBefore);
        QCOMPARE(&Scheduler::shared(), schedulerBefore);
        QCOMPARE(UserDefaults::standardShared(), defaultsBefore);

        platform::MemoryServices next;
        QVERIFY(!UserDefaults::standard().contains("leaks"));
        QCOMPARE(next.secrets().itemCount(), 0);
    }

    void linuxServicesKeepSettingsInPreferences()
    {
        platform::MemoryServices restore; // puts the memory services back afterwards
        const platform::Layers layers = platform::installLinuxServices();
        const QString standard = Paths::preferences() + "/standard.json";
        QCOMPARE(platform::standardDefaultsPath(), standard);
        QCOMPARE(UserDefaults::standard().filePath(), standard);
        QVERIFY(!QFile::exists(standard));
        UserDefaults::standard().setInteger("n", 1);
        QVERIFY(QFile::exists(standard));
        const auto suite = UserDefaults::standard().suite("legacy");
        QVERIFY(suite);
        QCOMPARE(suite->filePath(), Paths::preferences() + "/legacy.json");
        QVERIFY(!UserDefaults::standard().suite("standard"));
        // The layers are made once, whichever call asks.
        QVERIFY(layers.identity && layers.contacts && layers.permissions && layers.privacySettings && layers.urlOpener
                && layers.notifications);
        QCOMPARE(platform::installLinuxServices().contacts, layers.contacts);
        QCOMPARE(layers.contacts->authorizationStatus(), ContactsProvider::AuthorizationStatus::Restricted);
    }

    // A headless run's layers tell nothing and ask nothing: an identity of
    // the run's own, no address book, nothing opened.
    void headlessLayersAskNothing()
    {
        platform::MemoryServices restore;
        const platform::Layers layers = platform::installHeadlessServices();
        QVERIFY(layers.identity && layers.contacts && layers.permissions && layers.privacySettings && layers.urlOpener
                && layers.notifications);
        QVERIFY(layers.identity->platformUUID());
        QCOMPARE(layers.identity->platformUUID(), platform::installHeadlessServices().identity->platformUUID());
        QCOMPARE(layers.contacts->authorizationStatus(), ContactsProvider::AuthorizationStatus::Restricted);
        QVERIFY(!layers.urlOpener->open(QUrl(QStringLiteral("https://example.com/"))));
    }
};

VANTORIX_TEST(PlatformServicesTest)
#include "tst_Platform.moc"

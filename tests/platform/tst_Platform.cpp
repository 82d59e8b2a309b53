#include "support/TestRunner.h"

#include "platform/Clock.h"
#include "platform/ContactsProvider.h"
#include "platform/MachineIdentity.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemoryContactsProvider.h"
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
            QCOMPARE(&ContactsProvider::shared(), static_cast<ContactsProvider *>(&services.contacts()));
            QVERIFY(MachineIdentity::shared().platformUUID());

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
        platform::installLinuxServices();
        const QString standard = Paths::preferences() + "/standard.json";
        QCOMPARE(platform::standardDefaultsPath(), standard);
        QCOMPARE(UserDefaults::standard().filePath(), standard);
        QVERIFY(!QFile::exists(standard));
        UserDefaults::standard().setInteger("n", 1);
        QVERIFY(QFile::exists(standard));
        const auto suite = UserDefaults::suite("legacy");
        QVERIFY(suite);
        QCOMPARE(suite->filePath(), Paths::preferences() + "/legacy.json");
        QVERIFY(!UserDefaults::suite("standard"));
        QCOMPARE(ContactsProvider::shared().authorizationStatus(), ContactsProvider::AuthorizationStatus::Restricted);
    }
};

VANTORIX_TEST(PlatformServicesTest)
#include "tst_Platform.moc"

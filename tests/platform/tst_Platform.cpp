#include "support/TestRunner.h"

#include "platform/Clock.h"
#include "platform/ContactsProvider.h"
#include "platform/MachineIdentity.h"
#include "platform/UrlOpener.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "platform/linux/XdgUrlOpener.h"
#include "platform/memory/MemorySecretStore.h"

#include <QFile>
#include <QObject>
#include <QTest>

class PlatformServicesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A test's platform is its own: fresh memory stores and a manual clock
    // that is also the scheduler, handed out as a run's services.
    void memoryFixtureHandsOutItsOwn()
    {
        platform::MemoryServices services;
        const platform::Services run = services.services();
        QCOMPARE(run.defaults.get(), &services.defaults());
        QCOMPARE(run.secrets, static_cast<SecretStore *>(&services.secrets()));
        QCOMPARE(run.clock, static_cast<Clock *>(&services.clock()));
        QCOMPARE(run.scheduler, static_cast<Scheduler *>(&services.clock()));
        QVERIFY(services.defaults().filePath().isEmpty());

        run.defaults->setBool("kept", true);
        run.secrets->add("s", "a", "v");
        QCOMPARE(services.secrets().itemCount(), 1);
        int fired = 0;
        run.scheduler->schedule(1000, nullptr, [&] { ++fired; });
        services.clock().advance(999);
        QCOMPARE(fired, 0);
        services.clock().advance(1);
        QCOMPARE(fired, 1);

        platform::MemoryServices next;
        QVERIFY(!next.defaults().contains("kept"));
        QCOMPARE(next.secrets().itemCount(), 0);
        QVERIFY(services.defaults().boolValue("kept"));
    }

    void linuxServicesKeepSettingsInPreferences()
    {
        const platform::Services services = platform::linuxServices();
        const QString standard = Paths::preferences() + "/standard.json";
        QCOMPARE(platform::standardDefaultsPath(), standard);
        QCOMPARE(services.defaults->filePath(), standard);
        QVERIFY(!QFile::exists(standard));
        services.defaults->setInteger("n", 1);
        QVERIFY(QFile::exists(standard));
        const auto suite = services.defaults->suite("legacy");
        QVERIFY(suite);
        QCOMPARE(suite->filePath(), Paths::preferences() + "/legacy.json");
        QCOMPARE(services.defaults->suite("legacy"), suite);
        QVERIFY(!services.defaults->suite("standard"));
        QVERIFY(dynamic_cast<SystemClock *>(services.clock));
        QVERIFY(dynamic_cast<QtScheduler *>(services.scheduler));
        // The layers and the keyring are made once, whichever call asks; the
        // settings are read anew from the file.
        const platform::Layers &layers = services.layers;
        QVERIFY(layers.identity && layers.contacts && layers.permissions && layers.privacySettings && layers.urlOpener
                && layers.notifications);
        const platform::Services again = platform::linuxServices();
        QCOMPARE(again.layers.contacts, layers.contacts);
        QCOMPARE(again.secrets, services.secrets);
        QVERIFY(again.defaults != services.defaults);
        QCOMPARE(again.defaults->integer("n"), 1);
        QCOMPARE(layers.contacts->authorizationStatus(), ContactsProvider::AuthorizationStatus::Restricted);
        QFile::remove(standard);
    }

    // A headless run keeps its settings and secrets in memory, and its layers
    // tell nothing and ask nothing: an identity of the run's own, no address
    // book, nothing opened.
    void headlessLayersAskNothing()
    {
        const platform::Services services = platform::headlessServices();
        QVERIFY(services.defaults->filePath().isEmpty());
        QVERIFY(dynamic_cast<MemorySecretStore *>(services.secrets));
        QVERIFY(dynamic_cast<SystemClock *>(services.clock));
        const platform::Layers &layers = services.layers;
        QVERIFY(layers.identity && layers.contacts && layers.permissions && layers.privacySettings && layers.urlOpener
                && layers.notifications);
        QVERIFY(layers.identity->platformUUID());
        const platform::Services again = platform::headlessServices();
        QCOMPARE(layers.identity->platformUUID(), again.layers.identity->platformUUID());
        QVERIFY(again.defaults != services.defaults);
        QCOMPARE(layers.contacts->authorizationStatus(), ContactsProvider::AuthorizationStatus::Restricted);
        QVERIFY(!layers.urlOpener->open(QUrl(QStringLiteral("https://example.com/"))));
    }

    // A told opening answers what the desktop says, not whether an opener
    // program started: an address no handler takes is told as not opened.
    void aToldOpeningSaysWhenNoHandlerTookIt()
    {
        XdgUrlOpener opener;
        const QUrl nowhere(QStringLiteral("x-vantorix-nothing-handles:this"));
        QObject context;
        std::optional<bool> told;
        opener.openAndTell(nowhere, &context, [&told](bool opened) { told = opened; });
        QTRY_VERIFY(told.has_value());
        QCOMPARE(*told, false);
    }
};

VANTORIX_TEST(PlatformServicesTest)
#include "tst_Platform.moc"

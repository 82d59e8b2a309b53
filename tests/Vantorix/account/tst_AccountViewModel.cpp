// The view model's account side: toast durations in user-perceived
// characters, and the auto-login at start with its legacy-domain migration.

#include "MemorySession.h"
#include "ViewModelHarness.h"

#include "foundation/SessionCredentialStore.h"
#include "foundation/VantorixSessionManager.h"
#include "support/TestRunner.h"

#include "platform/Platform.h"
#include "platform/UserDefaults.h"

#include <QTest>

class AccountViewModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void toastDuration_data();
    void toastDuration();
    void newerToastReplacesOlder();
    void autoLoginKeepsASavedSession();
    void autoLoginWithoutTokenEndsTheSession();
    void autoLoginMigratesAnEarlierDomain();
    void autoLoginFindsNothing();
};

void AccountViewModelTest::toastDuration_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("cap");
    QTest::addColumn<int>("ms");
    QTest::newRow("5 characters") << QString(5, 'a') << 10.0 << 2000;
    QTest::newRow("20 characters, cap 5") << QString(20, 'a') << 5.0 << 2100;
    QTest::newRow("40 characters") << QString(40, 'a') << 10.0 << 3000;
    QTest::newRow("100 characters") << QString(100, 'a') << 10.0 << 5700;
    QTest::newRow("cap 1") << QString(100, 'a') << 1.0 << 1000;
    // 40 emoji of two UTF-16 units each count 40, not 80.
    QTest::newRow("emoji count once") << QString::fromUtf8("😀").repeated(40) << 10.0 << 3000;
    QTest::newRow("flag and accents") << QString::fromUtf8("🇫🇷").repeated(20)
            + QString::fromUtf8("e\u0301").repeated(20)
                                      << 10.0 << 3000;
}

void AccountViewModelTest::toastDuration()
{
    QFETCH(QString, message);
    QFETCH(double, cap);
    QFETCH(int, ms);
    harness::Harness h;
    h.vm->showToastMessage(message, ToastType::Info, cap);
    QVERIFY(!h.vm->showToast()); // queued, even on the main thread
    QCoreApplication::processEvents();
    QVERIFY(h.vm->showToast());
    h.clock.advance(ms - 1);
    QVERIFY(h.vm->showToast());
    h.clock.advance(1);
    QVERIFY(!h.vm->showToast());
    QCOMPARE(h.vm->toastMessage(), QString());
}

void AccountViewModelTest::newerToastReplacesOlder()
{
    harness::Harness h;
    h.vm->showToastMessage(QString(100, 'a'), ToastType::Info, 10);
    QCoreApplication::processEvents();
    h.clock.advance(1000);
    h.vm->showToastMessage("short", ToastType::Error, 10);
    QCoreApplication::processEvents();
    QCOMPARE(h.vm->toastMessage(), QString("short"));
    QCOMPARE(h.vm->toastType(), ToastType::Error);
    h.clock.advance(2000);
    QVERIFY(!h.vm->showToast());
}

void AccountViewModelTest::autoLoginKeepsASavedSession()
{
    harness::Harness h; // a saved e-mail and a token
    h.defaults.setBool("is_connected_to_webapp", false);
    h.vm->autoLogin();
    QCOMPARE(h.vm->userEmail(), QString("a@example.com"));
    QCOMPARE(h.defaults.object("is_connected_to_webapp"), QVariant(true));
}

void AccountViewModelTest::autoLoginWithoutTokenEndsTheSession()
{
    platform::MemoryServices platform;
    MemorySession session(platform);
    UserDefaults &d = platform.defaults();
    d.setString("connected_user_email", "gone@example.com");
    d.setBool("is_connected_to_webapp", true);
    harness::Harness h;
    QStringList ended;
    h.roles.sessionEnd = [&](const QString &reason, bool clearDictionary) {
        ended << reason;
        session.manager.invalidateSession(reason, clearDictionary);
    };
    ContentViewModel::Services s = h.services();
    s.defaults = &d;
    s.accessToken = [&session] { return session.credentials.loadAccessToken(); };
    ContentViewModel vm(s);
    QCOMPARE(vm.userEmail(), QString());
    QVERIFY(!d.contains("connected_user_email"));
    QCOMPARE(ended, QStringList{"Found saved vantorix account state without a usable access token"});
}

void AccountViewModelTest::autoLoginMigratesAnEarlierDomain()
{
    platform::MemoryServices platform;
    MemorySession session(platform);
    const QString domain = VantorixSessionManager::legacyDefaultsSuiteNames().first();
    auto legacy = platform.defaults().suite(domain);
    QVERIFY(legacy);
    legacy->setString("connected_user_email", "old@example.com");
    legacy->setString("access_token", "legacy-token");
    legacy->setBool("is_connected_to_webapp", true);
    harness::Harness h;
    h.roles.migration = [&session](UserDefaults &legacy, const std::optional<QString> &email) {
        return session.manager.migrateSession(legacy, email);
    };
    ContentViewModel::Services s = h.services();
    s.defaults = &platform.defaults();
    s.accessToken = [&session] { return session.credentials.loadAccessToken(); };
    ContentViewModel vm(s);
    QCOMPARE(vm.userEmail(), QString("old@example.com"));
    QCOMPARE(session.credentials.loadAccessToken().value_or(QString()), QString("legacy-token"));
    QCoreApplication::processEvents();
    QCOMPARE(vm.toastMessage(), QString("✅ Auto-signed in as old@example.com"));
}

void AccountViewModelTest::autoLoginFindsNothing()
{
    platform::MemoryServices platform;
    MemorySession session(platform);
    harness::Harness h;
    ContentViewModel::Services s = h.services();
    s.defaults = &platform.defaults();
    s.accessToken = [&session] { return session.credentials.loadAccessToken(); };
    ContentViewModel vm(s);
    QCOMPARE(vm.userEmail(), QString());
    QVERIFY(!vm.showToast());
}

VANTORIX_TEST(AccountViewModelTest)
#include "tst_AccountViewModel.moc"

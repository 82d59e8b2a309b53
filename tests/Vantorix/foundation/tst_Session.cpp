#include "foundation/FileLog.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/VantorixSessionManager.h"

#include "support/OptionalMetaTypes.h"
#include "support/TestRunner.h"
#include "support/VerboseLogging.h"

#include "platform/memory/MemoryMachineIdentity.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "platform/linux/LinuxSecretStore.h"
#include "platform/memory/MemorySecretStore.h"

#include <QCoroTask>
#include <QFile>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace {

using OptText = std::optional<QString>;
const QString kService = QStringLiteral("marrowfen.vantorix.session");
const QString kAccount = QStringLiteral("access_token");

// A fresh memory settings suite and secret store per test, and the token store
// over them.
struct SessionFixture {
    MemorySecretStore secrets;
    UserDefaults settings;
    SessionCredentialStore credentials{[this]() -> SecretStore & { return secrets; },
                                       [this]() -> UserDefaults & { return settings; }};

    UserDefaults &standard() { return settings; }
};

// A session manager of the test's own, over its own memory settings (so the
// earlier versions' suites beside them are memory ones too), secret store,
// machine and notification centre. A run's platform services are made beside
// it; the manager never reaches them.
struct ManagerFixture {
    platform::MemoryServices elsewhere;
    std::shared_ptr<UserDefaults> settings = std::make_shared<UserDefaults>();
    MemorySecretStore secrets;
    MemoryMachineIdentity machine;
    NotificationCenter notifications;
    SessionCredentialStore credentials{[this]() -> SecretStore & { return secrets; },
                                       [this]() -> UserDefaults & { return *settings; }};
    VantorixSessionManager::ContactsUploader upload; // set by a test before a sync
    std::function<void()> refresh; // the projects store's re-check
    VantorixSessionManager session{{[this]() -> UserDefaults & { return *settings; }, credentials,
                                    [this] { return machine.platformUUID(); }, notifications,
                                    [this](QList<ContactInfo> contacts) { return upload(std::move(contacts)); },
                                    [this] {
                                        if (refresh)
                                            refresh();
                                    }}};

    UserDefaults &standard() { return *settings; }
};

QByteArray logTail(qint64 from)
{
    filelog::flush();
    QFile f(filelog::logFileURL());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    f.seek(from);
    return f.readAll();
}

qint64 logSize()
{
    filelog::flush();
    return QFile(filelog::logFileURL()).size();
}

// QCoro::waitFor never returns when the awaited task throws; catch inside a task instead.
template<class E, class T>
QCoro::Task<bool> throws(QCoro::Task<T> task)
{
    try {
        co_await task;
    } catch (const E &) {
        co_return true;
    }
    co_return false;
}

} // namespace

class SessionCredentialStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void load_data()
    {
        QTest::addColumn<OptText>("secret");
        QTest::addColumn<OptText>("legacy");
        QTest::addColumn<bool>("storeFails");
        QTest::addColumn<OptText>("expected");
        QTest::addColumn<OptText>("secretAfter");
        QTest::addColumn<bool>("legacyKept");
        const OptText none;
        QTest::newRow("trimmed and written back")
            << OptText(" tok-1\n") << none << false << OptText("tok-1") << OptText("tok-1") << false;
        QTest::newRow("blank item, legacy copy moved")
            << OptText("   ") << OptText(" tok-2 ") << false << OptText("tok-2") << OptText("tok-2") << false;
        QTest::newRow("no item, blank legacy copy") << none << OptText(" \n ") << false << none << none << true;
        QTest::newRow("nothing stored") << none << none << false << none << none << false;
        // The plain copy is the only copy while the secret store refuses it.
        QTest::newRow("store fails, legacy copy kept")
            << none << OptText("tok-3") << true << OptText("tok-3") << none << true;
    }
    void load()
    {
        QFETCH(OptText, secret);
        QFETCH(OptText, legacy);
        QFETCH(bool, storeFails);
        QFETCH(OptText, expected);
        QFETCH(OptText, secretAfter);
        QFETCH(bool, legacyKept);
        SessionFixture f;
        if (secret)
            f.secrets.add(kService, kAccount, secret->toUtf8());
        if (legacy)
            f.standard().setString("access_token", *legacy);
        f.secrets.setFailing(storeFails);

        QCOMPARE(f.credentials.loadAccessToken(), expected);
        f.secrets.setFailing(false);
        if (secretAfter)
            QCOMPARE(f.secrets.value(kService, kAccount), secretAfter->toUtf8());
        else if (!secret)
            QVERIFY(!f.secrets.contains(kService, kAccount));
        QCOMPARE(f.standard().contains("access_token"), legacyKept);
    }

    void saveCreatesThenUpdates()
    {
        SessionFixture f;
        QVERIFY(!f.credentials.saveAccessToken(" \n"));
        QCOMPARE(f.secrets.itemCount(), 0);

        QVERIFY(f.credentials.saveAccessToken("  first "));
        QVERIFY(f.credentials.saveAccessToken("second"));
        QVERIFY(!f.credentials.saveAccessToken("   "));
        QCOMPARE(f.secrets.value(kService, kAccount), QByteArray("second"));
        QCOMPARE(f.secrets.addCount(), 1);
        QCOMPARE(f.secrets.updateCount(), 1);
    }

    void failuresAreLoggedWithoutTheToken()
    {
        SessionFixture f;
        const testsupport::VerboseLogging verbose;
        const qint64 start = logSize();
        f.secrets.setFailing(true);
        QVERIFY(!f.credentials.saveAccessToken("sk-very-secret-123"));
        f.credentials.deleteAccessToken();
        const QByteArray log = logTail(start);
        QVERIFY(log.contains("[SessionCredentialStore] Failed to update access token in Keychain: -25293"));
        QVERIFY(log.contains("[SessionCredentialStore] Failed to clear access token from Keychain: -25293"));
        QVERIFY(!log.contains("sk-very-secret-123"));
    }

    void deleteRemovesItemAndPlainCopy()
    {
        SessionFixture f;
        const testsupport::VerboseLogging verbose;
        f.standard().setString("access_token", "plain");
        QVERIFY(f.credentials.saveAccessToken("tok"));
        f.credentials.deleteAccessToken();
        QVERIFY(!f.secrets.contains(kService, kAccount));
        QVERIFY(!f.standard().contains("access_token"));

        // Nothing left: still no log line, and a plain copy is still removed.
        const qint64 start = logSize();
        f.standard().setString("access_token", "plain");
        f.credentials.deleteAccessToken();
        QVERIFY(!f.standard().contains("access_token"));
        QVERIFY(logTail(start).isEmpty());
    }

    void migrateFromLegacyDomain_data()
    {
        QTest::addColumn<OptText>("legacy");
        QTest::addColumn<bool>("storeFails");
        QTest::addColumn<bool>("moved");
        QTest::newRow("token moved") << OptText(" tok ") << false << true;
        QTest::newRow("empty string") << OptText("") << false << false;
        QTest::newRow("blank string refused") << OptText("  ") << false << false;
        QTest::newRow("no string") << OptText() << false << false;
        QTest::newRow("store fails") << OptText("tok") << true << false;
    }
    void migrateFromLegacyDomain()
    {
        QFETCH(OptText, legacy);
        QFETCH(bool, storeFails);
        QFETCH(bool, moved);
        SessionFixture f;
        UserDefaults domain;
        if (legacy)
            domain.setString("access_token", *legacy);
        f.secrets.setFailing(storeFails);
        QCOMPARE(f.credentials.migrateAccessToken(domain), moved);
        f.secrets.setFailing(false);
        QCOMPARE(domain.contains("access_token"), legacy.has_value() && !moved);
        QCOMPARE(f.secrets.contains(kService, kAccount), moved);
        if (moved)
            QCOMPARE(f.secrets.value(kService, kAccount), QByteArray("tok"));
    }

    // The store reaches only the secret store and settings it was given: a
    // legacy copy moves from its own settings into its own secret store, and
    // a run's platform services made beside it are never touched.
    void usesOnlyItsOwnCollaborators()
    {
        platform::MemoryServices elsewhere;
        MemorySecretStore secrets;
        UserDefaults settings;
        settings.setString("access_token", "tok-own");
        const SessionCredentialStore store([&]() -> SecretStore & { return secrets; },
                                           [&]() -> UserDefaults & { return settings; });
        QCOMPARE(store.loadAccessToken(), OptText("tok-own"));
        QCOMPARE(secrets.value(kService, kAccount), QByteArray("tok-own"));
        QVERIFY(!settings.contains("access_token"));
        store.deleteAccessToken();
        QVERIFY(!secrets.contains(kService, kAccount));
        QCOMPARE(elsewhere.secrets().itemCount(), 0);
        QVERIFY(elsewhere.defaults().keys().isEmpty());
    }

    void baseURLs_data()
    {
        QTest::addColumn<bool>("useLocal");
        QTest::addColumn<OptText>("localNode");
        QTest::addColumn<QString>("api");
        QTest::addColumn<QString>("node");
        QTest::newRow("hosted") << false << OptText("http://h:9/") << hostedAPIOrigin() << "http://h:9/";
        QTest::newRow("local, no address") << true << OptText() << "http://localhost:1001"
                                           << "http://localhost:1001";
        QTest::newRow("one trailing slash") << true << OptText("http://h:9/") << "http://h:9"
                                            << "http://h:9/";
        QTest::newRow("two trailing slashes") << true << OptText("http://h:9//") << "http://h:9/"
                                              << "http://h:9//";
    }
    void baseURLs()
    {
        QFETCH(bool, useLocal);
        QFETCH(OptText, localNode);
        QFETCH(QString, api);
        QFETCH(QString, node);
        SessionFixture f;
        f.standard().setBool("useLocalServer", useLocal);
        if (localNode)
            f.standard().setString("localNodeURL", *localNode);
        QCOMPARE(apiBaseURL(f.standard()), api);
        QCOMPARE(localNodeBaseURL(f.standard()), node);
        QVERIFY(hostedAPIOrigin().startsWith("https://"));
        QVERIFY(!hostedAPIOrigin().endsWith('/'));
    }

    // The hosted origin a setting names: https anywhere, http only on this
    // computer, an origin only; anything else leaves the build's origin.
    void hostedOriginSetting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("api"); // empty: the build's origin
        QTest::newRow("none") << ""
                              << "";
        QTest::newRow("https") << "https://api.example.test"
                               << "https://api.example.test";
        QTest::newRow("https, port, slash") << "https://api.example.test:8443/"
                                            << "https://api.example.test:8443";
        QTest::newRow("http on 127.0.0.1") << "http://127.0.0.1:5100"
                                           << "http://127.0.0.1:5100";
        QTest::newRow("http on 127.1.2.3") << "http://127.1.2.3:5100"
                                           << "http://127.1.2.3:5100";
        QTest::newRow("http on localhost") << "http://localhost:5100"
                                           << "http://localhost:5100";
        QTest::newRow("http on ::1") << "http://[::1]:5100"
                                     << "http://[::1]:5100";
        QTest::newRow("http elsewhere") << "http://api.example.test"
                                        << "";
        QTest::newRow("http on a lookalike") << "http://127.0.0.1.example.test"
                                             << "";
        QTest::newRow("http on 128.0.0.1") << "http://128.0.0.1"
                                           << "";
        QTest::newRow("a path") << "https://api.example.test/v1"
                                << "";
        QTest::newRow("a query") << "https://api.example.test/?a=b"
                                 << "";
        QTest::newRow("a user") << "https://me@api.example.test"
                                << "";
        QTest::newRow("another scheme") << "ftp://api.example.test"
                                        << "";
        QTest::newRow("no host") << "https://"
                                 << "";
        QTest::newRow("not a URL") << "api.example.test"
                                   << "";
    }
    void hostedOriginSetting()
    {
        QFETCH(QString, setting);
        QFETCH(QString, api);
        SessionFixture f;
        f.standard().setString("vantorix_hosted_api_origin", setting);
        const QString expected = api.isEmpty() ? hostedAPIOrigin() : api;
        QCOMPARE(hostedAPIOrigin(f.standard()), expected);
        QCOMPARE(apiBaseURL(f.standard()), expected);
        // The local server's switch still wins.
        f.standard().setBool("useLocalServer", true);
        QCOMPARE(apiBaseURL(f.standard()), QString("http://localhost:1001"));
    }
};

class SessionManagerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void deviceIDStableAcrossRuns()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("standard.json");
        ManagerFixture f;
        f.settings = std::make_shared<UserDefaults>(file);
        const QString first = f.session.deviceID();
        QVERIFY(QRegularExpression("^vantorix_[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(first)
                    .hasMatch());
        QCOMPARE(f.session.deviceID(), first);
        QVERIFY(f.settings->synchronize());

        f.settings = std::make_shared<UserDefaults>(file);
        f.machine.setUUID(QString("11111111-2222-3333-4444-555555555555")); // does not replace a stored one
        QCOMPARE(f.session.deviceID(), first);
    }

    void deviceIDCreatedOrMigrated_data()
    {
        QTest::addColumn<OptText>("stored");
        QTest::addColumn<OptText>("sibling");
        QTest::addColumn<OptText>("platform");
        QTest::addColumn<QString>("expected"); // empty: a fresh random identifier
        const QString uuid = "A1B2C3D4-0000-1111-2222-333344445555";
        QTest::newRow("platform UUID") << OptText() << OptText() << OptText(uuid) << "vantorix_" + uuid;
        QTest::newRow("empty stored id replaced") << OptText("") << OptText() << OptText(uuid) << "vantorix_" + uuid;
        QTest::newRow("sibling id migrated") << OptText() << OptText("murmelin_" + uuid)
                                             << OptText("FFFFFFFF-0000-0000-0000-000000000000") << "vantorix_" + uuid;
        QTest::newRow("sibling prefix only") << OptText() << OptText("murmelin_") << OptText() << QString();
        QTest::newRow("sibling id shorter than prefix") << OptText() << OptText("murm") << OptText() << QString();
        QTest::newRow("no platform UUID") << OptText() << OptText() << OptText() << QString();
    }
    void deviceIDCreatedOrMigrated()
    {
        QFETCH(OptText, stored);
        QFETCH(OptText, sibling);
        QFETCH(OptText, platform);
        QFETCH(QString, expected);
        ManagerFixture f;
        f.machine.setUUID(platform);
        if (stored)
            f.standard().setString("vantorix_device_id", *stored);
        if (sibling)
            f.standard().setString("murmelin_device_id", *sibling);

        const QString id = f.session.deviceID();
        if (expected.isEmpty())
            QVERIFY2(QRegularExpression("^vantorix_[0-9A-F-]{36}$").match(id).hasMatch(), qPrintable(id));
        else
            QCOMPARE(id, expected);
        QCOMPARE(f.standard().string("vantorix_device_id"), OptText(id));
        QVERIFY(!f.standard().contains("murmelin_device_id"));
        QVERIFY(f.elsewhere.defaults().keys().isEmpty()); // only its own settings
    }

    void regenerateIgnoresPlatformUUID()
    {
        ManagerFixture f;
        f.machine.setUUID(QString("A1B2C3D4-0000-1111-2222-333344445555"));
        const QString first = f.session.deviceID();
        const QString fresh = f.session.regenerateDeviceID();
        QVERIFY(fresh != first);
        QCOMPARE(f.session.deviceID(), fresh);
    }

    void invalidationClearsKeysThenNotifiesOnMainThread_data()
    {
        QTest::addColumn<bool>("clearDictionary");
        QTest::newRow("keep dictionary") << false;
        QTest::newRow("clear dictionary") << true;
    }
    void invalidationClearsKeysThenNotifiesOnMainThread()
    {
        QFETCH(bool, clearDictionary);
        ManagerFixture other; // another manager, made first, with a centre of its own
        ManagerFixture f;
        QVERIFY(f.credentials.saveAccessToken("tok"));
        QList<UserDefaults *> databases{&f.standard()};
        for (const QString &name : VantorixSessionManager::legacyDefaultsSuiteNames())
            databases << f.standard().suite(name).get();
        for (UserDefaults *d : databases) {
            for (const QString &key : VantorixSessionManager::sessionKeys())
                d->setString(key, "x");
            d->setBool("is_connected_to_webapp", true);
        }
        f.standard().setString("vantorix_dictionary_json", "[]");
        f.standard().setString("vantorix_device_id", "vantorix_KEEP");
        f.session.markContactsUploaded("abc");

        int refreshes = 0;
        f.refresh = [&] {
            QCOMPARE(QThread::currentThread(), qApp->thread());
            ++refreshes;
        };
        QList<QPair<QString, bool>> seen; // reason, keys already gone
        QObject context;
        f.notifications.observe(VantorixSessionManager::kSessionInvalidatedNotification, &context,
                                [&](const SessionInvalidation &ended) {
                                    seen.append({ended.reason, !f.standard().contains("connected_user_email")});
                                    QCOMPARE(QThread::currentThread(), qApp->thread());
                                });
        int elsewhere = 0; // told only to its own centre
        other.notifications.observe(VantorixSessionManager::kSessionInvalidatedNotification, &context,
                                    [&](const SessionInvalidation &) { ++elsewhere; });

        f.session.invalidateSession("expired", clearDictionary);
        QVERIFY(seen.isEmpty()); // after the call has returned, not during it
        QCOMPARE(refreshes, 0);
        QVERIFY(!f.secrets.contains(kService, kAccount));
        for (UserDefaults *d : databases)
            for (const QString &key : VantorixSessionManager::sessionKeys())
                QVERIFY2(!d->contains(key), qPrintable(d->suiteName() + ":" + key));
        QCOMPARE(f.standard().contains("vantorix_dictionary_json"), !clearDictionary);
        QCOMPARE(f.standard().string("vantorix_device_id"), OptText("vantorix_KEEP"));
        // The next account on this computer uploads its own contacts.
        QVERIFY(!f.standard().contains("contactsUploadSignature"));
        QVERIFY(!f.session.isContactsUploadCurrent("abc"));

        // From another thread too: still delivered on the main thread.
        std::thread worker([&f, clearDictionary] { f.session.invalidateSession("again", clearDictionary); });
        worker.join();
        QTRY_COMPARE(seen.size(), 2);
        QCOMPARE(seen[0], qMakePair(QString("expired"), true));
        QCOMPARE(seen[1], qMakePair(QString("again"), true));
        QTRY_VERIFY(refreshes >= 2);
        QCOMPARE(elsewhere, 0);
    }

    // The projects' re-check is handed to the main thread after the call; a
    // manager gone before it runs takes it along, so it never reaches the
    // services the manager was made over (a tray test hung on a freed mutex).
    void aRecheckStillQueuedGoesWithItsManager()
    {
        int refreshes = 0;
        auto f = std::make_unique<ManagerFixture>();
        f->refresh = [&] { ++refreshes; };
        f->session.invalidateSession("expired", false);
        f.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(refreshes, 0);

        ManagerFixture kept;
        kept.refresh = [&] { ++refreshes; };
        kept.session.invalidateSession("expired", false);
        QTRY_VERIFY(refreshes > 0);
    }

    void migrateSession_data()
    {
        QTest::addColumn<QVariantMap>("legacy");
        QTest::addColumn<OptText>("fallback");
        QTest::addColumn<OptText>("email");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QVariantMap>("standardAfter");
        QTest::newRow("token and e-mail")
            << QVariantMap{{"access_token", "tok"}, {"user_email", "a@b.c"}, {"connected_user_id", "u1"}}
            << OptText("z@z.z") << OptText("a@b.c") << true
            << QVariantMap{{"connected_user_email", "a@b.c"},
                           {"connected_user_id", "u1"},
                           {"is_connected_to_webapp", true},
                           {"useAnonMode", false}};
        QTest::newRow("stored flags win")
            << QVariantMap{{"access_token", "tok"}, {"is_connected_to_webapp", false}, {"useAnonMode", true}}
            << OptText("z@z.z") << OptText("z@z.z") << true
            << QVariantMap{{"connected_user_email", "z@z.z"}, {"is_connected_to_webapp", false}, {"useAnonMode", true}};
        QTest::newRow("no e-mail, no fallback, no token")
            << QVariantMap{{"email", ""}} << OptText() << OptText() << false << QVariantMap{};
    }
    void migrateSession()
    {
        QFETCH(QVariantMap, legacy);
        QFETCH(OptText, fallback);
        QFETCH(OptText, email);
        QFETCH(bool, moved);
        QFETCH(QVariantMap, standardAfter);
        ManagerFixture f;
        UserDefaults domain;
        for (auto it = legacy.begin(); it != legacy.end(); ++it)
            domain.set(it.key(), it.value());

        const auto result = f.session.migrateSession(domain, fallback);
        QCOMPARE(result.email, email);
        QCOMPARE(result.movedToken, moved);
        QCOMPARE(f.standard().dictionaryRepresentation(), standardAfter);
        QVERIFY(!domain.contains("access_token"));
        QCOMPARE(f.secrets.contains(kService, kAccount), moved);
    }
};

class ContactsSyncTest : public QObject {
    Q_OBJECT

    static ContactInfo contact(QString first, QString last, QString phone)
    {
        ContactInfo c;
        c.firstName = std::move(first);
        c.lastName = std::move(last);
        c.phoneNumber = std::move(phone);
        return c;
    }

private Q_SLOTS:
    void signature()
    {
        const QList<ContactInfo> base{contact("Ann", "Lee", "+1 (555) 010-2000"), contact("Bob", "", "555 0101")};
        const QString sig = VantorixSessionManager::contactsSignature(base);
        QVERIFY(QRegularExpression("^[0-9a-f]{64}$").match(sig).hasMatch());
        // Letter case, blanks around names, phone punctuation and order do not matter.
        QCOMPARE(VantorixSessionManager::contactsSignature(
                     {contact("bob", " ", "5550101"), contact(" ANN ", "lee\n", "15550102000")}),
                 sig);
        QVERIFY(VantorixSessionManager::contactsSignature({base[0], contact("Bob", "", "555 0102")}) != sig);
        QCOMPARE(VantorixSessionManager::contactsSignature({}), QString());
    }

    // The digest is of the lines "first|last|digits", lower case, composed,
    // sorted by code points and joined by line breaks.
    void signatureIsOfComposedLinesInCodePointOrder()
    {
        auto digest = [](const QString &joined) {
            return QString::fromLatin1(QCryptographicHash::hash(joined.toUtf8(), QCryptographicHash::Sha256).toHex());
        };
        const QString smiley = QString::fromUcs4(U"\U0001F600");
        // A decomposed name is signed as its composed form; a character beyond
        // the first plane sorts after U+FF41, though its UTF-16 units do not.
        QCOMPARE(VantorixSessionManager::contactsSignature({contact(smiley, "", "3"),
                                                            contact(QStringLiteral("\uFF21"), "", "2"),
                                                            contact(QStringLiteral("Jose\u0301"), "Ruiz", "1")}),
                 digest(QStringLiteral("jos\u00e9|ruiz|1\n\uFF41||2\n") + smiley + QStringLiteral("||3")));
        QCOMPARE(VantorixSessionManager::contactsSignature({contact(QStringLiteral("Jos\u00e9"), "Ruiz", "1")}),
                 VantorixSessionManager::contactsSignature({contact(QStringLiteral("JOSE\u0301"), "ruiz", "(1)")}));
        // Plain text is signed as it stands.
        QCOMPARE(VantorixSessionManager::contactsSignature({contact("Ann", "Lee", "555-0100")}),
                 digest("ann|lee|5550100"));
    }

    // The signature as the formula reads, line by line: a set of awkward
    // names signs the same as the plain reckoning (case mappings beyond
    // ASCII, blanks of other kinds, marks to compose, characters beyond the
    // first plane beside units from U+E000 up, digits of other scripts).
    void signatureMatchesTheLineByLineReckoning_data()
    {
        QTest::addColumn<QList<ContactInfo>>("contacts");
        const QString smiley = QString::fromUcs4(U"\U0001F600");
        QTest::newRow("ascii") << QList<ContactInfo>{contact("Zed", "A", "1"), contact("adam", "b", "2"),
                                                     contact(" Eve\t", "", "+3 (4)")};
        QTest::newRow("wider case mappings")
            << QList<ContactInfo>{contact(QStringLiteral("\u0130stanbul"), QStringLiteral("STRA\u00DFE"), "5"),
                                  contact(QStringLiteral("\u0391\u03A3"), QStringLiteral("\u00C9mile"), "6")};
        QTest::newRow("other blanks") << QList<ContactInfo>{
            contact(QStringLiteral("\u00A0Ann\u2003"), QStringLiteral("\u3000Lee"), "7"), contact("Ann", "Lee", "8")};
        QTest::newRow("marks to compose")
            << QList<ContactInfo>{contact(QStringLiteral("Jose\u0301"), "Ruiz", "1"),
                                  contact(QStringLiteral("A\u030A"), QStringLiteral("o\u0308"), "2")};
        QTest::newRow("beyond the first plane")
            << QList<ContactInfo>{contact(smiley, "", "3"), contact(QStringLiteral("\uFF21"), "", "2"),
                                  contact(QStringLiteral("\uE000x"), "", "4"), contact("b", smiley, "5")};
        QTest::newRow("digits of other scripts") << QList<ContactInfo>{
            contact("Ann", "", QStringLiteral("\u0661\u0662-\u0663")), contact("Bob", "", QStringLiteral("\u0967 2"))};
        QTest::newRow("the same line twice") << QList<ContactInfo>{contact("a", "b", "1"), contact("A", "B", "(1)")};
    }
    void signatureMatchesTheLineByLineReckoning()
    {
        QFETCH(QList<ContactInfo>, contacts);
        QStringList lines;
        for (const ContactInfo &c : contacts) {
            QString digits;
            for (const QChar ch : c.phoneNumber)
                if (ch.isDigit())
                    digits.append(ch);
            const QString line = c.firstName.trimmed().toLower() + QLatin1Char('|') + c.lastName.trimmed().toLower()
                + QLatin1Char('|') + digits;
            lines << line.normalized(QString::NormalizationForm_C);
        }
        std::sort(lines.begin(), lines.end(),
                  [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
        const QByteArray expected =
            QCryptographicHash::hash(lines.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256).toHex();
        QCOMPARE(VantorixSessionManager::contactsSignature(contacts), QString::fromLatin1(expected));
    }

    void syncUploadsOnlyChangedSets()
    {
        ManagerFixture f;
        QList<QList<ContactInfo>> uploads;
        ContactSyncResponse answer{true, 2, 0, 2};
        f.upload = [&](QList<ContactInfo> contacts) -> QCoro::Task<ContactSyncResponse> {
            uploads.append(contacts);
            co_return answer;
        };
        const QList<ContactInfo> contacts{contact("Ann", "Lee", "555 0100"), contact("No", "Phone", " \n"),
                                          contact("Bob", "", "555 0101")};

        QCOMPARE(QCoro::waitFor(f.session.syncContacts(contacts, false)), answer);
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(uploads[0].size(), 2); // only contacts with a phone number
        QVERIFY(f.standard().boolValue("contactsUploaded"));

        // Unchanged set: nothing sent, success with the set's size.
        QCOMPARE(QCoro::waitFor(f.session.syncContacts(contacts, false)), (ContactSyncResponse{true, 0, 0, 2}));
        QCOMPARE(uploads.size(), 1);

        // Forced: sent again; a refused upload keeps the recorded signature.
        answer = ContactSyncResponse{false, 0, 0, 0};
        const QString recorded = *f.standard().string("contactsUploadSignature");
        QCOMPARE(QCoro::waitFor(f.session.syncContacts({contact("New", "", "1")}, true)), answer);
        QCOMPARE(uploads.size(), 2);
        QCOMPARE(f.standard().string("contactsUploadSignature"), OptText(recorded));
    }

    void emptySetAndFailuresAreRetried()
    {
        ManagerFixture f;
        int calls = 0;
        bool fail = true;
        f.upload = [&](QList<ContactInfo> contacts) -> QCoro::Task<ContactSyncResponse> {
            ++calls;
            if (fail)
                throw std::runtime_error("offline");
            co_return ContactSyncResponse{true, 0, 0, qint64(contacts.size())};
        };
        QVERIFY(QCoro::waitFor(throws<std::runtime_error>(f.session.syncContacts({contact("A", "", "1")}, false))));
        QVERIFY(!f.standard().contains("contactsUploadSignature"));

        fail = false;
        const QList<ContactInfo> noPhones{contact("A", "", "")};
        QCoro::waitFor(f.session.syncContacts(noPhones, false));
        QCoro::waitFor(f.session.syncContacts(noPhones, false));
        QCOMPARE(calls, 3); // the empty set never counts as uploaded
    }
};

// The token's whole life against a real Secret Service: run by CTest through
// tests/platform/with_secret_service.sh on a private bus and throw-away keyring.
class SessionCredentialKeyringTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void saveLoadTrimMigrateDelete()
    {
        if (qEnvironmentVariable("VANTORIX_SECRET_SERVICE") != QLatin1String("running"))
            QSKIP("needs a private Secret Service (VANTORIX_SECRET_SERVICE=running)");
        LinuxSecretStore keyring;
        UserDefaults settings;
        const SessionCredentialStore credentials([&]() -> SecretStore & { return keyring; },
                                                 [&]() -> UserDefaults & { return settings; });
        credentials.deleteAccessToken();

        QVERIFY(credentials.saveAccessToken("  first \n"));
        QCOMPARE(keyring.read(kService, kAccount).value, QByteArray("first"));
        QVERIFY(credentials.saveAccessToken("second"));
        QCOMPARE(credentials.loadAccessToken(), OptText("second"));

        // An untrimmed item is trimmed on load and written back.
        QCOMPARE(keyring.update(kService, kAccount, " third\n"), SecretStore::Status::Ok);
        QCOMPARE(credentials.loadAccessToken(), OptText("third"));
        QCOMPARE(keyring.read(kService, kAccount).value, QByteArray("third"));

        UserDefaults legacy;
        legacy.setString("access_token", " moved ");
        QVERIFY(credentials.migrateAccessToken(legacy));
        QVERIFY(!legacy.contains("access_token"));
        QCOMPARE(credentials.loadAccessToken(), OptText("moved"));

        settings.setString("access_token", "plain");
        credentials.deleteAccessToken();
        QCOMPARE(keyring.read(kService, kAccount).status, SecretStore::Status::NotFound);
        QVERIFY(!settings.contains("access_token"));
        QCOMPARE(credentials.loadAccessToken(), OptText());
    }
};

VANTORIX_TEST(SessionCredentialStoreTest)
VANTORIX_TEST(SessionCredentialKeyringTest)
VANTORIX_TEST(SessionManagerTest)
VANTORIX_TEST(ContactsSyncTest)
#include "tst_Session.moc"

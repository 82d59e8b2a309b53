#include "support/TestRunner.h"

#include "platform/CachingSecretStore.h"
#include "platform/linux/LinuxSecretStore.h"
#include "platform/memory/MemorySecretStore.h"

#include <QDirIterator>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

using Status = SecretStore::Status;

namespace {

// The behaviour every SecretStore shares, run against each implementation.
void checkContract(SecretStore &store, const QString &service)
{
    const QString account = QStringLiteral("user@example.org");
    const QByteArray binary("\x00token\xff\xfe\n", 10);

    QCOMPARE(store.read(service, account).status, Status::NotFound);
    QCOMPARE(store.update(service, account, "x"), Status::NotFound);
    QCOMPARE(store.remove(service, account), Status::NotFound);

    QCOMPARE(store.add(service, account, binary), Status::Ok);
    QCOMPARE(store.add(service, account, "other"), Status::Duplicate);
    SecretStore::ReadResult r = store.read(service, account);
    QCOMPARE(r.status, Status::Ok);
    QCOMPARE(r.value, binary); // bytes kept exactly, NUL included

    // Items are keyed by both service and account.
    QCOMPARE(store.read(service, account + "2").status, Status::NotFound);
    QCOMPARE(store.read(service + ".other", account).status, Status::NotFound);
    QCOMPARE(store.add(service, QStringLiteral("ünïcode"), "second"), Status::Ok);
    QCOMPARE(store.read(service, QStringLiteral("ünïcode")).value, QByteArray("second"));
    QCOMPARE(store.read(service, account).value, binary);

    QCOMPARE(store.update(service, account, "renewed"), Status::Ok);
    QCOMPARE(store.read(service, account).value, QByteArray("renewed"));

    QCOMPARE(store.remove(service, account), Status::Ok);
    QCOMPARE(store.read(service, account).status, Status::NotFound);
    QCOMPARE(store.remove(service, account), Status::NotFound);
    QCOMPARE(store.remove(service, QStringLiteral("ünïcode")), Status::Ok);
}

QStringList filesUnder(const QStringList &roots)
{
    QStringList files;
    for (const QString &root : roots) {
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    return files;
}

bool anyFileContains(const QStringList &files, const QByteArray &needle)
{
    for (const QString &path : files) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(needle))
            return true;
    }
    return false;
}

} // namespace

class MemorySecretStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void contract()
    {
        MemorySecretStore store;
        checkContract(store, "com.vantorix.test");
        QCOMPARE(store.itemCount(), 0);
        QCOMPARE(store.addCount(), 2);
        QCOMPARE(store.updateCount(), 1);
    }

    void failingStoreAnswersErrorNotNotFound()
    {
        MemorySecretStore store;
        QCOMPARE(store.add("s", "a", "v"), Status::Ok);
        store.setFailing(true);
        QCOMPARE(store.read("s", "a").status, Status::Error);
        QCOMPARE(store.read("s", "absent").status, Status::Error);
        QCOMPARE(store.add("s", "b", "v"), Status::Error);
        QCOMPARE(store.update("s", "a", "w"), Status::Error);
        QCOMPARE(store.remove("s", "a"), Status::Error);
        store.setFailing(false);
        QCOMPARE(store.read("s", "a").value, QByteArray("v"));
    }
};

class CachingSecretStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void contract()
    {
        MemorySecretStore keyring;
        CachingSecretStore store(keyring);
        checkContract(store, "com.vantorix.test");
        QCOMPARE(keyring.itemCount(), 0);
    }

    // Once read, a value (or its absence) comes from memory: the keyring going
    // away afterwards does not change what callers see.
    void readsTheKeyringOncePerItem()
    {
        MemorySecretStore keyring;
        QCOMPARE(keyring.add("s", "token", "t1"), Status::Ok);
        CachingSecretStore store(keyring);
        QCOMPARE(store.read("s", "token").value, QByteArray("t1"));
        QCOMPARE(store.read("s", "absent").status, Status::NotFound);
        keyring.setFailing(true);
        QCOMPARE(store.read("s", "token").value, QByteArray("t1"));
        QCOMPARE(store.read("s", "absent").status, Status::NotFound);
    }

    // Two readers at once (the launch's read ahead and the first caller):
    // the keyring is asked once, and both get its answer.
    void concurrentReadersAskTheKeyringOnce()
    {
        struct SlowKeyring : MemorySecretStore {
            std::atomic<int> reads{0};
            ReadResult read(const QString &service, const QString &account) override
            {
                ++reads;
                QThread::msleep(100);
                return MemorySecretStore::read(service, account);
            }
        } keyring;
        QCOMPARE(keyring.add("s", "token", "t1"), Status::Ok);
        CachingSecretStore store(keyring);
        QByteArray ahead;
        std::thread reader([&] { ahead = store.read("s", "token").value; });
        QThread::msleep(20);
        QCOMPARE(store.read("s", "token").value, QByteArray("t1"));
        reader.join();
        QCOMPARE(ahead, QByteArray("t1"));
        QCOMPARE(keyring.reads.load(), 1);
    }

    // A keyring that could not be reached is asked again next time, and a write
    // it refused leaves no value in memory that it does not hold.
    void failuresAreNotRemembered()
    {
        MemorySecretStore keyring;
        CachingSecretStore store(keyring);
        keyring.setFailing(true);
        QCOMPARE(store.read("s", "token").status, Status::Error);
        QCOMPARE(store.add("s", "token", "t1"), Status::Error);
        keyring.setFailing(false);
        QCOMPARE(store.read("s", "token").status, Status::NotFound);

        QCOMPARE(store.add("s", "token", "t1"), Status::Ok);
        keyring.setFailing(true);
        QCOMPARE(store.update("s", "token", "t2"), Status::Error);
        keyring.setFailing(false);
        QCOMPARE(store.read("s", "token").value, QByteArray("t1"));
        QCOMPARE(store.remove("s", "token"), Status::Ok);
        keyring.setFailing(true);
        QCOMPARE(store.read("s", "token").status, Status::NotFound);
    }
};

// Runs only under the ctest entries that prepare its surroundings
// (with_secret_service.sh): VANTORIX_SECRET_SERVICE is "running" (a private
// session bus with an unlocked keyring), "absent" (no session bus), "stuck"
// (a private bus where the service's name is held by a peer that never
// answers) or "skip:<reason>".
class LinuxSecretStoreTest : public QObject {
    Q_OBJECT

    QString m_mode;

// QSKIP returns from the test function itself, so this stays a macro. (A skip
// in initTestCase would also silence the classes that run after this one.)
#define REQUIRE_MODE(mode)                                                                                             \
    if (m_mode.startsWith(QLatin1String("skip:")))                                                                     \
        QSKIP(qPrintable("no Secret Service could be started: " + m_mode.mid(5)));                                     \
    if (m_mode.isEmpty())                                                                                              \
        QSKIP("runs under the platform_secret_service_* ctest entries only");                                          \
    if (m_mode != QLatin1String(mode))                                                                                 \
        QSKIP("needs VANTORIX_SECRET_SERVICE=" mode);

private Q_SLOTS:
    void initTestCase()
    {
        m_mode = qEnvironmentVariable("VANTORIX_SECRET_SERVICE");
    }

    void roundTripAgainstRealService()
    {
        REQUIRE_MODE("running")
        LinuxSecretStore store;
        checkContract(store, QStringLiteral("com.vantorix.test.%1").arg(QCoreApplication::applicationPid()));
    }

    // An item the user stored by hand with the same two attributes (no
    // schema of ours) is read as the program's own.
    void anItemStoredWithSecretToolIsRead()
    {
        REQUIRE_MODE("running")
        if (QStandardPaths::findExecutable(QStringLiteral("secret-tool")).isEmpty())
            QSKIP("needs secret-tool (libsecret-tools)");
        const QString service = QStringLiteral("com.vantorix.test.hand.%1").arg(QCoreApplication::applicationPid());
        QProcess tool;
        tool.start(QStringLiteral("secret-tool"),
                   {QStringLiteral("store"), QStringLiteral("--label=by hand"), QStringLiteral("service"), service,
                    QStringLiteral("account"), QStringLiteral("tallyformAPIKey")});
        QVERIFY(tool.waitForStarted(5000));
        tool.write("typed-by-hand");
        tool.closeWriteChannel();
        QVERIFY2(tool.waitForFinished(10000) && tool.exitCode() == 0, tool.readAllStandardError().constData());
        LinuxSecretStore store;
        const SecretStore::ReadResult read = store.read(service, QStringLiteral("tallyformAPIKey"));
        QCOMPARE(read.status, SecretStore::Status::Ok);
        QCOMPARE(read.value, QByteArray("typed-by-hand"));
        QCOMPARE(store.read(service, QStringLiteral("another")).status, SecretStore::Status::NotFound);
    }

    void noBusIsErrorAndNothingWritten()
    {
        REQUIRE_MODE("absent")
        const QStringList roots{QDir::homePath(), testsupport::sandboxRoot()};
        const QStringList before = filesUnder(roots);
        const QByteArray secret("do-not-write-me-0d1f");

        LinuxSecretStore store;
        QCOMPARE(store.add("com.vantorix.test", "user", secret), Status::Error);
        const SecretStore::ReadResult r = store.read("com.vantorix.test", "user");
        QCOMPARE(r.status, Status::Error); // unavailable, not "no such item"
        QVERIFY(r.value.isEmpty());
        QCOMPARE(store.update("com.vantorix.test", "user", secret), Status::Error);
        QCOMPARE(store.remove("com.vantorix.test", "user"), Status::Error);

        const QStringList after = filesUnder(roots);
        QCOMPARE(after, before);
        QVERIFY(!anyFileContains(after, secret));
    }

    void unansweringServiceIsBoundedError()
    {
        REQUIRE_MODE("stuck")
        // Hold the service's bus name on a connection of our own whose method
        // calls are dispatched to a context nobody iterates: no call is ever answered.
        GError *error = nullptr;
        gchar *address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        QVERIFY2(address, error ? error->message : "no session bus address");
        GMainContext *silent = g_main_context_new();
        g_main_context_push_thread_default(silent);
        GDBusConnection *peer = g_dbus_connection_new_for_address_sync(
            address,
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                 | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        g_free(address);
        QVERIFY2(peer, error ? error->message : "no connection");
        GDBusNodeInfo *node = g_dbus_node_info_new_for_xml(
            "<node><interface name='org.freedesktop.Secret.Service'>"
            "<method name='OpenSession'><arg type='s' direction='in'/><arg type='v' direction='in'/>"
            "<arg type='v' direction='out'/><arg type='o' direction='out'/></method>"
            "<property name='Collections' type='ao' access='read'/>"
            "</interface></node>",
            nullptr);
        static const GDBusInterfaceVTable vtable = {[](GDBusConnection *, const gchar *, const gchar *, const gchar *,
                                                       const gchar *, GVariant *, GDBusMethodInvocation *, gpointer) {},
                                                    nullptr,
                                                    nullptr,
                                                    {}};
        const guint registration = g_dbus_connection_register_object(
            peer, "/org/freedesktop/secrets", node->interfaces[0], &vtable, nullptr, nullptr, &error);
        g_main_context_pop_thread_default(silent);
        QVERIFY2(registration, error ? error->message : "not registered");
        GVariant *owned = g_dbus_connection_call_sync(
            peer, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.secrets", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000,
            nullptr, &error);
        QVERIFY2(owned, error ? error->message : "name not owned");
        guint32 reply = 0;
        g_variant_get(owned, "(u)", &reply);
        g_variant_unref(owned);
        QCOMPARE(reply, 1u); // primary owner

        LinuxSecretStore store(300);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("did not answer in time"));
        QCOMPARE(store.read("com.vantorix.test", "user").status, Status::Error);

        g_dbus_connection_unregister_object(peer, registration);
        g_dbus_node_info_unref(node);
        g_dbus_connection_close_sync(peer, nullptr, nullptr);
        g_object_unref(peer);
        g_main_context_unref(silent);
    }
};

VANTORIX_TEST(MemorySecretStoreTest)
VANTORIX_TEST(CachingSecretStoreTest)
VANTORIX_TEST(LinuxSecretStoreTest)
#include "tst_SecretStore.moc"

#include "support/TestRunner.h"

#include "platform/linux/LinuxContactsProvider.h"
#include "platform/memory/MemoryContactsProvider.h"

#include <QScopeGuard>
#include <QTest>

using Auth = ContactsProvider::AuthorizationStatus;
Q_DECLARE_METATYPE(ContactsProvider::AuthorizationStatus)

class ContactsProviderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A session bus without the address book service (here: none at all)
    // has no address book: nothing is asked, granted or read.
    void linuxWithoutTheServiceHasNoAddressBook()
    {
        const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vantorix-no-bus");
        const auto restore = qScopeGuard([bus] { qputenv("DBUS_SESSION_BUS_ADDRESS", bus); });
        LinuxContactsProvider provider({QStringLiteral("/nonexistent/vantorix_address_book.so")});
        QCOMPARE(provider.authorizationStatus(), Auth::Restricted);
        int answers = 0;
        provider.requestAccess([&](bool granted, const QString &error) {
            ++answers;
            QVERIFY(!granted);
            QVERIFY(!error.isEmpty());
        });
        QCOMPARE(answers, 1);
        QCOMPARE(provider.authorizationStatus(), Auth::Restricted);
        const auto result = provider.fetchContacts();
        QVERIFY(!result.ok());
        QVERIFY(result.contacts.isEmpty());
    }

    void memoryAccessRequest_data()
    {
        QTest::addColumn<Auth>("before");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<Auth>("after");
        QTest::newRow("not determined, granted") << Auth::NotDetermined << true << true << Auth::Authorized;
        QTest::newRow("not determined, refused") << Auth::NotDetermined << false << false << Auth::Denied;
        QTest::newRow("denied stays denied") << Auth::Denied << true << false << Auth::Denied;
        QTest::newRow("restricted stays restricted") << Auth::Restricted << true << false << Auth::Restricted;
        QTest::newRow("authorized") << Auth::Authorized << false << true << Auth::Authorized;
    }

    void memoryAccessRequest()
    {
        QFETCH(Auth, before);
        QFETCH(bool, answer);
        QFETCH(bool, granted);
        QFETCH(Auth, after);
        MemoryContactsProvider provider(before);
        provider.setAccessAnswer(answer);
        std::optional<bool> got;
        provider.requestAccess([&](bool g, const QString &) { got = g; });
        QCOMPARE(got, std::optional<bool>(granted));
        QCOMPARE(provider.authorizationStatus(), after);
        QCOMPARE(provider.accessRequestCount(), 1);
    }

    void memoryReadFailsPartWay()
    {
        const QList<AddressBookContact> book{
            {"1", "Ada", "Lovelace", "", {"+44 20 7946 0000"}},
            {"2", "", "", "Acme", {}},
            {"3", "Zed", "", "", {"555-0100", "5550100"}},
        };
        MemoryContactsProvider provider(Auth::Authorized, book);
        QCOMPARE(provider.fetchContacts().contacts, book);

        provider.setFailure(QStringLiteral("store went away"), 2);
        const auto partial = provider.fetchContacts();
        QCOMPARE(partial.error, std::optional<QString>("store went away"));
        QCOMPARE(partial.contacts, book.mid(0, 2));

        provider.setFailure(std::nullopt);
        provider.setAuthorizationStatus(Auth::Denied);
        const auto refused = provider.fetchContacts();
        QVERIFY(!refused.ok());
        QVERIFY(refused.contacts.isEmpty());
        QCOMPARE(provider.fetchCount(), 3);
    }
};

VANTORIX_TEST(ContactsProviderTest)
#include "tst_ContactsProvider.moc"

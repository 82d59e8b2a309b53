#include "support/TestRunner.h"

#include "contacts/ContactRecords.h"

#include <QTest>

#include <algorithm>

using namespace contactrecords;

namespace {

AddressBookContact bookContact(const QString &id, const QString &given, const QString &family,
                               const QStringList &numbers, const QString &org = {})
{
    return AddressBookContact{id, given, family, org, numbers};
}

ContactInfo record(const QString &first, const QString &last, const QString &phone = {}, const QString &org = {})
{
    ContactInfo c;
    c.firstName = first;
    c.lastName = last;
    c.organizationName = org;
    c.phoneNumber = phone;
    return c;
}

QStringList numbersOf(const QList<ContactInfo> &records)
{
    QStringList out;
    for (const ContactInfo &r : records)
        out << r.displayName() + QLatin1Char('=') + r.phoneNumber;
    return out;
}

} // namespace

class ContactRecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One record per distinct number of a contact, by its digits; the first
    // text in address-book order is kept.
    void expansion_data()
    {
        QTest::addColumn<QList<AddressBookContact>>("contacts");
        QTest::addColumn<QStringList>("records");
        QTest::newRow("one number written two ways")
            << QList<AddressBookContact>{bookContact("a", "Ann", "", {"+1 (555) 123-4567", "15551234567"})}
            << QStringList{"Ann=+1 (555) 123-4567"};
        QTest::newRow("bare digits first")
            << QList<AddressBookContact>{bookContact("a", "Ann", "", {"15551234567", "+1 (555) 123-4567"})}
            << QStringList{"Ann=15551234567"};
        QTest::newRow("one number shared by two contacts")
            << QList<AddressBookContact>{bookContact("a", "Ann", "", {"555-1234"}),
                                         bookContact("b", "Bob", "", {"555 1234"})}
            << QStringList{"Ann=555-1234", "Bob=555 1234"};
        QTest::newRow("no number: one record without one")
            << QList<AddressBookContact>{bookContact("a", "Ann", "", {})} << QStringList{"Ann="};
        QTest::newRow("two numbers stay in address-book order")
            << QList<AddressBookContact>{bookContact("a", "Ann", "", {"222", "111"})}
            << QStringList{"Ann=222", "Ann=111"};
        QTest::newRow("the same text twice")
            << QList<AddressBookContact>{bookContact("a", "Ann", "", {"555", "555"})} << QStringList{"Ann=555"};
        QTest::newRow("digits of another script are the same number")
            << QList<AddressBookContact>{bookContact("a", "Ann", "", {"٠١٢٣", "0123"})} << QStringList{"Ann=٠١٢٣"};
        QTest::newRow("the same contact read twice")
            << QList<AddressBookContact>{bookContact("a", "Ann", "", {"1"}), bookContact("a", "Ann", "", {"1"})}
            << QStringList{"Ann=1"};
        QTest::newRow("read again with another number")
            << QList<AddressBookContact>{bookContact("a", "Ann", "", {"1"}), bookContact("b", "Bob", "", {"1"}),
                                         bookContact("a", "Ann", "", {"+1", "2"})}
            << QStringList{"Ann=1", "Bob=1", "Ann=2"};
        QTest::newRow("read three times")
            << QList<AddressBookContact>{bookContact("a", "Ann", "", {}), bookContact("a", "Ann", "", {"5"}),
                                         bookContact("a", "Ann", "", {"", "5", "6"})}
            << QStringList{"Ann=", "Ann=5", "Ann=6"};
        QTest::newRow("numbers without digits are one number")
            << QList<AddressBookContact>{bookContact("a", "Ann", "", {"ext", "n/a"})} << QStringList{"Ann=ext"};
    }
    void expansion()
    {
        QFETCH(QList<AddressBookContact>, contacts);
        QFETCH(QStringList, records);
        QList<ContactInfo> out;
        QSet<QString> seen;
        for (const AddressBookContact &c : contacts)
            expandInto(c, seen, out);
        QCOMPARE(numbersOf(out), records);
        // The whole read expands alike (the rows' names are in order already).
        QList<ContactInfo> sorted = out;
        sortByDisplayName(sorted);
        QCOMPARE(numbersOf(fromAddressBook(contacts)), numbersOf(sorted));
        // Each record is its own: fresh identities.
        QSet<QUuid> ids;
        for (const ContactInfo &r : out)
            ids.insert(r.id);
        QCOMPARE(ids.size(), out.size());
    }

    void sortIsByCodePointsAndStable()
    {
        QList<ContactInfo> records{
            record("adam", ""),         record("Zed", ""),      record("", "", "", ""), record("Eve", "", "2"),
            record("", "", "", "Acme"), record("Eve", "", "1"), record("𝒜lpha", ""),    record("ﬀ", "")};
        sortByDisplayName(records);
        // Capitals before small letters; no name reads "Unnamed Contact";
        // a character beyond the first plane after one below it.
        QCOMPARE(numbersOf(records),
                 (QStringList{"Acme=", "Eve=2", "Eve=1", "Unnamed Contact=", "Zed=", "adam=", "ﬀ=", "𝒜lpha="}));
    }

    // The order is the one of the records' display names compared by code
    // points, stable, whatever blanks the names hold or which name stands in.
    void sortFollowsTheDisplayName()
    {
        const QStringList parts{"", " ", "Ann", " Ann", "Ann ", "ann", "Bo b", "\u00c9lise", "\U0001D49Cx", "\uFF21"};
        QList<ContactInfo> records;
        int n = 0;
        for (const QString &first : parts)
            for (const QString &last : {QString(), QStringLiteral("Lee"), QStringLiteral(" ")})
                for (const QString &org : {QString(), QStringLiteral(" Acme "), QStringLiteral("Unnamed")})
                    records << record(first, last, QString::number(n++), org);
        QList<ContactInfo> expected = records;
        std::stable_sort(expected.begin(), expected.end(), [](const ContactInfo &a, const ContactInfo &b) {
            return a.displayName().toUcs4() < b.displayName().toUcs4();
        });
        sortByDisplayName(records);
        QCOMPARE(numbersOf(records), numbersOf(expected));
    }

    void fromAddressBookExpandsThenSorts()
    {
        const QList<ContactInfo> out = fromAddressBook(
            {bookContact("z", "zoe", "", {"1"}), bookContact("b", "Bea", "", {"2", "+2"})});
        QCOMPARE(numbersOf(out), (QStringList{"Bea=2", "zoe=1"}));
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("empty: all") << "" << QStringList{"Adam Smith=555-1234", "Bo=5551234", "Unnamed Contact="};
        QTest::newRow("name, any case") << "ADAM" << QStringList{"Adam Smith=555-1234"};
        QTest::newRow("three digits together") << "555" << QStringList{"Adam Smith=555-1234", "Bo=5551234"};
        QTest::newRow("seven digits split by a dash") << "5551234" << QStringList{"Bo=5551234"};
        QTest::newRow("a blank, not trimmed") << " " << QStringList{"Adam Smith=555-1234", "Unnamed Contact="};
        QTest::newRow("nothing") << "zz" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        const QList<ContactInfo> list{record("Adam", "Smith", "555-1234"), record("Bo", "", "5551234"), record("", "")};
        QCOMPARE(numbersOf(contactrecords::search(list, query)), found);
    }
};

VANTORIX_TEST(ContactRecordsTest)
#include "tst_ContactRecords.moc"

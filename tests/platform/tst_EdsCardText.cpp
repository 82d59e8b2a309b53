#include "support/TestRunner.h"

#include "platform/linux/EdsAddressBook.h"

#include <QTest>

// A card the address book service hands over unparsed, read from its text.
class EdsCardTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fieldsOfACard()
    {
        const QByteArray card = "BEGIN:VCARD\r\n"
                                "VERSION:3.0\r\n"
                                "UID:pas-id-1\r\n"
                                "N:Lund\\;Berg;Ann;;;\r\n"
                                "ORG:Acme\\, Inc.;Sales\r\n"
                                "TEL;TYPE=CELL;X-EVOLUTION-E164=442079460958:+44 20 7946 0958\r\n"
                                "item1.TEL;TYPE=\"WORK:MAIN\":555-01\r\n"
                                " 01\r\n"
                                "tel:15551234567\r\n"
                                "NOTE:TEL:not a number\r\n"
                                "END:VCARD";
        const AddressBookContact c = EdsAddressBook::fromCardText(card, QStringLiteral("system-address-book"));
        QCOMPARE(c.identifier, QStringLiteral("system-address-book/pas-id-1"));
        QCOMPARE(c.familyName, QStringLiteral("Lund;Berg"));
        QCOMPARE(c.givenName, QStringLiteral("Ann"));
        QCOMPARE(c.organizationName, QStringLiteral("Acme, Inc."));
        // In the card's order; a parameter is no part of the number, a folded
        // line is one line, a group prefix and any case name the same field.
        QCOMPARE(c.phoneNumbers, (QStringList{"+44 20 7946 0958", "555-0101", "15551234567"}));
    }

    // Line ends of either kind, a fold, and a carriage return inside a line
    // (dropped) read the same fields.
    void lineEndsAndFoldsReadAlike_data()
    {
        QTest::addColumn<QByteArray>("card");
        QTest::newRow("CRLF") << QByteArray("BEGIN:VCARD\r\nUID:u\r\nN:Lee;Ann;;;\r\nORG:Acme\r\nTEL:555-0101\r\n"
                                            "TEL:+1 2\r\nEND:VCARD\r\n");
        QTest::newRow("LF") << QByteArray("BEGIN:VCARD\nUID:u\nN:Lee;Ann;;;\nORG:Acme\nTEL:555-0101\nTEL:+1 2\n"
                                          "END:VCARD");
        QTest::newRow("folded") << QByteArray("BEGIN:VCARD\r\nUID:u\r\nN:Lee;A\r\n nn;;;\r\nORG:Ac\r\n\tme\r\n"
                                              "TEL:555-\r\n 0101\r\nTEL:+1 2\r\nEND:VCARD\r\n");
        QTest::newRow("return inside a line") << QByteArray("BEGIN:VCARD\nUID:u\nN:Lee;Ann;;;\nORG:Ac\rme\n"
                                                            "TEL:555-0101\r\nTEL:+1 2\r\r\nEND:VCARD");
        QTest::newRow("no line end at the end") << QByteArray("BEGIN:VCARD\r\nUID:u\r\nN:Lee;Ann;;;\r\nORG:Acme\r\n"
                                                              "TEL:555-0101\r\nTEL:+1 2");
    }
    void lineEndsAndFoldsReadAlike()
    {
        QFETCH(QByteArray, card);
        const AddressBookContact c = EdsAddressBook::fromCardText(card, QStringLiteral("b"));
        QCOMPARE(c.identifier, QStringLiteral("b/u"));
        QCOMPARE(c.familyName, QStringLiteral("Lee"));
        QCOMPARE(c.givenName, QStringLiteral("Ann"));
        QCOMPARE(c.organizationName, QStringLiteral("Acme"));
        QCOMPARE(c.phoneNumbers, (QStringList{"555-0101", "+1 2"}));
    }

    // A structured value's parts: split at an unescaped ';', each unescaped
    // on its own, a missing part empty.
    void partsOfAStructuredValue_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("organization");
        QTest::newRow("plain") << QByteArray("UID:u\nN:Lee;Ann;;;\nORG:Acme;Sales") << "b/u"
                               << "Lee"
                               << "Ann"
                               << "Acme";
        QTest::newRow("escapes in the second part") << QByteArray("UID:u\nN:Lee;A\\;n\\,n\\\\;;\nORG:Acme") << "b/u"
                                                    << "Lee"
                                                    << "A;n,n\\"
                                                    << "Acme";
        QTest::newRow("an escaped line break") << QByteArray("UID:u\nN:Lee\\nJr;Ann\\N;\nORG:\\nAcme") << "b/u"
                                               << "Lee\nJr"
                                               << "Ann\n"
                                               << "\nAcme";
        QTest::newRow("one part only") << QByteArray("UID:u\nN:Lee\nORG:") << "b/u"
                                       << "Lee"
                                       << ""
                                       << "";
        QTest::newRow("a backslash at the end stays") << QByteArray("UID:u\nN:Lee;Ann\\") << "b/u"
                                                      << "Lee"
                                                      << "Ann\\"
                                                      << "";
        QTest::newRow("text beyond ASCII") << QByteArray("UID:\xc3\xa9-1\nN:M\xc3\xbcller;\xd0\x90\xd0\xbd\xd0\xbd")
                                           << QString::fromUtf8("b/\xc3\xa9-1") << QString::fromUtf8("M\xc3\xbcller")
                                           << QString::fromUtf8("\xd0\x90\xd0\xbd\xd0\xbd") << "";
        QTest::newRow("an identifier with an escape") << QByteArray("UID:a\\,b;c\nN:Lee") << "b/a,b"
                                                      << "Lee"
                                                      << ""
                                                      << "";
    }
    void partsOfAStructuredValue()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QString, identifier);
        QFETCH(QString, family);
        QFETCH(QString, given);
        QFETCH(QString, organization);
        const AddressBookContact c = EdsAddressBook::fromCardText(
            "BEGIN:VCARD\nVERSION:3.0\n" + lines + "\nEND:VCARD\n", QStringLiteral("b"));
        QCOMPARE(c.identifier, identifier);
        QCOMPARE(c.familyName, family);
        QCOMPARE(c.givenName, given);
        QCOMPARE(c.organizationName, organization);
    }

    void aCardWithoutFields()
    {
        const AddressBookContact c = EdsAddressBook::fromCardText("BEGIN:VCARD\nVERSION:3.0\nUID:x\nEND:VCARD\n",
                                                                  QStringLiteral("b"));
        QCOMPARE(c.identifier, QStringLiteral("b/x"));
        QVERIFY(c.givenName.isEmpty() && c.familyName.isEmpty() && c.organizationName.isEmpty());
        QVERIFY(c.phoneNumbers.isEmpty());
    }
};

VANTORIX_TEST(EdsCardTextTest)
#include "tst_EdsCardText.moc"

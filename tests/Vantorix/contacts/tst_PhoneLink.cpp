#include "support/TestRunner.h"

#include "contacts/PhoneLink.h"

#include <QTest>

class PhoneLinkTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void telUrl_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("link"); // empty: none
        QTest::newRow("international with blanks") << "+44 20 7946 0958"
                                                   << "tel:+442079460958";
        QTest::newRow("brackets and dashes") << "+1 (555) 123-4567"
                                             << "tel:+15551234567";
        QTest::newRow("national") << "(555) 123-4567"
                                  << "tel:5551234567";
        QTest::newRow("digits of another script") << "٠١٢٣"
                                                  << "tel:0123";
        QTest::newRow("blank before the plus") << "  +47 12"
                                               << "tel:+4712";
        QTest::newRow("plus inside is dropped") << "12+34"
                                                << "tel:1234";
        QTest::newRow("letters dropped") << "555-CALL 1"
                                         << "tel:5551";
        QTest::newRow("no digits") << "+ ( ) -"
                                   << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void telUrl()
    {
        QFETCH(QString, number);
        QFETCH(QString, link);
        const std::optional<QUrl> url = phonelink::telUrl(number);
        if (link.isEmpty()) {
            QVERIFY(!url);
            return;
        }
        QVERIFY(url);
        QCOMPARE(url->toString(), link);
        QCOMPARE(url->scheme(), QStringLiteral("tel"));
    }

    void theLogSeesTwoDigits_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("logged");
        QTest::newRow("number") << "+44 20 7946 0958"
                                << "number ending 58";
        QTest::newRow("one digit") << "7"
                                   << "number ending 7";
        QTest::newRow("none") << " - "
                              << "no number";
    }
    void theLogSeesTwoDigits()
    {
        QFETCH(QString, number);
        QFETCH(QString, logged);
        QCOMPARE(phonelink::forLog(number), logged);
    }
};

VANTORIX_TEST(PhoneLinkTest)
#include "tst_PhoneLink.moc"

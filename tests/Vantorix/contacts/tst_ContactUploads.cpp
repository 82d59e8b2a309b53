#include "support/TestRunner.h"

#include "ContactsRig.h"

#include <QTest>

// The page's and the dictation's uploads of one set: one request.
class ContactUploadsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aSetUnderWayIsJoined()
    {
        ContactsRig r;
        r.holdUploads = true;
        ContactInfo ann;
        ann.firstName = QStringLiteral("Ann");
        ann.phoneNumber = QStringLiteral("555");
        QList<std::optional<ContactSyncResponse>> answers;
        auto done = [&](const ContactUploads::Outcome &o) { answers << o.response; };
        QVERIFY(r.uploads.upload({ann}, done));
        QVERIFY(!r.uploads.upload({ann}, done)); // joined
        QTRY_COMPARE(r.sent.size(), 1);
        r.gate.open();
        QTRY_COMPARE(answers.size(), 2);
        QCOMPARE(answers.at(0), answers.at(1));
        QCOMPARE(answers.at(0)->uploaded, 1);
        QCOMPARE(r.uploads.syncsStarted(), 1);
        QCOMPARE(r.sent.size(), 1);
        QVERIFY(r.uploads.isCurrent({ann}));

        // Another set is its own upload.
        ContactInfo bob = ann;
        bob.phoneNumber = QStringLiteral("556");
        r.holdUploads = false;
        QVERIFY(r.uploads.upload({bob}, done));
        QTRY_COMPARE(r.sent.size(), 2);
    }

    // What an upload cannot carry stays here and is counted: a name or number far
    // too long, and whatever comes past the largest set; the set sent is current
    // afterwards, so the same book is not sent again.
    void whatCannotBeSentIsCounted()
    {
        ContactsRig r;
        QList<ContactInfo> book;
        for (qsizetype i = 0; i < ContactUploads::kMostContacts + 5; ++i) {
            ContactInfo c;
            c.firstName = QStringLiteral("P");
            c.phoneNumber = QString::number(1000000 + i);
            book << c;
        }
        book[1].firstName = QString(10 * 1024 * 1024, QLatin1Char('x'));
        book[2].phoneNumber = QString(100000, QLatin1Char('5'));
        book[3].phoneNumber = QStringLiteral(" \n"); // no number: not counted
        std::optional<ContactUploads::Outcome> outcome;
        QVERIFY(r.uploads.upload(book, [&](const ContactUploads::Outcome &o) { outcome = o; }));
        QTRY_VERIFY(outcome);
        QVERIFY(outcome->response);
        QCOMPARE(r.sent.size(), 1);
        QCOMPARE(r.sent.first().size(), ContactUploads::kMostContacts);
        QCOMPARE(outcome->leftOut, 2 + 2); // two too long, two past the largest set (one has no number)
        // The count reaches whoever shows it (the contacts card of the settings).
        QCOMPARE(r.uploads.notSynced(), 4);
        QVERIFY(r.uploads.isCurrent(VantorixSessionManager::contactsWithPhoneNumbers(book)));
    }
};

VANTORIX_TEST(ContactUploadsTest)
#include "tst_ContactUploads.moc"

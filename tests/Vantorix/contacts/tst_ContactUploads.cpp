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
};

VANTORIX_TEST(ContactUploadsTest)
#include "tst_ContactUploads.moc"

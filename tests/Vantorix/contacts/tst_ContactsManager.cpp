#include "support/TestRunner.h"

#include "ContactsRig.h"

#include "contacts/ContactsManager.h"

#include <QSignalSpy>
#include <QTest>

namespace {

QStringList numbersSent(const QList<ContactInfo> &contacts)
{
    QStringList out;
    for (const ContactInfo &c : contacts)
        out << c.phoneNumber;
    return out;
}

struct ManagerRig : ContactsRig {
    std::unique_ptr<ContactsManager> manager;
    void make()
    {
        manager = std::make_unique<ContactsManager>(
            ContactsManager::Collaborators{access, uploads, launcher, [this] { return signedIn; }});
    }
    bool readOnce()
    {
        QSignalSpy read(manager.get(), &ContactsManager::readFinished);
        return read.wait(5000);
    }
};

} // namespace

class ContactsManagerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Nothing is read or sent before the user allows it.
    void nothingIsReadBeforeTheConsent()
    {
        ManagerRig r;
        r.make();
        QVERIFY(r.readOnce());
        QVERIFY(r.manager->statusKnown());
        QCOMPARE(r.manager->authorizationStatus(), ContactsManager::Status::NotDetermined);
        QVERIFY(!r.manager->hasPermission());
        QCOMPARE(r.book.fetchCount(), 0);
        QVERIFY(r.manager->contacts().isEmpty());
        QVERIFY(r.sent.isEmpty());
    }

    void allowingAccessReadsAndUploadsOnce()
    {
        ManagerRig r;
        r.make();
        QVERIFY(r.readOnce());
        r.manager->requestPermission();
        QVERIFY(r.readOnce());
        QVERIFY(r.manager->hasPermission());
        QVERIFY(r.access.consented());
        QCOMPARE(r.manager->contacts().size(), 3);
        QTRY_COMPARE(r.sent.size(), 1);
        QCOMPARE(numbersSent(r.sent.first()), (QStringList{"+44 20 7946 0958", "555-0101", "555-0102"}));
        QTRY_VERIFY(!r.manager->isUploading());
        QVERIFY(r.signatureStored());

        // The same set again: the stored signature stops it.
        r.manager->refresh();
        QVERIFY(r.readOnce());
        QTest::qWait(50);
        QCOMPARE(r.sent.size(), 1);

        // One number changed: a new upload.
        r.book.setContacts({rigContact("a", "Ann", {"+44 20 7946 0959"}), rigContact("b", "Bob", {"555-0101"})});
        r.manager->refresh();
        QVERIFY(r.readOnce());
        QTRY_COMPARE(r.sent.size(), 2);
    }

    void withoutAnAddressBookNothingIsAsked()
    {
        ManagerRig r;
        r.book.setAuthorizationStatus(ContactsProvider::AuthorizationStatus::Restricted);
        r.make();
        QVERIFY(r.readOnce());
        r.manager->requestPermission();
        QVERIFY(r.readOnce());
        QCOMPARE(r.manager->authorizationStatus(), ContactsManager::Status::Restricted);
        QVERIFY(!r.manager->hasPermission());
        QVERIFY(!r.access.consented());
        QCOMPARE(r.book.fetchCount(), 0);
    }

    // A read that failed part way shows what it read, but that is not the
    // address book: nothing is sent and no signature is stored.
    void aPartialReadIsShownButNotSent()
    {
        ManagerRig r;
        r.consent();
        r.book.setFailure(QStringLiteral("the book went away"), 1);
        r.make();
        QVERIFY(r.readOnce());
        QCOMPARE(r.manager->contacts().size(), 1);
        QTest::qWait(50);
        QVERIFY(r.sent.isEmpty());
        QVERIFY(!r.signatureStored());
    }

    // A read under way when access is taken back publishes nothing.
    void aReadFromBeforeTheRevocationIsDropped()
    {
        ManagerRig r;
        r.consent();
        r.held.hold = true;
        r.make(); // its read waits in the book
        QTRY_VERIFY(r.manager->isLoading());
        r.access.revoke();
        r.manager->refresh();
        QVERIFY(r.readOnce());
        QCOMPARE(r.manager->authorizationStatus(), ContactsManager::Status::NotDetermined);
        QVERIFY(r.manager->contacts().isEmpty());
        QSignalSpy changed(r.manager.get(), &ContactsManager::contactsChanged);
        r.held.release();
        QTest::qWait(100);
        QCOMPARE(changed.count(), 0);
        QVERIFY(r.manager->contacts().isEmpty());
        QVERIFY(r.sent.isEmpty());
    }

    void signedOutNeverUploads()
    {
        ManagerRig r;
        r.consent();
        r.signedIn = false;
        r.make();
        QVERIFY(r.readOnce());
        QCOMPARE(r.manager->contacts().size(), 3);
        QTest::qWait(50);
        QVERIFY(r.sent.isEmpty());
    }

    // A failed upload stores nothing, so the next read tries again.
    void aFailedUploadIsTriedAgain()
    {
        ManagerRig r;
        r.consent();
        r.failUploads = true;
        r.make();
        QVERIFY(r.readOnce());
        QTRY_COMPARE(r.sent.size(), 1);
        QTRY_VERIFY(!r.manager->isUploading());
        QVERIFY(!r.signatureStored());
        r.failUploads = false;
        r.manager->refresh();
        QVERIFY(r.readOnce());
        QTRY_COMPARE(r.sent.size(), 2);
        QTRY_VERIFY(r.signatureStored());
    }

    void aCardCallsTheNormalisedNumber_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QList<QUrl>>("launched");
        QTest::newRow("international") << "+1 (555) 123-4567" << QList<QUrl>{QUrl("tel:+15551234567")};
        QTest::newRow("no digits: no link") << "+ -" << QList<QUrl>{};
    }
    void aCardCallsTheNormalisedNumber()
    {
        QFETCH(QString, number);
        QFETCH(QList<QUrl>, launched);
        ManagerRig r;
        r.make();
        r.manager->callPhoneNumber(number);
        QCOMPARE(r.launcher.launched, launched);
    }
};

VANTORIX_TEST(ContactsManagerTest)
#include "tst_ContactsManager.moc"

#include "support/TestRunner.h"

#include "ContactsRig.h"

#include "contacts/DictationContacts.h"
#include "foundation/ToastType.h"
#include "pipeline/ContentViewModel.h"
#include "platform/Clock.h"

#include <QSignalSpy>
#include <QTest>

namespace {

struct DictationRig : ContactsRig {
    ManualClock clock;
    DictationContacts contacts{access, uploads, launcher};
    std::unique_ptr<ContentViewModel> vm;
    DictationRig()
    {
        settings->setString(QStringLiteral("connected_user_email"), QStringLiteral("ann@example.com"));
        ContentViewModel::Services s;
        s.defaults = settings.get();
        s.clock = &clock;
        s.scheduler = &clock;
        s.contacts = &access;
        s.accessToken = [this] { return signedIn ? std::optional<QString>("tok") : std::nullopt; };
        s.fetchModelCatalog = false;
        s.roles.contactsSync = &contacts;
        vm = std::make_unique<ContentViewModel>(s);
        contacts.attach(*vm);
    }
    ContactInfo contact(const QString &first, const QString &number)
    {
        ContactInfo c;
        c.firstName = first;
        c.phoneNumber = number;
        return c;
    }
};

} // namespace

class DictationContactsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void notDeterminedReadsNothing()
    {
        DictationRig r;
        QSignalSpy granted(r.vm.get(), &ContentViewModel::contactsPermissionGrantedChanged);
        r.vm->checkContactsPermission();
        QTest::qWait(100);
        QVERIFY(!r.vm->contactsPermissionGranted());
        QCOMPARE(r.book.fetchCount(), 0);
        QVERIFY(r.sent.isEmpty());
    }

    void grantedReadsPublishesAndUploadsOnce()
    {
        DictationRig r;
        r.consent();
        QSignalSpy read(&r.contacts, &DictationContacts::readFinished);
        r.vm->checkContactsPermission();
        QVERIFY(read.wait(5000));
        QVERIFY(r.vm->contactsPermissionGranted());
        QCOMPARE(r.vm->contacts().size(), 3);
        QTRY_COMPARE(r.sent.size(), 1);
        QTRY_VERIFY(r.signatureStored());
        // A second start with the same book: no upload.
        r.vm->checkContactsPermission();
        QVERIFY(read.wait(5000));
        QTest::qWait(50);
        QCOMPARE(r.sent.size(), 1);
    }

    // The view model's failed read empties its list and decides nothing.
    void aFailedReadEmptiesTheList()
    {
        DictationRig r;
        r.consent();
        r.book.setFailure(QStringLiteral("gone"), 2);
        QSignalSpy read(&r.contacts, &DictationContacts::readFinished);
        r.vm->checkContactsPermission();
        QVERIFY(read.wait(5000));
        QVERIFY(r.vm->contacts().isEmpty());
        QTest::qWait(50);
        QVERIFY(r.sent.isEmpty());
    }

    void choosingAContact_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("handlerTakesIt");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("toastType");
        QTest::addColumn<QList<QUrl>>("launched");
        QTest::addColumn<bool>("functionCall");
        QTest::newRow("blank number") << " \n"
                                      << true << "No phone number for Ann" << int(ToastType::Info) << QList<QUrl>{}
                                      << false;
        QTest::newRow("the handler refuses") << "+44 20 7946 0958" << false << "Failed to make call"
                                             << int(ToastType::Error) << QList<QUrl>{QUrl("tel:+442079460958")} << true;
        QTest::newRow("the handler takes it")
            << "+44 20 7946 0958" << true << "Calling Ann..." << int(ToastType::Success)
            << QList<QUrl>{QUrl("tel:+442079460958")} << true;
        QTest::newRow("no digits") << "ext" << true << "Invalid phone number" << int(ToastType::Error) << QList<QUrl>{}
                                   << true;
    }
    void choosingAContact()
    {
        QFETCH(QString, number);
        QFETCH(bool, handlerTakesIt);
        QFETCH(QString, toast);
        QFETCH(int, toastType);
        QFETCH(QList<QUrl>, launched);
        QFETCH(bool, functionCall);
        DictationRig r;
        r.launcher.succeeds = handlerTakesIt;
        r.contacts.selectContact(r.contact(QStringLiteral("Ann"), number));
        QTRY_COMPARE(r.vm->toastMessage(), toast);
        QCOMPARE(int(r.vm->toastType()), toastType);
        QCOMPARE(r.launcher.launched, launched);
        QCOMPARE(r.vm->hasFunctionCalls(), functionCall);
        if (!functionCall) {
            QVERIFY(r.vm->take().functionCalls.isEmpty());
            return;
        }
        QCOMPARE(r.vm->take().functionCalls.size(), 1);
        const FunctionCall &call = r.vm->take().functionCalls.first();
        QCOMPARE(call.name, QStringLiteral("call_phone_number"));
        QCOMPARE(call.status, QStringLiteral("pending"));
        QCOMPARE(call.arguments.value("phone_number").toString(), number);
        QCOMPARE(call.arguments.value("contact_name").toString(), QStringLiteral("Ann"));
    }
};

VANTORIX_TEST(DictationContactsTest)
#include "tst_DictationContacts.moc"

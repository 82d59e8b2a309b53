#include "support/TestRunner.h"

#include "ContactsRig.h"

#include "contacts/ContactsPageModel.h"

#include <QSignalSpy>
#include <QTest>

namespace {

struct PageRig : ContactsRig {
    std::unique_ptr<ContactsManager> manager;
    std::unique_ptr<ContactsPageModel> model;
    QList<ContactInfo> selected;
    int privacyOpened = 0;
    void make()
    {
        manager = std::make_unique<ContactsManager>(
            ContactsManager::Collaborators{access, uploads, launcher, [this] { return signedIn; }});
        ContactsPageModel::Actions a;
        a.selectContact = [this](const ContactInfo &c) { selected << c; };
        a.openPrivacySettings = [this] { ++privacyOpened; };
        model = std::make_unique<ContactsPageModel>(*manager, a);
        QSignalSpy read(manager.get(), &ContactsManager::readFinished);
        QVERIFY(read.wait(5000));
    }
};

} // namespace

class ContactsPageModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensOnContactsWithAnEmptySearch()
    {
        PageRig r;
        r.make();
        QCOMPARE(r.model->mode(), ContactsPageModel::Mode::Contacts);
        QCOMPARE(r.model->searchText(), QString());
        QCOMPARE(r.model->placeholder(), QStringLiteral("Search contacts..."));
    }

    // The four empty states of the contacts mode, and their buttons.
    void emptyStates_data()
    {
        QTest::addColumn<int>("book"); // the address book's status
        QTest::addColumn<bool>("consented");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("button");
        const int there = int(ContactsProvider::AuthorizationStatus::Authorized);
        QTest::newRow("not allowed yet")
            << there << false << false << ""
            << "Import Your Real Contacts"
            << "Allow access to your address book to show real people here and sync them to your account in the "
               "background."
            << "Allow Contacts Access";
        QTest::newRow("no address book service")
            << int(ContactsProvider::AuthorizationStatus::Restricted) << true << false << ""
            << "Contacts Access Disabled"
            << "No address book is available on this computer to load real contacts from."
            << "";
        QTest::newRow("address book refused")
            << int(ContactsProvider::AuthorizationStatus::Denied) << true << false << ""
            << "Contacts Access Disabled"
            << "Enable Contacts access in Settings to load real contacts into Vantorix."
            << "Open Privacy Settings";
        QTest::newRow("empty address book") << there << true << true << ""
                                            << "No Contacts Found"
                                            << "No contacts were found in your address book."
                                            << "";
        QTest::newRow("no match") << there << true << false << "zz"
                                  << "No matches found"
                                  << ""
                                  << "";
        QTest::newRow("a blank matches nothing in an empty book") << there << true << true << " "
                                                                  << "No matches found"
                                                                  << ""
                                                                  << "";
    }
    void emptyStates()
    {
        QFETCH(int, book);
        QFETCH(bool, consented);
        QFETCH(bool, empty);
        QFETCH(QString, search);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, button);
        PageRig r;
        r.book.setAuthorizationStatus(ContactsProvider::AuthorizationStatus(book));
        if (consented)
            r.consent();
        if (empty)
            r.book.setContacts({});
        r.make();
        r.model->setSearchText(search);
        const ContactsPageModel::EmptyState s = r.model->emptyState();
        QCOMPARE(s.title, title);
        QCOMPARE(s.message, message);
        QCOMPARE(s.button, button);
        // The sync line only with access.
        QCOMPARE(r.model->syncLine().shown, r.manager->hasPermission());
    }

    void allowingAccessLeadsToTheGrid()
    {
        PageRig r;
        r.make();
        QCOMPARE(r.model->content(), ContactsPageModel::Content::Import);
        QSignalSpy read(r.manager.get(), &ContactsManager::readFinished);
        r.model->allowAccess();
        QCOMPARE(r.model->content(), ContactsPageModel::Content::Spinner);
        QVERIFY(read.wait(5000));
        QCOMPARE(r.model->content(), ContactsPageModel::Content::Grid);
        QCOMPARE(r.model->visibleContacts().size(), 3);
        r.model->setSearchText(QStringLiteral("bo"));
        QCOMPARE(r.model->visibleContacts().size(), 1);
    }

    void syncLineFollowsTheUpload()
    {
        PageRig r;
        r.consent();
        r.holdUploads = true;
        r.make();
        QTRY_VERIFY(r.model->syncLine().syncing);
        QCOMPARE(r.model->syncLine().text, QStringLiteral("Syncing contacts to your account..."));
        r.gate.open();
        QTRY_VERIFY(!r.model->syncLine().syncing);
        QCOMPARE(r.model->syncLine().text, QStringLiteral("Using contacts from your address book"));
    }

    void callsMode_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("content");
        QTest::newRow("empty") << "" << int(ContactsPageModel::Content::NoCalls);
        QTest::newRow("a blank") << " " << int(ContactsPageModel::Content::CallSearch);
    }
    void callsMode()
    {
        QFETCH(QString, search);
        QFETCH(int, content);
        PageRig r;
        r.consent();
        r.make();
        r.model->setSearchText(search);
        r.model->setMode(ContactsPageModel::Mode::Calls);
        QCOMPARE(int(r.model->content()), content);
        QCOMPARE(r.model->placeholder(), QStringLiteral("Search calls..."));
        QCOMPARE(r.model->searchText(), search);
        QVERIFY(!r.model->syncLine().shown);
        if (search.isEmpty())
            QCOMPARE(r.model->emptyState().title, QStringLiteral("No Recent Calls Yet"));
    }

    void cardActions()
    {
        PageRig r;
        r.make();
        ContactInfo blank;
        blank.firstName = QStringLiteral("Ann");
        blank.phoneNumber = QStringLiteral("  ");
        r.model->callRequested(blank);
        QVERIFY(r.launcher.launched.isEmpty());
        ContactInfo ann = blank;
        ann.phoneNumber = QStringLiteral(" +44 20 7946 0958 ");
        r.model->callRequested(ann);
        QCOMPARE(r.launcher.launched, QList<QUrl>{QUrl("tel:+442079460958")});
        r.model->tapped(ann);
        QCOMPARE(r.selected.size(), 1);
        r.model->openPrivacySettings();
        QCOMPARE(r.privacyOpened, 1);
    }

    void columns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("narrow") << 400 << 1;
        QTest::newRow("just short of two") << 623 << 1;
        QTest::newRow("just two") << 624 << 2;
        QTest::newRow("640 px") << 640 << 2;
        QTest::newRow("wide") << 1000 << 3;
    }
    void columns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(ContactsPageModel::columnsFor(width), columns);
    }
};

VANTORIX_TEST(ContactsPageModelTest)
#include "tst_ContactsPageModel.moc"

#include "app/ContactsWiring.h"

#include "app/AccountWiring.h"
#include "app/AppServices.h"
#include "app/Pages.h"
#include "app/TrayWiring.h"
#include "app/FeatureContext.h"

#include "account/PrivacyPane.h"
#include "api/APIService.h"
#include "contacts/ContactUploads.h"
#include "contacts/ContactsAccess.h"
#include "contacts/ContactsManager.h"
#include "contacts/ContactsPageModel.h"
#include "contacts/DictationContacts.h"
#include "contacts/views/ContactsPageView.h"
#include "foundation/FileLog.h"
#include "pipeline/ContentViewModel.h"

#include <QPointer>

namespace wiring {
namespace {

// The dictation's check of the address book at launch: with access given it
// reads and uploads the contacts (the view model's contacts sync).
class ContactsPermission : public Feature {
public:
    explicit ContactsPermission(TrayDictation &dictation) : m_dictation(dictation) {}
    QString name() const override { return QStringLiteral("contacts permission"); }
    bool hasSomethingToStop() const override { return false; }
    void start() override
    {
        if (ContentViewModel *vm = m_dictation.viewModel())
            vm->checkContactsPermission();
    }

private:
    TrayDictation &m_dictation;
};

// What the page is made over, kept with the window.
struct ContactsPageParts : QObject {
    ContactsPageParts(AccountShell &account, DictationContacts *dictation, QObject *owner)
        : QObject(owner),
          manager({account.app().contacts(), account.app().contactUploads(), account.app().uriLauncher(),
                   [&account] { return account.api().hasConnectedSession(); }},
                  this),
          model(manager, actions(account, dictation), this)
    {}
    static ContactsPageModel::Actions actions(AccountShell &account, DictationContacts *dictation)
    {
        ContactsPageModel::Actions a;
        QPointer<DictationContacts> contacts(dictation);
        a.selectContact = [contacts](const ContactInfo &contact) {
            if (contacts)
                contacts->selectContact(contact);
            else
                verboseLog(QStringLiteral("[ContactsWiring] contact call: not available"));
        };
        a.openPrivacySettings = [&account] { account.showPermissionHelp(PrivacyPane::Contacts); };
        return a;
    }
    ContactsManager manager;
    ContactsPageModel model;
};

} // namespace

std::unique_ptr<Feature> contactsFeature(const FeatureContext &context)
{
    return std::make_unique<ContactsPermission>(context.dictation);
}

void addContactsPage(DesktopPages &pages, PageParts &parts)
{
    // The store reads the address book when it is made: it is made with the
    // page's first showing, not with the window.
    auto *holder = new QObject(&parts.owner);
    AccountShell *account = &parts.account;
    DictationContacts *dictation = parts.options.contacts;
    auto kept = std::make_shared<QPointer<ContactsPageParts>>();
    DesktopPage page;
    page.make = [holder, account, dictation, kept](const PageActions &) -> QWidget * {
        if (!*kept)
            *kept = new ContactsPageParts(*account, dictation, holder);
        return new ContactsPageView((*kept)->model);
    };
    page.kept = true;
    pages.add(AppTab::Contacts, std::move(page));
}

} // namespace wiring

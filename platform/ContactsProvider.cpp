#include "platform/ContactsProvider.h"

#include "platform/InstalledInstance.h"

namespace {
// Until the wiring installs a provider: an empty address book that is never asked.
class NoAddressBook : public ContactsProvider {
public:
    AuthorizationStatus authorizationStatus() const override { return AuthorizationStatus::Restricted; }
    void requestAccess(AccessCompletion completion) override
    {
        if (completion)
            completion(false, QString());
    }
    FetchResult fetchContacts() override { return {}; }
};
} // namespace

ContactsProvider &ContactsProvider::shared()
{
    ContactsProvider *p = installedInstance<ContactsProvider>().load();
    if (!p) {
        // Until the wiring installs a provider, the address book is empty and never asked.
        static NoAddressBook fallback;
        ContactsProvider *expected = nullptr;
        installedInstance<ContactsProvider>().compare_exchange_strong(expected, &fallback);
        p = installedInstance<ContactsProvider>().load();
    }
    return *p;
}

void ContactsProvider::installShared(ContactsProvider *provider)
{
    installedInstance<ContactsProvider>().store(provider);
}

QString ContactsProvider::statusName(AuthorizationStatus status)
{
    switch (status) {
    case AuthorizationStatus::NotDetermined:
        return QStringLiteral("notDetermined");
    case AuthorizationStatus::Restricted:
        return QStringLiteral("restricted");
    case AuthorizationStatus::Denied:
        return QStringLiteral("denied");
    case AuthorizationStatus::Authorized:
        return QStringLiteral("authorized");
    }
    return QStringLiteral("unknown");
}

#include "platform/ContactsProvider.h"
#include "platform/memory/MemoryContactsProvider.h"

#include "platform/InstalledInstance.h"

ContactsProvider &ContactsProvider::shared()
{
    ContactsProvider *p = installedInstance<ContactsProvider>().load();
    if (!p) {
        // Until the wiring installs a provider, the address book is empty and never asked.
        static MemoryContactsProvider fallback(AuthorizationStatus::Restricted);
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

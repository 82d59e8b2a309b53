#include "platform/ContactsProvider.h"
#include "platform/memory/MemoryContactsProvider.h"

#include <atomic>

namespace {
std::atomic<ContactsProvider *> g_shared{nullptr};
}

ContactsProvider &ContactsProvider::shared()
{
    ContactsProvider *p = g_shared.load();
    if (!p) {
        // Until the wiring installs a provider, the address book is empty and never asked.
        static MemoryContactsProvider fallback(AuthorizationStatus::Restricted);
        ContactsProvider *expected = nullptr;
        g_shared.compare_exchange_strong(expected, &fallback);
        p = g_shared.load();
    }
    return *p;
}

void ContactsProvider::installShared(ContactsProvider *provider) { g_shared.store(provider); }

QString ContactsProvider::statusName(AuthorizationStatus status)
{
    switch (status) {
    case AuthorizationStatus::NotDetermined: return QStringLiteral("notDetermined");
    case AuthorizationStatus::Restricted: return QStringLiteral("restricted");
    case AuthorizationStatus::Denied: return QStringLiteral("denied");
    case AuthorizationStatus::Authorized: return QStringLiteral("authorized");
    }
    return QStringLiteral("unknown");
}

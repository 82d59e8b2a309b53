#include "platform/linux/LinuxContactsProvider.h"

ContactsProvider::AuthorizationStatus LinuxContactsProvider::authorizationStatus() const
{
    return AuthorizationStatus::Restricted;
}

void LinuxContactsProvider::requestAccess(AccessCompletion completion)
{
    if (completion)
        completion(false, unavailableMessage());
}

ContactsProvider::FetchResult LinuxContactsProvider::fetchContacts()
{
    return {{}, unavailableMessage()};
}

QString LinuxContactsProvider::unavailableMessage()
{
    return QStringLiteral("No address book is available on this system");
}

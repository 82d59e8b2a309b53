#include "contacts/ContactsAccess.h"

#include "contacts/ContactsSettings.h"

#include "platform/UserDefaults.h"

ContactsAccess::ContactsAccess(ContactsProvider &addressBook, UserDefaults &defaults)
    : m_book(addressBook), m_defaults(defaults)
{}

bool ContactsAccess::consented() const
{
    return settings::read(m_defaults, contactssettings::kAccess);
}

void ContactsAccess::revoke()
{
    settings::remove(m_defaults, contactssettings::kAccess);
}

ContactsProvider::AuthorizationStatus ContactsAccess::authorizationStatus() const
{
    const AuthorizationStatus book = m_book.authorizationStatus();
    if (book == AuthorizationStatus::Restricted || book == AuthorizationStatus::Denied)
        return book;
    return consented() ? AuthorizationStatus::Authorized : AuthorizationStatus::NotDetermined;
}

void ContactsAccess::requestAccess(AccessCompletion completion)
{
    const AuthorizationStatus book = m_book.authorizationStatus();
    if (book == AuthorizationStatus::Restricted || book == AuthorizationStatus::Denied) {
        if (completion)
            completion(false, QStringLiteral("No address book is available on this system"));
        return;
    }
    settings::write(m_defaults, contactssettings::kAccess, true);
    if (completion)
        completion(true, QString());
}

ContactsProvider::FetchResult ContactsAccess::fetchContacts()
{
    if (authorizationStatus() != AuthorizationStatus::Authorized)
        return {{}, notAuthorizedMessage()};
    return m_book.fetchContacts();
}

QString ContactsAccess::notAuthorizedMessage()
{
    return QStringLiteral("Access to the address book was not allowed");
}

#pragma once
// The address book as the program may use it. A desktop gives every program
// of the user its address book, and asks no one: the user's press of "Allow
// Contacts Access" is the consent, stored under contactssettings::kAccess.
// Until then the status is NotDetermined and nothing is read; an address book
// that is not there (Restricted) stays Restricted whatever was consented.
//
// authorizationStatus() asks the address book, which may wait on the session
// bus: call it off the main thread, as fetchContacts().

#include "platform/ContactsProvider.h"

class UserDefaults;

class ContactsAccess : public ContactsProvider {
public:
    ContactsAccess(ContactsProvider &addressBook, UserDefaults &defaults);

    AuthorizationStatus authorizationStatus() const override;
    // Consents when the address book is there; completes on the calling thread.
    void requestAccess(AccessCompletion completion) override;
    // An error and nothing read unless authorized.
    FetchResult fetchContacts() override;

    bool consented() const;
    // Takes the consent back: the status is NotDetermined again.
    void revoke();

    static QString notAuthorizedMessage();

private:
    ContactsProvider &m_book;
    UserDefaults &m_defaults;
};

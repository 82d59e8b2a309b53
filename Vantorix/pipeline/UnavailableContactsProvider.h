#pragma once
// The address book where none is connected: access cannot be given.

#include "platform/ContactsProvider.h"

class UnavailableContactsProvider : public ContactsProvider {
public:
    AuthorizationStatus authorizationStatus() const override { return AuthorizationStatus::Restricted; }
    void requestAccess(AccessCompletion completion) override
    {
        completion(false, QStringLiteral("The address book is not available."));
    }
    FetchResult fetchContacts() override { return {{}, QStringLiteral("The address book is not available.")}; }
};

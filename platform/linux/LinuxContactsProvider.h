#pragma once
#include "platform/ContactsProvider.h"

// This desktop has no address-book service: the status is Restricted, an
// access request is refused and a read fails without contacts.
class LinuxContactsProvider : public ContactsProvider {
public:
    AuthorizationStatus authorizationStatus() const override;
    void requestAccess(AccessCompletion completion) override;
    FetchResult fetchContacts() override;

    static QString unavailableMessage();
};

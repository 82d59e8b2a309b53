#pragma once
// The desktop's address book service (its registry of address books and each
// book's contacts, over the session bus): every enabled address book is read
// in turn, each contact as its book's identifier "/" the contact's own, its
// given, family and organisation names and its telephone numbers in the
// card's order (the value only; a parameter the service adds is not part of
// the number).
//
// A read runs on the calling thread with a main context of its own, so it
// needs no event loop and leaves the program's alone. The first connection to
// the service may start it (seconds, cold), so it waits up to
// kFirstConnectSeconds; later ones kConnectSeconds. A read past
// kReadDeadlineMs fails with what was read before it.
//
// Built into the module vantorix_address_book.so (linux/LinuxContactsProvider
// loads it at the first read), so the service's libraries stay out of the
// program until then.

#include "platform/ContactsProvider.h"

#include <atomic>

class EdsAddressBook : public ContactsProvider {
public:
    static constexpr int kFirstConnectSeconds = 15;
    static constexpr int kConnectSeconds = 5;
    static constexpr int kReadDeadlineMs = 10000;

    EdsAddressBook() = default;

    // The service is there when this module is in use: the status is decided
    // by the loader (linux/LinuxContactsProvider).
    AuthorizationStatus authorizationStatus() const override { return AuthorizationStatus::Authorized; }
    void requestAccess(AccessCompletion completion) override;
    FetchResult fetchContacts() override;

    // Test and benchmark seam: the deadline of one book's read.
    void setReadDeadlineMs(int ms) { m_deadlineMs = ms; }

private:
    std::atomic<bool> m_connectedOnce{false};
    std::atomic<int> m_deadlineMs{kReadDeadlineMs};
};

#pragma once
// The desktop's address book service (its registry of address books and each
// book's contacts, over the session bus): every enabled address book is read
// in turn, each contact as its book's identifier "/" the contact's own, its
// given, family and organisation names and its telephone numbers in the
// card's order (the value only; a parameter the service adds is not part of
// the number).
//
// A read runs on the calling thread with the main context this object keeps
// (pushed for the read, one read at a time), so it needs no event loop and
// leaves the program's alone; the registry and each book's connection are
// kept for the next read, and a book whose read failed is connected afresh.
// The first call to the service may start it (seconds, cold), so it may take
// up to kFirstConnectSeconds; later ones kConnectSeconds. A read past
// kReadDeadlineMs fails with what was read before it.
//
// A card the service hands over unparsed is read from its text (the four
// fields only), which costs a fraction of parsing it whole.
//
// Built into the module vantorix_address_book.so (linux/LinuxContactsProvider
// loads it at the first read), so the service's libraries stay out of the
// program until then.

#include "platform/ContactsProvider.h"

#include <QByteArray>
#include <QHash>
#include <atomic>
#include <mutex>

typedef struct _GMainContext GMainContext;
typedef struct _ESourceRegistry ESourceRegistry;
typedef struct _EClient EClient;

class EdsAddressBook : public ContactsProvider {
public:
    static constexpr int kFirstConnectSeconds = 15;
    static constexpr int kConnectSeconds = 5;
    static constexpr int kReadDeadlineMs = 10000;

    EdsAddressBook();
    ~EdsAddressBook() override;
    EdsAddressBook(const EdsAddressBook &) = delete;
    EdsAddressBook &operator=(const EdsAddressBook &) = delete;

    // The service is there when this module is in use: the status is decided
    // by the loader (linux/LinuxContactsProvider).
    AuthorizationStatus authorizationStatus() const override { return AuthorizationStatus::Authorized; }
    void requestAccess(AccessCompletion completion) override;
    FetchResult fetchContacts() override;

    // Test and benchmark seam: the deadline of one book's read.
    void setReadDeadlineMs(int ms) { m_deadlineMs = ms; }

    // One card's text (vCard 3.0) read into a contact of the book `bookUid`.
    static AddressBookContact fromCardText(const QByteArray &card, const QString &bookUid);

private:
    std::mutex m_reading;
    GMainContext *m_context = nullptr;
    ESourceRegistry *m_registry = nullptr;
    QHash<QString, EClient *> m_clients;
    std::atomic<bool> m_connectedOnce{false};
    std::atomic<int> m_deadlineMs{kReadDeadlineMs};
};

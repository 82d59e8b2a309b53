#pragma once
// The address book: its authorization status and a read of every contact's
// names and phone numbers.
//
// Implementations: memory/MemoryContactsProvider (tests) and
// linux/LinuxContactsProvider, the desktop's address book service (Restricted
// where the session bus has none). The program reads it through its consent,
// contacts/ContactsAccess.
//
// authorizationStatus() and fetchContacts() may block (the session bus):
// call them off the main thread. requestAccess()'s completion may run on any
// thread (possibly before requestAccess returns) and must hop to the main
// thread itself.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// One contact as the address book holds it: the four fields the application
// reads, plus the store's own stable identifier of the contact.
struct AddressBookContact {
    QString identifier; // stable within one address book
    QString givenName;
    QString familyName;
    QString organizationName;
    QStringList phoneNumbers; // each number's text as stored, in address-book order

    bool operator==(const AddressBookContact &) const = default;
};

class ContactsProvider {
public:
    enum class AuthorizationStatus {
        NotDetermined, // never asked; requestAccess() may prompt
        Restricted, // access cannot be given (also: no address book on this system)
        Denied, // the user refused
        Authorized,
    };

    // A read of the address book. When the read fails part way, `contacts`
    // holds what was read before the failure and `error` describes it.
    struct FetchResult {
        QList<AddressBookContact> contacts;
        std::optional<QString> error;
        bool ok() const { return !error.has_value(); }
    };

    using AccessCompletion = std::function<void(bool granted, const QString &error)>;

    virtual ~ContactsProvider() = default;

    virtual AuthorizationStatus authorizationStatus() const = 0;
    // Asks for access to the contacts (a prompt where the system has one).
    virtual void requestAccess(AccessCompletion completion) = 0;
    // Reads every contact; an empty, error-free result when access is not
    // authorized is not guaranteed: callers check the status first.
    virtual FetchResult fetchContacts() = 0;

    static QString statusName(AuthorizationStatus status);
};

// The choice when nothing is wired: an empty address book that is never asked.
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

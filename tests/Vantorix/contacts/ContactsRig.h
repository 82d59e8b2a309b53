#pragma once
// The contacts feature over memory collaborators: an address book (its
// service present), the user's consent in memory settings, a session manager
// whose upload the test holds, fails or answers, and a "tel:" launcher that
// records what it was given.

#include "contacts/ContactUploads.h"
#include "contacts/ContactsAccess.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/VantorixSessionManager.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemoryContactsProvider.h"
#include "platform/memory/MemorySecretStore.h"
#include "platform/memory/MemoryUriLauncher.h"

#include <QCoroSignal>
#include <QObject>
#include <QSemaphore>
#include <memory>
#include <stdexcept>

// Opened by the test to let held uploads answer.
class UploadGate : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

// An address book whose reads wait until the test lets them go.
class HeldAddressBook : public ContactsProvider {
public:
    explicit HeldAddressBook(ContactsProvider &book) : m_book(book) {}
    AuthorizationStatus authorizationStatus() const override { return m_book.authorizationStatus(); }
    void requestAccess(AccessCompletion completion) override { m_book.requestAccess(std::move(completion)); }
    FetchResult fetchContacts() override
    {
        if (hold)
            m_release.acquire();
        return m_book.fetchContacts();
    }
    void release() { m_release.release(); }
    bool hold = false;

private:
    ContactsProvider &m_book;
    QSemaphore m_release;
};

inline AddressBookContact rigContact(const QString &id, const QString &given, const QStringList &numbers)
{
    return AddressBookContact{id, given, QStringLiteral("Lund"), QString(), numbers};
}

struct ContactsRig {
    std::shared_ptr<UserDefaults> settings = std::make_shared<UserDefaults>();
    MemorySecretStore secrets;
    NotificationCenter notifications;
    SessionCredentialStore credentials{[this]() -> SecretStore & { return secrets; },
                                       [this]() -> UserDefaults & { return *settings; }};
    MemoryContactsProvider book{ContactsProvider::AuthorizationStatus::Authorized,
                                {rigContact("a", "Ann", {"+44 20 7946 0958"}), rigContact("b", "Bob", {"555-0101"}),
                                 rigContact("c", "Cy", {"555-0102"})}};
    HeldAddressBook held{book};
    ContactsAccess access{held, *settings};
    UploadGate gate;
    bool holdUploads = false;
    bool failUploads = false;
    QList<QList<ContactInfo>> sent;
    VantorixSessionManager session{{[this]() -> UserDefaults & { return *settings; },
                                    credentials,
                                    [] { return std::optional<QString>(QStringLiteral("machine")); },
                                    notifications,
                                    [this](QList<ContactInfo> contacts) { return upload(std::move(contacts)); },
                                    {}}};
    ContactUploads uploads{session};
    MemoryUriLauncher launcher;
    bool signedIn = true;

    QCoro::Task<ContactSyncResponse> upload(QList<ContactInfo> contacts)
    {
        sent.append(contacts);
        const qint64 n = contacts.size();
        if (holdUploads)
            co_await qCoro(&gate, &UploadGate::opened);
        if (failUploads)
            throw std::runtime_error("The network connection was lost.");
        co_return ContactSyncResponse{true, n, 0, n};
    }

    void consent() { settings->setBool(QStringLiteral("vantorix.contacts.access"), true); }
    bool signatureStored() const { return settings->string(QStringLiteral("contactsUploadSignature")).has_value(); }
};

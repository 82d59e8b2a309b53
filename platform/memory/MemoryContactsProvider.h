#pragma once
#include "platform/ContactsProvider.h"

#include <QMutex>

// An address book in memory. Tests set the status, the contacts, the answer
// to an access request and a failing read, and count the calls.
// Thread-safe: fetchContacts() may run on a worker thread.
class MemoryContactsProvider : public ContactsProvider {
public:
    explicit MemoryContactsProvider(AuthorizationStatus status = AuthorizationStatus::NotDetermined,
                                    QList<AddressBookContact> contacts = {});

    AuthorizationStatus authorizationStatus() const override;
    // Completes at once on the calling thread. While NotDetermined the status
    // becomes Authorized or Denied by the configured answer; otherwise the
    // answer is whether the status is Authorized.
    void requestAccess(AccessCompletion completion) override;
    // Answers with the contacts while Authorized; an error otherwise, or when
    // a failure was set (after `failAfter` contacts).
    FetchResult fetchContacts() override;

    // Test controls.
    void setAuthorizationStatus(AuthorizationStatus status);
    void setContacts(QList<AddressBookContact> contacts);
    void setAccessAnswer(bool grant);
    // The next reads fail with `message` after handing over the first
    // `failAfter` contacts; nullopt clears the failure.
    void setFailure(std::optional<QString> message, int failAfter = 0);

    int fetchCount() const;
    int accessRequestCount() const;

private:
    mutable QMutex m_mutex;
    AuthorizationStatus m_status;
    QList<AddressBookContact> m_contacts;
    bool m_grant = true;
    std::optional<QString> m_failure;
    int m_failAfter = 0;
    int m_fetches = 0;
    int m_requests = 0;
};

#include "platform/memory/MemoryContactsProvider.h"

MemoryContactsProvider::MemoryContactsProvider(AuthorizationStatus status, QList<AddressBookContact> contacts)
    : m_status(status), m_contacts(std::move(contacts))
{}

ContactsProvider::AuthorizationStatus MemoryContactsProvider::authorizationStatus() const
{
    QMutexLocker lock(&m_mutex);
    return m_status;
}

void MemoryContactsProvider::requestAccess(AccessCompletion completion)
{
    bool granted = false;
    {
        QMutexLocker lock(&m_mutex);
        ++m_requests;
        if (m_status == AuthorizationStatus::NotDetermined)
            m_status = m_grant ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
        granted = m_status == AuthorizationStatus::Authorized;
    }
    if (completion)
        completion(granted, QString());
}

ContactsProvider::FetchResult MemoryContactsProvider::fetchContacts()
{
    QMutexLocker lock(&m_mutex);
    ++m_fetches;
    if (m_status != AuthorizationStatus::Authorized)
        return {{}, QStringLiteral("Access to the contacts was not granted")};
    if (m_failure)
        return {m_contacts.mid(0, qMax(0, m_failAfter)), m_failure};
    return {m_contacts, std::nullopt};
}

void MemoryContactsProvider::setAuthorizationStatus(AuthorizationStatus status)
{
    QMutexLocker lock(&m_mutex);
    m_status = status;
}

void MemoryContactsProvider::setContacts(QList<AddressBookContact> contacts)
{
    QMutexLocker lock(&m_mutex);
    m_contacts = std::move(contacts);
}

void MemoryContactsProvider::setAccessAnswer(bool grant)
{
    QMutexLocker lock(&m_mutex);
    m_grant = grant;
}

void MemoryContactsProvider::setFailure(std::optional<QString> message, int failAfter)
{
    QMutexLocker lock(&m_mutex);
    m_failure = std::move(message);
    m_failAfter = failAfter;
}

int MemoryContactsProvider::fetchCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_fetches;
}

int MemoryContactsProvider::accessRequestCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

#include "platform/memory/MemorySecretStore.h"

SecretStore::ReadResult MemorySecretStore::read(const QString &service, const QString &account)
{
    QMutexLocker lock(&m_mutex);
    if (m_failing)
        return {Status::Error, {}, -1};
    auto it = m_items.constFind({service, account});
    if (it == m_items.constEnd())
        return {Status::NotFound, {}, 0};
    return {Status::Ok, it.value(), 0};
}

SecretStore::Status MemorySecretStore::add(const QString &service, const QString &account, const QByteArray &value)
{
    QMutexLocker lock(&m_mutex);
    if (m_failing || m_writesFailing)
        return Status::Error;
    if (m_items.contains({service, account}))
        return Status::Duplicate;
    m_items.insert({service, account}, value);
    ++m_adds;
    return Status::Ok;
}

SecretStore::Status MemorySecretStore::update(const QString &service, const QString &account, const QByteArray &value)
{
    QMutexLocker lock(&m_mutex);
    if (m_failing || m_writesFailing)
        return Status::Error;
    auto it = m_items.find({service, account});
    if (it == m_items.end())
        return Status::NotFound;
    it.value() = value;
    ++m_updates;
    return Status::Ok;
}

SecretStore::Status MemorySecretStore::remove(const QString &service, const QString &account)
{
    QMutexLocker lock(&m_mutex);
    if (m_failing)
        return Status::Error;
    return m_items.remove({service, account}) ? Status::Ok : Status::NotFound;
}

void MemorySecretStore::setFailing(bool failing)
{
    QMutexLocker lock(&m_mutex);
    m_failing = failing;
}

void MemorySecretStore::setWritesFailing(bool failing)
{
    QMutexLocker lock(&m_mutex);
    m_writesFailing = failing;
}

bool MemorySecretStore::contains(const QString &service, const QString &account) const
{
    QMutexLocker lock(&m_mutex);
    return m_items.contains({service, account});
}

QByteArray MemorySecretStore::value(const QString &service, const QString &account) const
{
    QMutexLocker lock(&m_mutex);
    return m_items.value({service, account});
}

int MemorySecretStore::itemCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_items.size());
}

int MemorySecretStore::addCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_adds;
}

int MemorySecretStore::updateCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_updates;
}

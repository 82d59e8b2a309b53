#include "platform/CachingSecretStore.h"

#include <QMutexLocker>

SecretStore::ReadResult CachingSecretStore::read(const QString &service, const QString &account)
{
    const Key key{service, account};
    const auto known = [this, &key]() -> std::optional<ReadResult> {
        QMutexLocker lock(&m_mutex);
        const auto it = m_known.constFind(key);
        if (it != m_known.constEnd())
            return *it;
        return std::nullopt;
    };
    if (auto hit = known())
        return *hit;
    // One read of the store at a time: a reader that waited here finds the
    // answer the one before it got (the launch reads the token ahead in the
    // background) instead of asking the keyring again.
    QMutexLocker reading(&m_readMutex);
    if (auto hit = known())
        return *hit;
    ReadResult result = m_store.read(service, account);
    if (result.status == Status::Ok || result.status == Status::NotFound) {
        QMutexLocker lock(&m_mutex);
        m_known.insert(key, result);
    }
    return result;
}

SecretStore::ReadResult CachingSecretStore::readAnew(const QString &service, const QString &account)
{
    QMutexLocker reading(&m_readMutex);
    ReadResult result = m_store.read(service, account);
    if (result.status == Status::Ok || result.status == Status::NotFound) {
        QMutexLocker lock(&m_mutex);
        m_known.insert(Key{service, account}, result);
    }
    return result;
}

std::optional<SecretStore::ReadResult> CachingSecretStore::readKnown(const QString &service, const QString &account)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_known.constFind(Key{service, account});
    if (it == m_known.constEnd())
        return std::nullopt;
    return *it;
}

SecretStore::Status CachingSecretStore::add(const QString &service, const QString &account, const QByteArray &value)
{
    const Status status = m_store.add(service, account, value);
    QMutexLocker lock(&m_mutex);
    if (status == Status::Ok)
        m_known.insert({service, account}, ReadResult{Status::Ok, value, 0});
    else
        m_known.remove({service, account}); // Duplicate: the stored value is not known here
    return status;
}

SecretStore::Status CachingSecretStore::update(const QString &service, const QString &account, const QByteArray &value)
{
    const Status status = m_store.update(service, account, value);
    QMutexLocker lock(&m_mutex);
    if (status == Status::Ok)
        m_known.insert({service, account}, ReadResult{Status::Ok, value, 0});
    else if (status == Status::NotFound)
        m_known.insert({service, account}, ReadResult{Status::NotFound, {}, 0});
    else
        m_known.remove({service, account});
    return status;
}

SecretStore::Status CachingSecretStore::remove(const QString &service, const QString &account)
{
    const Status status = m_store.remove(service, account);
    QMutexLocker lock(&m_mutex);
    if (status == Status::Ok || status == Status::NotFound)
        m_known.insert({service, account}, ReadResult{Status::NotFound, {}, 0});
    else
        m_known.remove({service, account});
    return status;
}

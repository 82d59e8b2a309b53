#pragma once
// Keeps what another secret store answered in memory, so a value is read from
// the desktop's keyring once and not on every key press. Writes go through to
// the store first and change the memory copy only when the store took them.
// A failed read (the keyring could not be reached) is not remembered: the next
// read asks again.
//
// Changes made to the keyring by other programs are not seen until this
// process starts again, except through readAnew (an item the user stores by
// hand); the application is the only writer of its own items.

#include "platform/SecretStore.h"

#include <QHash>
#include <QMutex>
#include <QPair>
#include <optional>

class CachingSecretStore : public SecretStore {
public:
    explicit CachingSecretStore(SecretStore &store) : m_store(store) {}

    ReadResult read(const QString &service, const QString &account) override;
    Status add(const QString &service, const QString &account, const QByteArray &value) override;
    Status update(const QString &service, const QString &account, const QByteArray &value) override;
    Status remove(const QString &service, const QString &account) override;
    std::optional<ReadResult> readKnown(const QString &service, const QString &account) override;
    // Asks the store and keeps its answer in place of the one known.
    ReadResult readAnew(const QString &service, const QString &account) override;

private:
    using Key = QPair<QString, QString>;
    SecretStore &m_store;
    QMutex m_mutex;
    QMutex m_readMutex; // held across a read of the store
    QHash<Key, ReadResult> m_known; // Ok or NotFound answers only
};

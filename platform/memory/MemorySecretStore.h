#pragma once
#include "platform/SecretStore.h"

#include <QHash>
#include <QMutex>
#include <QPair>

// Keeps secrets in memory; tests inspect it and can make it fail.
class MemorySecretStore : public SecretStore {
public:
    ReadResult read(const QString &service, const QString &account) override;
    Status add(const QString &service, const QString &account, const QByteArray &value) override;
    Status update(const QString &service, const QString &account, const QByteArray &value) override;
    Status remove(const QString &service, const QString &account) override;

    // Test controls.
    void setFailing(bool failing); // every call answers Error
    void setWritesFailing(bool failing); // adding and updating answer Error (a full disk); reads go on
    bool contains(const QString &service, const QString &account) const;
    QByteArray value(const QString &service, const QString &account) const;
    int itemCount() const;
    int addCount() const;
    int updateCount() const;

private:
    mutable QMutex m_mutex;
    QHash<QPair<QString, QString>, QByteArray> m_items;
    bool m_failing = false;
    bool m_writesFailing = false;
    int m_adds = 0;
    int m_updates = 0;
};

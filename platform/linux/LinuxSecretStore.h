#pragma once
#include "platform/SecretStore.h"

#include <QMutex>

// Generic passwords over the desktop's Secret Service (libsecret), one item
// per (service, account) under this application's own schema.
//
// Every call waits at most `timeoutMs`: a locked keyring whose unlock prompt
// is never answered, or a service that does not reply, answers Error instead
// of hanging. Error always means "the store could not be used" and never
// "there is no such item" (that is NotFound). Nothing is ever kept anywhere
// but in the Secret Service.
class LinuxSecretStore : public SecretStore {
public:
    explicit LinuxSecretStore(int timeoutMs = 5000);

    ReadResult read(const QString &service, const QString &account) override;
    Status add(const QString &service, const QString &account, const QByteArray &value) override;
    Status update(const QString &service, const QString &account, const QByteArray &value) override;
    Status remove(const QString &service, const QString &account) override;

    // The schema name under which items are stored.
    static const char *schemaName();

private:
    const int m_timeoutMs;
    QMutex m_mutex; // one call to the service at a time
};

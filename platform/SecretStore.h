#pragma once
// Generic passwords by (service, account), in place of the system keychain.
// Implementations: memory/MemorySecretStore (tests), linux/LinuxSecretStore
// (the desktop's Secret Service). There is never a plaintext fallback.
//
// Calls are synchronous and may come from any thread; implementations bound
// their own waiting time and answer Error rather than hang.

#include <QByteArray>
#include <QString>

#include <optional>

class SecretStore {
public:
    enum class Status {
        Ok,
        NotFound,
        Duplicate, // add() of an item that already exists
        Error, // the store could not be reached or refused
    };

    struct ReadResult {
        Status status = Status::NotFound;
        QByteArray value;
        int code = 0; // implementation's own error code, for diagnostics only
    };

    virtual ~SecretStore() = default;

    virtual ReadResult read(const QString &service, const QString &account) = 0;
    // Adds a new item; Duplicate when one exists already.
    virtual Status add(const QString &service, const QString &account, const QByteArray &value) = 0;
    // Changes the value of an existing item; NotFound when there is none.
    virtual Status update(const QString &service, const QString &account, const QByteArray &value) = 0;
    virtual Status remove(const QString &service, const QString &account) = 0;
    // The answer a read would give when the store has it at hand (kept in
    // memory), without waiting on anything; none when only a read can tell.
    virtual std::optional<ReadResult> readKnown(const QString &service, const QString &account)
    {
        Q_UNUSED(service);
        Q_UNUSED(account);
        return std::nullopt;
    }

    // A read that asks the keyring itself, past any copy kept in memory: for
    // an item another program may have stored since (the user's own key).
    virtual ReadResult readAnew(const QString &service, const QString &account) { return read(service, account); }

    static int statusCode(Status s);
};

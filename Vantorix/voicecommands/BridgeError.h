#pragma once
// Why the browser bridge could not carry out a task, as a sentence for the
// user. A transport failure of a request is a TransportError instead.

#include <QString>
#include <exception>

class BridgeError : public std::exception {
public:
    enum class Kind { projectMissing, startTimeout, http, uvMissing, busy, launchFailed };

    static BridgeError projectMissing(const QString &folder);
    static BridgeError startTimeout(const QString &logTail);
    // Another program listens on the bridge's port: ours cannot.
    static BridgeError portTaken(quint16 port);
    static BridgeError http(int status, const QString &message);
    static BridgeError uvMissing();
    static BridgeError busy();
    static BridgeError launchFailed(const QString &reason);

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    QString description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    BridgeError(Kind kind, QString description, int status = 0);

    Kind m_kind;
    QString m_description;
    int m_status;
    QByteArray m_what;
};

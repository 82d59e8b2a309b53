#pragma once
// One Vantorix per user: the first process listens on a user-only local
// socket; a later one hands over its URL (a sign-in callback) or asks the
// running one to come forward, and exits. A stale socket left by a crashed
// process is replaced.
//
// Messages are one line of UTF-8: "open <url>" or "reopen".

#include <QObject>
#include <QString>
#include <QUrl>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The socket name, per user ("vantorix-<uid>").
    static QString defaultName();

    explicit SingleInstance(QString name = defaultName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process became the running instance (it now listens).
    bool listen();

    // Sends the URL (or a reopen when empty) to the running instance; true when
    // it was delivered. Blocks for at most timeoutMs: only before the GUI runs.
    bool handOver(const QUrl &url, int timeoutMs = 2000) const;

Q_SIGNALS:
    void urlReceived(const QUrl &url);
    void reopenRequested();

private:
    void readFrom(class QLocalSocket *socket);

    QString m_name;
    QLocalServer *m_server = nullptr;
};

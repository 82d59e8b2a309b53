#pragma once
// One Vantorix per user: the first process listens on a local socket in the
// user's own runtime folder; a later one hands over its URL (a sign-in
// callback) or asks the running one to come forward, and exits. A stale socket
// left by a crashed process is replaced.
//
// Both sides check the other's user (SO_PEERCRED) before a byte is read or
// written, and a socket path, or a folder of it, that is not this user's alone
// is refused: another user of the machine can neither receive a start's link
// nor send one.
//
// Messages are one line of UTF-8: "open <url>" or "reopen".

#include <QObject>
#include <QString>
#include <QUrl>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The socket's file name inside the runtime folder.
    static QString defaultName();
    // The socket's path: $XDG_RUNTIME_DIR/<name>, or a folder of this user's
    // own in the temporary folder when the session names no runtime folder.
    static QString defaultPath();
    // Nothing when the folder exists, is a folder (not a link), belongs to
    // this user and no one else may enter it; otherwise why not.
    static QString privateFolderProblem(const QString &folder);

    explicit SingleInstance(QString path = defaultPath(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process became the running instance (it now listens).
    // False when another instance of this user runs, or when the socket's
    // place cannot be trusted (problem() says why).
    bool listen();
    QString problem() const { return m_problem; }

    // Sends the URL (or a reopen when empty) to the running instance; true when
    // it was delivered. Blocks for at most timeoutMs: only before the GUI runs.
    bool handOver(const QUrl &url, int timeoutMs = 2000) const;

Q_SIGNALS:
    void urlReceived(const QUrl &url);
    void reopenRequested();

private:
    void readFrom(class QLocalSocket *socket);
    QString placeProblem() const;

    QString m_path;
    QLocalServer *m_server = nullptr;
    QString m_problem;
};

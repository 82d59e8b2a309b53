#pragma once
// The connection of the next take upload, opened ahead: when a take starts its
// upload's connection is made (TCP, then the TLS handshake for https, the peer
// verified as TakeUpload verifies it), so the upload after the key's release
// pays no round trip of its own before the take goes out.
//
// One connection at most, to one origin; opening another origin's closes it.
// A connection the peer closes, or one that failed, is dropped here; TakeUpload
// then makes its own. Main thread.

#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>

class QTcpSocket;

class UploadConnections : public QObject {
    Q_OBJECT
public:
    explicit UploadConnections(QObject *parent = nullptr);
    ~UploadConnections() override;

    // Opens a connection to the request's origin with its TLS settings, unless
    // one to that origin is open or opening.
    void open(const QNetworkRequest &request);
    // The connection to `url`'s origin, open or still opening, handed over
    // with its ownership (this object no longer watches it); nullptr when none.
    QTcpSocket *take(const QUrl &url);
    bool hasConnection() const { return m_socket != nullptr; }
    // A connection is there and ready for a request (for https, encrypted).
    bool isReady() const;

    // "scheme://host:port" of an http or https address; empty for anything else.
    static QString originOf(const QUrl &url);

private:
    void drop();

    QString m_origin;
    QTcpSocket *m_socket = nullptr;
};

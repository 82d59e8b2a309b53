#pragma once
// One upload of a take: an HTTP/1.1 POST of a body that is already whole, on a
// connection of its own (TLS when the address is https), without a proxy.
// Over TLS the peer is always verified, against the authorities of the
// request's TLS configuration (the system's unless the caller names others).
//
// The request's head and body leave in one write on a socket without Nagle's
// delay, so the body's last segment never waits for the peer's delayed
// acknowledgement. A redirect is an answer like any other and is never
// followed. The deadline (the request's transfer time-out) counts from the
// start and restarts while our body goes out; nothing the server sends moves
// it, so a trickled answer ends as timed out too. Only cancel() ends an upload
// as cancelled.
//
// A 401 or 403 to a request with a bearer token may have raced a renewal of
// that token: when the renewal role names another token by then, the upload
// goes once more with it, with a fresh deadline.
//
// Given the upload connections, the upload goes on the connection opened ahead
// to its origin when there is one (UploadConnections). When such a connection
// ends before any answer (the peer closed it while it waited), the upload goes
// once more on a connection of its own.
//
// Main thread (the thread it was made on); nothing blocks it.

#include "api/HTTPAnswerParser.h"

#include "platform/Clock.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

class QTcpSocket;
class UploadConnections;

class TakeUpload : public QObject {
    Q_OBJECT
public:
    enum class Failure {
        None,
        Timeout, // the deadline passed
        Cancelled, // cancel() was called
        HostNotFound,
        Refused, // the connection was refused
        ConnectionLost, // the connection ended before the whole answer came
        Secure, // TLS failed or is not available
        BadAnswer, // what came back is not a readable HTTP/1 answer
        BadRequest, // the address or a header field cannot be sent
        Network, // any other failure of the connection
    };

    struct Answer {
        Failure failure = Failure::None;
        QString errorText; // empty without a failure
        int status = 0;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(QByteArrayView name) const;
    };

    // For a token the service refused: the token stored since, after any
    // renewal in flight; none when it is still the same one (or none is stored).
    using RenewedToken = std::function<QCoro::Task<std::optional<QString>>(QString usedToken)>;

    // Starts the upload of `body` to the request's address with its header
    // fields; its transfer time-out (ms) is the deadline, none when 0.
    // finished() comes exactly once, never from inside this call; the upload
    // deletes itself after it.
    static TakeUpload *post(const QNetworkRequest &request, const QByteArray &body, Scheduler &scheduler,
                            RenewedToken renewedToken = {}, QObject *parent = nullptr,
                            UploadConnections *connections = nullptr);

    // Ends the upload at once; finished() comes with Failure::Cancelled.
    void cancel();

    static QString timeoutDescription();
    static QString connectionLostDescription();

    ~TakeUpload() override;

Q_SIGNALS:
    void finished(const TakeUpload::Answer &answer);

private:
    TakeUpload(const QNetworkRequest &request, const QByteArray &body, Scheduler &scheduler, RenewedToken renewedToken,
               QObject *parent, UploadConnections *connections);
    void start();
    void watchSocket(bool https);
    bool sendAgainOnOwnConnection();
    void answered(Answer answer);
    Answer parsedAnswer() const;
    static QCoro::Task<void> repeatWithRenewedToken(QPointer<TakeUpload> self, RenewedToken renewedToken,
                                                    QString usedToken, Answer refused);
    void dropSocket();
    void sendRequest();
    void readAnswer();
    void connectionEnded();
    void socketFailed(QAbstractSocket::SocketError error);
    void restartDeadline();
    void finish(Answer answer);
    void fail(Failure failure, const QString &text);

    QNetworkRequest m_request;
    QByteArray m_body;
    Scheduler &m_scheduler;
    RenewedToken m_renewedToken;
    bool m_repeated = false;
    Scheduler::TimerId m_deadline = 0;
    qint64 m_deadlineMs = 0;
    QTcpSocket *m_socket = nullptr;
    HTTPAnswerParser m_parser;
    bool m_sent = false;
    bool m_finished = false;
    QPointer<UploadConnections> m_connections;
    bool m_onOpenedConnection = false; // the socket came from m_connections
    bool m_answerStarted = false; // a byte of the answer came
};

Q_DECLARE_METATYPE(TakeUpload::Answer)

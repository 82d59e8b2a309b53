#include "api/TakeUpload.h"

#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"
#include "api/UploadConnections.h"

#include <QByteArrayList>
#include <QHostAddress>
#include <QMetaObject>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUrl>

namespace {

// Header fields the upload writes itself.
bool isOwnField(const QByteArray &name)
{
    static const QByteArrayList own{
        "host", "content-length", "connection",      "transfer-encoding", "expect", "keep-alive",
        "te",   "upgrade",        "proxy-connection"};
    return own.contains(name.toLower());
}

bool hasLineBreak(const QByteArray &text)
{
    return text.contains('\r') || text.contains('\n') || text.contains('\0');
}

QByteArray hostField(const QUrl &url)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    const bool https = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const int port = url.port();
    if (port >= 0 && port != (https ? 443 : 80))
        host += ':' + QByteArray::number(port);
    return host;
}

} // namespace

QByteArray TakeUpload::Answer::header(QByteArrayView name) const
{
    QByteArrayList values;
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            values.append(value);
    return values.join(", ");
}

QString TakeUpload::timeoutDescription()
{
    return QStringLiteral("The request timed out.");
}

QString TakeUpload::connectionLostDescription()
{
    return QStringLiteral("The network connection was lost.");
}

TakeUpload *TakeUpload::post(const QNetworkRequest &request, const QByteArray &body, Scheduler &scheduler,
                             RenewedToken renewedToken, QObject *parent, UploadConnections *connections)
{
    auto *upload = new TakeUpload(request, body, scheduler, std::move(renewedToken), parent, connections);
    upload->start();
    return upload;
}

TakeUpload::TakeUpload(const QNetworkRequest &request, const QByteArray &body, Scheduler &scheduler,
                       RenewedToken renewedToken, QObject *parent, UploadConnections *connections)
    : QObject(parent), m_request(request), m_body(body), m_scheduler(scheduler),
      m_renewedToken(std::move(renewedToken)), m_deadlineMs(request.transferTimeout()), m_connections(connections)
{}

TakeUpload::~TakeUpload()
{
    if (m_deadline)
        m_scheduler.cancel(m_deadline);
}

void TakeUpload::start()
{
    restartDeadline();
    const QUrl url = m_request.url();
    const QString scheme = url.scheme().toLower();
    const bool https = scheme == QLatin1String("https");
    QString refusal;
    if (!url.isValid() || url.host().isEmpty() || (!https && scheme != QLatin1String("http")))
        refusal = QStringLiteral("The address cannot be uploaded to: %1")
                      .arg(url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    else if (https && !QSslSocket::supportsSsl())
        refusal = QStringLiteral("Secure connections are not available.");
    if (!refusal.isEmpty()) {
        const Failure failure = https && url.isValid() && !url.host().isEmpty() ? Failure::Secure : Failure::BadRequest;
        // finished() never comes from inside post().
        QMetaObject::invokeMethod(
            this, [this, failure, refusal] { fail(failure, refusal); }, Qt::QueuedConnection);
        return;
    }

    // The connection opened for this upload when the take started, if it is
    // still there; it is taken once, a repeat makes its own.
    QTcpSocket *opened = m_connections ? m_connections->take(url) : nullptr;
    m_connections = nullptr;
    m_onOpenedConnection = opened != nullptr;
    m_answerStarted = false;
    if (opened) {
        opened->setParent(this);
        m_socket = opened;
        watchSocket(https);
        const bool ready = https ? static_cast<QSslSocket *>(opened)->isEncrypted()
                                 : opened->state() == QAbstractSocket::ConnectedState;
        if (ready) // never from inside post()
            QMetaObject::invokeMethod(this, &TakeUpload::sendRequest, Qt::QueuedConnection);
        return;
    }

    if (https) {
        auto *tls = new QSslSocket(this);
        // The request's TLS settings: the system's authorities unless the
        // caller names its own. The peer is verified whatever they say.
        QSslConfiguration configuration = m_request.sslConfiguration();
        configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
        tls->setSslConfiguration(configuration);
        m_socket = tls;
    } else {
        m_socket = new QTcpSocket(this);
    }
    m_socket->setProxy(QNetworkProxy::NoProxy);
    watchSocket(https);

    const quint16 port = quint16(url.port(https ? 443 : 80));
    if (https)
        static_cast<QSslSocket *>(m_socket)->connectToHostEncrypted(url.host(), port);
    else
        m_socket->connectToHost(url.host(), port);
}

void TakeUpload::watchSocket(bool https)
{
    if (https)
        connect(static_cast<QSslSocket *>(m_socket), &QSslSocket::encrypted, this, &TakeUpload::sendRequest);
    connect(m_socket, &QAbstractSocket::connected, this, [this, https] {
        // No Nagle: the last segment of the body goes out at once.
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (!https)
            sendRequest();
    });
    connect(m_socket, &QAbstractSocket::bytesWritten, this, [this](qint64 written) {
        if (written > 0 && !m_finished)
            restartDeadline();
    });
    connect(m_socket, &QAbstractSocket::readyRead, this, &TakeUpload::readAnswer);
    connect(m_socket, &QAbstractSocket::disconnected, this, &TakeUpload::connectionEnded);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &TakeUpload::socketFailed);
}

// A connection opened ahead that the peer closed while it waited ends before
// any answer: the upload goes once more on a connection of its own.
bool TakeUpload::sendAgainOnOwnConnection()
{
    if (!m_onOpenedConnection || m_answerStarted || m_finished)
        return false;
    verboseLog(QStringLiteral("[TakeUpload] The connection opened ahead ended before an answer; sending on a new one"));
    dropSocket();
    m_onOpenedConnection = false;
    m_sent = false;
    m_parser = HTTPAnswerParser();
    start();
    return true;
}

void TakeUpload::sendRequest()
{
    if (m_finished || m_sent || !m_socket)
        return;
    const QUrl url = m_request.url();
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();

    QByteArray head;
    head.reserve(512);
    head += "POST " + target + " HTTP/1.1\r\nHost: " + hostField(url) + "\r\n";
    for (const QByteArray &name : m_request.rawHeaderList()) {
        if (isOwnField(name))
            continue;
        const QByteArray value = m_request.rawHeader(name);
        if (hasLineBreak(name) || hasLineBreak(value) || name.contains(':') || name.trimmed().isEmpty()) {
            fail(Failure::BadRequest, QStringLiteral("A header field of the request cannot be sent."));
            return;
        }
        head += name + ": " + value + "\r\n";
    }
    head += "Content-Length: " + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n";

    // One write: the head and the body leave together. The body stays for a
    // repeat after a renewal.
    m_sent = true;
    m_socket->write(head + m_body);
}

void TakeUpload::readAnswer()
{
    if (m_finished || !m_socket)
        return;
    const QByteArray bytes = m_socket->readAll();
    if (!m_sent)
        return; // nothing is an answer before the request went out
    if (!bytes.isEmpty())
        m_answerStarted = true;
    m_parser.feed(bytes);
    if (m_parser.isDone()) {
        answered(parsedAnswer());
    } else if (m_parser.hasFailed()) {
        fail(Failure::BadAnswer, m_parser.failure());
    }
}

TakeUpload::Answer TakeUpload::parsedAnswer() const
{
    Answer answer;
    answer.status = m_parser.status();
    answer.headers = m_parser.headers();
    answer.body = m_parser.body();
    return answer;
}

void TakeUpload::answered(Answer answer)
{
    const QByteArray authorization = m_request.rawHeader("Authorization");
    if ((answer.status == 401 || answer.status == 403) && m_renewedToken && !m_repeated
        && authorization.startsWith("Bearer ")) {
        m_repeated = true;
        dropSocket();
        // Waiting for a renewal is not the service's time.
        if (m_deadline)
            m_scheduler.cancel(m_deadline);
        m_deadline = 0;
        startDetached(repeatWithRenewedToken(QPointer<TakeUpload>(this), m_renewedToken,
                                             QString::fromUtf8(authorization.mid(7)), std::move(answer)),
                      QStringLiteral("[TakeUpload] repeat after a renewal"));
        return;
    }
    finish(std::move(answer));
}

QCoro::Task<void> TakeUpload::repeatWithRenewedToken(QPointer<TakeUpload> self, RenewedToken renewedToken,
                                                     QString usedToken, Answer refused)
{
    const std::optional<QString> token = co_await renewedToken(usedToken);
    if (!self || self->m_finished)
        co_return;
    if (!token) {
        self->finish(std::move(refused));
        co_return;
    }
    verboseLog(QStringLiteral("[TakeUpload] HTTP %1 raced a token renewal; sending once more with the new token")
                   .arg(refused.status));
    self->m_request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    self->m_sent = false;
    self->m_parser = HTTPAnswerParser();
    self->start();
}

void TakeUpload::dropSocket()
{
    if (!m_socket)
        return;
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
}

void TakeUpload::connectionEnded()
{
    if (m_finished || !m_socket)
        return;
    if (m_socket->bytesAvailable() > 0)
        readAnswer();
    // A whole answer or a failed one was handled while reading.
    if (m_finished || m_parser.isDone() || m_parser.hasFailed())
        return;
    if (sendAgainOnOwnConnection())
        return;
    if (!m_sent) {
        fail(Failure::ConnectionLost, connectionLostDescription());
        return;
    }
    m_parser.finish();
    if (m_parser.isDone()) {
        answered(parsedAnswer());
    } else if (m_parser.wasCutShort()) {
        fail(Failure::ConnectionLost, connectionLostDescription());
    } else {
        fail(Failure::BadAnswer, m_parser.failure());
    }
}

void TakeUpload::socketFailed(QAbstractSocket::SocketError error)
{
    if (m_finished || !m_socket)
        return;
    if (error != QAbstractSocket::SocketTimeoutError && sendAgainOnOwnConnection())
        return;
    switch (error) {
    case QAbstractSocket::RemoteHostClosedError:
        connectionEnded();
        return;
    case QAbstractSocket::HostNotFoundError:
        fail(Failure::HostNotFound, m_socket->errorString());
        return;
    case QAbstractSocket::ConnectionRefusedError:
        fail(Failure::Refused, m_socket->errorString());
        return;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        fail(Failure::Secure, m_socket->errorString());
        return;
    case QAbstractSocket::SocketTimeoutError:
        fail(Failure::Timeout, timeoutDescription());
        return;
    default:
        fail(Failure::Network, m_socket->errorString());
        return;
    }
}

void TakeUpload::restartDeadline()
{
    if (m_deadlineMs <= 0)
        return;
    if (m_deadline)
        m_scheduler.cancel(m_deadline);
    m_deadline = m_scheduler.schedule(m_deadlineMs, this, [this] {
        m_deadline = 0;
        fail(Failure::Timeout, timeoutDescription());
    });
}

void TakeUpload::cancel()
{
    fail(Failure::Cancelled, QStringLiteral("The upload was cancelled."));
}

void TakeUpload::fail(Failure failure, const QString &text)
{
    Answer answer;
    answer.failure = failure;
    answer.errorText = text;
    finish(std::move(answer));
}

void TakeUpload::finish(Answer answer)
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_deadline)
        m_scheduler.cancel(m_deadline);
    m_deadline = 0;
    dropSocket();
    m_body.clear();
    Q_EMIT finished(answer);
    deleteLater();
}

#include "moc_TakeUpload.cpp"

#include "api/UploadConnections.h"

#include "foundation/FileLog.h"

#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

UploadConnections::UploadConnections(QObject *parent) : QObject(parent) {}

UploadConnections::~UploadConnections()
{
    drop();
}

QString UploadConnections::originOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    const bool https = scheme == QLatin1String("https");
    if (!url.isValid() || url.host().isEmpty() || (!https && scheme != QLatin1String("http")))
        return QString();
    return QStringLiteral("%1://%2:%3").arg(scheme, url.host().toLower()).arg(url.port(https ? 443 : 80));
}

void UploadConnections::open(const QNetworkRequest &request)
{
    const QUrl url = request.url();
    const QString origin = originOf(url);
    if (origin.isEmpty())
        return;
    if (m_socket && origin == m_origin)
        return;
    drop();
    const bool https = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (https && !QSslSocket::supportsSsl())
        return; // the upload says why it cannot go
    QTcpSocket *socket = nullptr;
    if (https) {
        auto *tls = new QSslSocket(this);
        QSslConfiguration configuration = request.sslConfiguration();
        configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
        tls->setSslConfiguration(configuration);
        socket = tls;
    } else {
        socket = new QTcpSocket(this);
    }
    socket->setProxy(QNetworkProxy::NoProxy);
    connect(socket, &QAbstractSocket::connected, this,
            [socket] { socket->setSocketOption(QAbstractSocket::LowDelayOption, 1); });
    // Closed or failed before an upload took it: nothing to keep.
    connect(socket, &QAbstractSocket::disconnected, this, &UploadConnections::drop);
    connect(socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        verboseLog(QStringLiteral("[UploadConnections] The opened connection to %1 failed: %2")
                       .arg(m_origin, m_socket ? m_socket->errorString() : QString()));
        drop();
    });
    m_socket = socket;
    m_origin = origin;
    const quint16 port = quint16(url.port(https ? 443 : 80));
    if (https)
        static_cast<QSslSocket *>(socket)->connectToHostEncrypted(url.host(), port);
    else
        socket->connectToHost(url.host(), port);
}

QTcpSocket *UploadConnections::take(const QUrl &url)
{
    if (!m_socket || originOf(url) != m_origin)
        return nullptr;
    QTcpSocket *socket = m_socket;
    m_socket = nullptr;
    m_origin.clear();
    if (socket->state() == QAbstractSocket::UnconnectedState || socket->bytesAvailable() > 0) {
        // Ended, or the peer said something before any request: not reusable.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        return nullptr;
    }
    socket->disconnect(this);
    socket->setParent(nullptr);
    return socket;
}

bool UploadConnections::isReady() const
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    auto *tls = qobject_cast<QSslSocket *>(m_socket);
    return !tls || tls->isEncrypted();
}

void UploadConnections::drop()
{
    if (!m_socket)
        return;
    QTcpSocket *socket = m_socket;
    m_socket = nullptr;
    m_origin.clear();
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

#include "moc_UploadConnections.cpp"

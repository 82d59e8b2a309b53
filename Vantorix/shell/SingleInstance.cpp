#include "shell/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

QString SingleInstance::defaultName()
{
    return QStringLiteral("vantorix-%1").arg(::getuid());
}

SingleInstance::SingleInstance(QString name, QObject *parent) : QObject(parent), m_name(std::move(name)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::listen()
{
    if (m_server)
        return true;
    // Ask first: listening with access options replaces an existing socket
    // file, which would take the name away from a running instance.
    {
        QLocalSocket probe;
        probe.connectToServer(m_name);
        if (probe.waitForConnected(500))
            return false;
    }
    // Nobody answers: none runs, or a crashed process left its socket behind.
    QLocalServer::removeServer(m_name);
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_name)) {
        delete server;
        return false;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
            if (socket->bytesAvailable())
                readFrom(socket);
        }
    });
    return true;
}

void SingleInstance::readFrom(QLocalSocket *socket)
{
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(64 * 1024).trimmed();
        if (line == "reopen") {
            Q_EMIT reopenRequested();
        } else if (line.startsWith("open ")) {
            const QUrl url(QString::fromUtf8(line.mid(5)), QUrl::StrictMode);
            if (url.isValid())
                Q_EMIT urlReceived(url);
        }
    }
    if (socket->bytesAvailable() > 64 * 1024)
        socket->abort();
}

bool SingleInstance::handOver(const QUrl &url, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    const QByteArray line = url.isEmpty() ? QByteArrayLiteral("reopen\n") : "open " + url.toEncoded() + '\n';
    socket.write(line);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

#include "moc_SingleInstance.cpp"

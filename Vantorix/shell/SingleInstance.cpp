#include "shell/SingleInstance.h"

#include "foundation/FileLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kInstanceLineMaxBytes = 64 * 1024;

// The process at the other end of a connected local socket runs as this user.
bool peerIsThisUser(qintptr descriptor)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (descriptor < 0 || ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof credentials)
        return false;
    return credentials.uid == ::getuid();
}

} // namespace

QString SingleInstance::defaultName()
{
    return QStringLiteral("vantorix.socket");
}

QString SingleInstance::defaultPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        return runtime + QLatin1Char('/') + defaultName();
    // No runtime folder: one of our own, made private; one that someone else
    // made first is refused when listening.
    const QString folder = QDir::tempPath() + QStringLiteral("/vantorix-%1").arg(::getuid());
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return folder + QLatin1Char('/') + defaultName();
}

QString SingleInstance::privateFolderProblem(const QString &folder)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0)
        return QStringLiteral("The folder %1 does not exist.").arg(folder);
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("%1 is not a folder.").arg(folder);
    if (st.st_uid != ::getuid())
        return QStringLiteral("The folder %1 belongs to another user.").arg(folder);
    if (st.st_mode & 0077)
        return QStringLiteral("Other users may enter the folder %1.").arg(folder);
    return {};
}

SingleInstance::SingleInstance(QString path, QObject *parent) : QObject(parent), m_path(std::move(path)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::placeProblem() const
{
    if (!QDir::isAbsolutePath(m_path))
        return QStringLiteral("The single-instance socket %1 is not a full path.").arg(m_path);
    if (const QString folder = privateFolderProblem(QFileInfo(m_path).absolutePath()); !folder.isEmpty())
        return folder;
    struct stat st {};
    if (::lstat(QFile::encodeName(m_path).constData(), &st) == 0 && st.st_uid != ::getuid())
        return QStringLiteral("%1 belongs to another user.").arg(m_path);
    return {};
}

bool SingleInstance::listen()
{
    if (m_server)
        return true;
    m_problem = placeProblem();
    if (!m_problem.isEmpty()) {
        verboseLog(QStringLiteral("[SingleInstance] Refused the socket: %1").arg(m_problem));
        return false;
    }
    // Ask first: listening replaces an existing socket file, which would take
    // the name away from a running instance.
    {
        QLocalSocket probe;
        probe.connectToServer(m_path);
        if (probe.waitForConnected(500)) {
            if (peerIsThisUser(probe.socketDescriptor()))
                return false;
            m_problem = QStringLiteral("Another user listens on %1.").arg(m_path);
            verboseLog(QStringLiteral("[SingleInstance] Refused the socket: %1").arg(m_problem));
            return false;
        }
    }
    // Nobody answers: none runs, or a crashed process left its socket behind.
    QLocalServer::removeServer(m_path);
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_path)) {
        m_problem = server->errorString();
        delete server;
        return false;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            if (!peerIsThisUser(socket->socketDescriptor())) {
                verboseLog(QStringLiteral("[SingleInstance] Refused a connection of another user"));
                socket->abort();
                socket->deleteLater();
                continue;
            }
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
        const QByteArray line = socket->readLine(kInstanceLineMaxBytes).trimmed();
        if (line == "reopen") {
            Q_EMIT reopenRequested();
        } else if (line.startsWith("open ")) {
            const QUrl url(QString::fromUtf8(line.mid(5)), QUrl::StrictMode);
            if (url.isValid())
                Q_EMIT urlReceived(url);
        }
    }
    if (socket->bytesAvailable() > kInstanceLineMaxBytes)
        socket->abort();
}

bool SingleInstance::handOver(const QUrl &url, int timeoutMs) const
{
    if (!placeProblem().isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // Only a process of this user gets the link.
    if (!peerIsThisUser(socket.socketDescriptor())) {
        verboseLog(QStringLiteral("[SingleInstance] The socket's listener is another user; nothing sent"));
        socket.abort();
        return false;
    }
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

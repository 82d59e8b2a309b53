#include "Lectorine/engine/SiblingSpeechLink.h"

#include "Lectorine/engine/EdgeBrowser.h"
#include "foundation/FileLog.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QStandardPaths>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder is this user's and nobody else may enter or write it.
bool privateFolder(const QString &folder)
{
    struct stat st {};
    const QByteArray path = QFile::encodeName(folder);
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
        && (st.st_mode & 077) == 0;
}

bool peerIsThisUser(qintptr fd)
{
    struct ucred cred {};
    socklen_t length = sizeof cred;
    return ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == ::getuid();
}

} // namespace

SiblingSpeechLink::SiblingSpeechLink(QString socketPath, QObject *parent)
    : SpeechLink(parent), m_path(std::move(socketPath))
{}

SiblingSpeechLink::~SiblingSpeechLink()
{
    if (m_socket)
        m_socket->disconnect(this);
}

QString SiblingSpeechLink::defaultSocketPath()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/Vellumtide/edge-speech.sock");
}

bool SiblingSpeechLink::isConnected() const
{
    return m_socket && m_socket->state() == QLocalSocket::ConnectedState;
}

bool SiblingSpeechLink::connectToSibling()
{
    if (isConnected())
        return true;
    if (!privateFolder(QFileInfo(m_path).absolutePath()))
        return false;
    auto *socket = new QLocalSocket(this);
    socket->connectToServer(m_path);
    if (!socket->waitForConnected(500) || !peerIsThisUser(socket->socketDescriptor())) {
        if (socket->state() == QLocalSocket::ConnectedState)
            verboseLog(QStringLiteral("[SiblingSpeechLink] the socket's peer is another user: not used"));
        socket->abort();
        socket->deleteLater();
        return false;
    }
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->deleteLater();
    }
    m_socket = socket;
    const int connection = ++m_connection;
    m_pending.clear();
    m_dropping = false;
    connect(socket, &QLocalSocket::readyRead, this, &SiblingSpeechLink::readLines);
    connect(socket, &QLocalSocket::disconnected, this, [this, connection] { closed(connection); });
    return true;
}

bool SiblingSpeechLink::send(const QVariantMap &request)
{
    if (!isConnected())
        return m_browser && m_browser->send(request);
    const QByteArray line = QJsonDocument(QJsonObject::fromVariantMap(request)).toJson(QJsonDocument::Compact) + '\n';
    if (m_socket->write(line) != line.size()) {
        // The connection is given up without a "closed" event.
        QLocalSocket *gone = m_socket;
        m_socket = nullptr;
        gone->disconnect(this);
        gone->abort();
        gone->deleteLater();
        return false;
    }
    m_socket->flush();
    return true;
}

void SiblingSpeechLink::setBrowser(EdgeBrowser *browser)
{
    if (m_browser)
        m_browser->disconnect(this);
    m_browser = browser;
    if (!browser)
        return;
    connect(browser, &EdgeBrowser::pageEvent, this, [this](const QJsonObject &object) {
        if (const std::optional<SpeechLinkEvent> e = eventOf(object))
            Q_EMIT event(*e);
    });
    connect(browser, &EdgeBrowser::closed, this, [this] {
        if (isConnected())
            return; // the sibling speaks: the own browser's end is not reported
        SpeechLinkEvent e;
        e.kind = SpeechLinkEvent::Kind::Closed;
        Q_EMIT event(e);
    });
    connect(browser, &QObject::destroyed, this, [this] { m_browser = nullptr; });
}

void SiblingSpeechLink::readLines()
{
    if (!m_socket)
        return;
    m_pending += m_socket->readAll();
    while (true) {
        const qsizetype end = m_pending.indexOf('\n');
        if (end < 0) {
            if (m_pending.size() > kMostLineBytes) {
                m_pending.clear();
                m_dropping = true; // the rest of this line goes too
            }
            return;
        }
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        if (m_dropping || line.size() > kMostLineBytes) {
            m_dropping = false;
            continue;
        }
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (!doc.isObject())
            continue;
        if (const std::optional<SpeechLinkEvent> e = eventOf(doc.object()))
            Q_EMIT event(*e);
    }
}

void SiblingSpeechLink::closed(int connection)
{
    if (connection != m_connection || !m_socket)
        return;
    m_socket->disconnect(this);
    m_socket->deleteLater();
    m_socket = nullptr;
    SpeechLinkEvent e;
    e.kind = SpeechLinkEvent::Kind::Closed;
    Q_EMIT event(e);
}

std::optional<SpeechLinkEvent> SiblingSpeechLink::eventOf(const QJsonObject &o)
{
    if (o.value(QStringLiteral("type")).toString() != QLatin1String("event"))
        return std::nullopt;
    const QJsonValue id = o.value(QStringLiteral("id"));
    if (!id.isString())
        return std::nullopt;
    const auto integer = [&](const QString &key) {
        const QJsonValue v = o.value(key);
        return v.isDouble() && v.toDouble() == double(v.toInteger()) ? int(v.toInteger()) : 0;
    };
    SpeechLinkEvent e;
    e.id = id.toString();
    const QString name = o.value(QStringLiteral("event")).toString();
    if (name == QLatin1String("start")) {
        e.kind = SpeechLinkEvent::Kind::Started;
    } else if (name == QLatin1String("word")) {
        e.kind = SpeechLinkEvent::Kind::Word;
        e.chunk = integer(QStringLiteral("chunk"));
        e.charIndex = integer(QStringLiteral("charIndex"));
    } else if (name == QLatin1String("end")) {
        e.kind = SpeechLinkEvent::Kind::Ended;
        const QJsonValue last = o.value(QStringLiteral("last"));
        e.last = last.isBool() ? last.toBool() : true;
    } else if (name == QLatin1String("error")) {
        e.kind = SpeechLinkEvent::Kind::Failed;
        const QString message = o.value(QStringLiteral("message")).toString();
        e.message = message.isEmpty() ? QStringLiteral("Microsoft Edge could not read this.") : message;
    } else {
        return std::nullopt;
    }
    return e;
}

#include "moc_SiblingSpeechLink.cpp"

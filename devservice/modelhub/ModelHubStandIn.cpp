#include "devservice/modelhub/ModelHubStandIn.h"

#include "devservice/DevService.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerRouterRule>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

namespace devservice {

namespace {
const QString kHubPrefix = QStringLiteral("/modelhub/");

void writeHead(QTcpSocket *socket, int status, const QByteArray &reason, const QList<QByteArray> &headers)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    for (const QByteArray &header : headers)
        head += header + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
}

void answer(QTcpSocket *socket, int status, const QByteArray &reason, const QByteArray &body,
            const QByteArray &contentType = "application/json")
{
    writeHead(socket, status, reason,
              {"Content-Type: " + contentType, "Content-Length: " + QByteArray::number(body.size())});
    socket->write(body);
    socket->disconnectFromHost();
}

class HubRule : public QHttpServerRouterRule {
public:
    explicit HubRule(ModelHubStandIn *hub)
        : QHttpServerRouterRule(QStringLiteral("/"),
                                [hub](const QRegularExpressionMatch &, const QHttpServerRequest &request,
                                      QTcpSocket *socket) { hub->serve(request, socket); })
    {}

protected:
    bool matches(const QHttpServerRequest &request, QRegularExpressionMatch *) const override
    {
        return request.url().path().startsWith(kHubPrefix);
    }
};
} // namespace

ModelHubStandIn *ModelHubStandIn::install(DevService &service)
{
    auto *hub = new ModelHubStandIn(&service);
    hub->m_service = &service;
    using Handler = std::function<void(const QHttpServerRequest &, QHttpServerResponder &&)>;
    service.webServer().router()->addRule<Handler>(std::make_unique<HubRule>(hub));
    hub->addTinyModel(QString::fromLatin1(kChatRepository), QStringLiteral("chat"));
    for (const QString &repository : kWhisperRepositories)
        hub->addTinyModel(repository, QStringLiteral("whisper"));
    return hub;
}

QUrl ModelHubStandIn::baseUrl() const
{
    return m_service ? QUrl(m_service->webBaseUrl().toString() + QStringLiteral("/modelhub")) : QUrl();
}

const QStringList ModelHubStandIn::kWhisperRepositories{QStringLiteral("vantorix/whisper-large-v3"),
                                                        QStringLiteral("vantorix/whisper-large-v3-turbo")};

QString ModelHubStandIn::tinyModelsFolder(QString *error)
{
    static QString made;
    static QString failure;
    if (made.isEmpty() && failure.isEmpty()) {
        QFile script(QStringLiteral(":/vantorix/devservice/make_tiny_models.py"));
        script.open(QIODevice::ReadOnly);
        const QByteArray text = script.readAll();
        const QString digest = QString::fromLatin1(
            QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().left(16));
        const QString folder = QDir::temp().filePath(QStringLiteral("vantorix-modelhub-") + digest);
        if (QFileInfo::exists(folder + QStringLiteral("/.complete"))) {
            made = folder;
        } else {
            // Made beside the final folder and renamed into place, so that two
            // test processes never see a half-made one.
            QTemporaryDir work(folder + QStringLiteral("-XXXXXX"));
            QFile copy(work.filePath(QStringLiteral("make_tiny_models.py")));
            if (copy.open(QIODevice::WriteOnly))
                copy.write(text);
            copy.close();
            QProcess maker;
            maker.setProcessChannelMode(QProcess::MergedChannels);
            maker.start(QStringLiteral("/usr/bin/python3"), {copy.fileName(), work.filePath(QStringLiteral("out"))});
            const bool ran = maker.waitForFinished(180000) && maker.exitStatus() == QProcess::NormalExit
                && maker.exitCode() == 0;
            QFile marker(work.filePath(QStringLiteral("out/.complete")));
            if (ran && marker.open(QIODevice::WriteOnly)) {
                marker.close();
                if (QDir().rename(work.filePath(QStringLiteral("out")), folder)
                    || QFileInfo::exists(folder + "/.complete"))
                    made = folder;
            }
            if (made.isEmpty()) {
                const QStringList lines = QString::fromUtf8(maker.readAll()).split(u'\n', Qt::SkipEmptyParts);
                failure = QStringLiteral("the tiny models could not be made: ")
                    + (lines.isEmpty() ? maker.errorString() : lines.constLast());
            }
        }
    }
    if (error)
        *error = failure;
    return made;
}

QList<ModelHubStandIn::Entry> ModelHubStandIn::tinyModel(const QString &kind)
{
    const QString folder = tinyModelsFolder();
    if (folder.isEmpty())
        return {};
    QList<Entry> entries;
    const QDir dir(folder + u'/' + kind);
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files, QDir::Name)) {
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly))
            entries.append(Entry{info.fileName(), file.readAll(), {}, true});
    }
    return entries;
}

void ModelHubStandIn::addTinyModel(const QString &repository, const QString &kind)
{
    m_tiny.insert(repository, kind);
}

bool ModelHubStandIn::resolveTiny(const QString &repository, QTcpSocket *socket)
{
    if (!m_tiny.contains(repository))
        return true;
    QString error;
    if (tinyModelsFolder(&error).isEmpty()) {
        answer(socket, 503, "Service Unavailable",
               QJsonDocument(QJsonObject{{QStringLiteral("error"), error}}).toJson());
        return false;
    }
    const QList<Entry> made = tinyModel(m_tiny.take(repository));
    QList<Entry> &entries = m_repositories[repository];
    entries = made + entries;
    return true;
}

void ModelHubStandIn::addFile(const QString &repository, const Entry &entry)
{
    m_repositories[repository].append(entry);
}

void ModelHubStandIn::failFile(const QString &repository, const QString &path, Failure failure, int times,
                               qint64 afterBytes)
{
    m_failures[repository + u'/' + path] = Scripted{failure, times, afterBytes};
}

bool ModelHubStandIn::serve(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QString path = request.url().path();
    if (!path.startsWith(kHubPrefix))
        return false;
    m_requests.append(Request{path, request.value("Range")});
    static const QRegularExpression tree(QStringLiteral("^/modelhub/api/models/([^/]+/[^/]+)/tree/main$"));
    static const QRegularExpression resolve(QStringLiteral("^/modelhub/([^/]+/[^/]+)/resolve/main/(.+)$"));
    if (const QRegularExpressionMatch m = tree.match(path); m.hasMatch()) {
        if (resolveTiny(m.captured(1), socket))
            listing(m.captured(1), socket);
    } else if (const QRegularExpressionMatch f = resolve.match(path); f.hasMatch()) {
        if (resolveTiny(f.captured(1), socket))
            file(f.captured(1), f.captured(2), request.value("Range"), socket);
    } else {
        answer(socket, 404, "Not Found", R"({"error":"Not found"})");
    }
    return true;
}

void ModelHubStandIn::listing(const QString &repository, QTcpSocket *socket)
{
    if (!m_repositories.contains(repository)) {
        answer(socket, 404, "Not Found", R"({"error":"Repository not found"})");
        return;
    }
    QJsonArray entries;
    for (const Entry &e : m_repositories.value(repository)) {
        const qint64 size = e.listedSize.value_or(e.bytes.size());
        QJsonObject entry{{QStringLiteral("type"), QStringLiteral("file")},
                          {QStringLiteral("path"), e.path},
                          {QStringLiteral("size"), size}};
        if (e.listSha256) {
            const QByteArray sha = QCryptographicHash::hash(e.bytes, QCryptographicHash::Sha256).toHex();
            entry.insert(
                QStringLiteral("lfs"),
                QJsonObject{{QStringLiteral("oid"), QString::fromLatin1(sha)}, {QStringLiteral("size"), size}});
        } else if (e.listBlobId) {
            // A file kept in git itself: its blob id, sha1 of "blob <size>\0" and the bytes.
            const QByteArray blob = "blob " + QByteArray::number(e.bytes.size()) + '\0' + e.bytes;
            entry.insert(QStringLiteral("oid"),
                         QString::fromLatin1(QCryptographicHash::hash(blob, QCryptographicHash::Sha1).toHex()));
        }
        entries.append(entry);
    }
    answer(socket, 200, "OK", QJsonDocument(entries).toJson(QJsonDocument::Compact));
}

void ModelHubStandIn::file(const QString &repository, const QString &path, const QByteArray &range, QTcpSocket *socket)
{
    const QList<Entry> entries = m_repositories.value(repository);
    const auto found = std::find_if(entries.cbegin(), entries.cend(), [&](const Entry &e) { return e.path == path; });
    Scripted &scripted = m_failures[repository + u'/' + path];
    const Failure failure = scripted.times > 0 ? scripted.failure : Failure::None;
    if (scripted.times > 0)
        --scripted.times;
    if (found == entries.cend() || failure == Failure::NotFound) {
        answer(socket, 404, "Not Found", R"({"error":"Entry not found"})");
        return;
    }
    const QByteArray &bytes = found->bytes;
    qint64 from = 0;
    static const QRegularExpression rangeForm(QStringLiteral("^bytes=(\\d+)-$"));
    if (const QRegularExpressionMatch m = rangeForm.match(QString::fromLatin1(range)); m.hasMatch())
        from = m.captured(1).toLongLong();
    if (from > 0 && from >= bytes.size()) {
        answer(socket, 416, "Range Not Satisfiable", R"({"error":"Range not satisfiable"})");
        return;
    }
    const QByteArray body = bytes.mid(from);
    QList<QByteArray> headers{"Content-Type: application/octet-stream",
                              "Content-Length: " + QByteArray::number(body.size()), "Accept-Ranges: bytes"};
    if (from > 0)
        headers << "Content-Range: bytes " + QByteArray::number(from) + '-' + QByteArray::number(bytes.size() - 1) + '/'
                + QByteArray::number(bytes.size());
    writeHead(socket, from > 0 ? 206 : 200, from > 0 ? "Partial Content" : "OK", headers);
    if (failure == Failure::None) {
        socket->write(body);
        socket->disconnectFromHost();
        return;
    }
    socket->write(body.left(scripted.afterBytes));
    socket->flush();
    if (failure == Failure::Cut) {
        // Once the bytes are out, the connection drops.
        const auto dropWhenSent = [socket] {
            if (socket->bytesToWrite() == 0)
                socket->abort();
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, dropWhenSent);
        QTimer::singleShot(50, socket, dropWhenSent);
    }
    // Stall: the rest never comes; the connection stays open.
}

} // namespace devservice

#include "moc_ModelHubStandIn.cpp"

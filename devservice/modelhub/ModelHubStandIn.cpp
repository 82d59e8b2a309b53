#include "devservice/modelhub/ModelHubStandIn.h"

#include "devservice/DevService.h"

#include <QCryptographicHash>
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
    for (const Entry &entry : fakeModel())
        hub->addFile(QString::fromLatin1(kFakeRepository), entry);
    return hub;
}

QUrl ModelHubStandIn::baseUrl() const
{
    return m_service ? QUrl(m_service->webBaseUrl().toString() + QStringLiteral("/modelhub")) : QUrl();
}

QList<ModelHubStandIn::Entry> ModelHubStandIn::fakeModel()
{
    QByteArray weights;
    for (int i = 0; i < 48 * 1024; ++i)
        weights.append(char((i * 31 + 7) % 251));
    return {
        Entry{QStringLiteral("model.mlpackage/Manifest.json"), R"({"fileFormatVersion":"1.0.0"})", {}, true},
        Entry{QStringLiteral("model.mlpackage/Data/weights/weight.bin"), weights, {}, true},
        Entry{QStringLiteral("model_config.json"),
              R"({"eos_token_id":1,"bos_token_id":2,"context_length":512})",
              {},
              false},
        Entry{QStringLiteral("hf_model/tokenizer.json"), R"({"version":"1.0","model":{"type":"BPE"}})", {}, true},
        Entry{QStringLiteral("README.md"), "A fake model of the stand-in.\n", {}, true},
    };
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
    if (const QRegularExpressionMatch m = tree.match(path); m.hasMatch())
        listing(m.captured(1), socket);
    else if (const QRegularExpressionMatch f = resolve.match(path); f.hasMatch())
        file(f.captured(1), f.captured(2), request.value("Range"), socket);
    else
        answer(socket, 404, "Not Found", R"({"error":"Not found"})");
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

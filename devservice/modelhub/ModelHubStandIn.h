#pragma once
// A stand-in of a model hub on the web origin, under "/modelhub": the listing
// "/modelhub/api/models/<owner>/<name>/tree/main" (entries with "type",
// "path", "size" and "lfs": {"oid": sha256, "size"}) and the files
// "/modelhub/<owner>/<name>/resolve/main/<path>", with "Range: bytes=N-"
// answered 206. A file can be refused (404), cut after some bytes (the
// connection drops) or stalled after some bytes (the connection stays open).
//
// It holds tiny checkpoints that it makes itself (make_tiny_models.py, run
// with Debian's python3, torch and sentencepiece, at the first request of one
// of them; kept in the temporary folder under the script's digest): the chat
// model's repository and the recognition models' repositories, so that the
// daemons' real loading and generation code runs against them.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QHttpServerRequest;
class QTcpSocket;

namespace devservice {

class DevService;

class ModelHubStandIn : public QObject {
    Q_OBJECT
public:
    enum class Failure { None, NotFound, Cut, Stall };
    struct Entry {
        QString path;
        QByteArray bytes;
        std::optional<qint64> listedSize; // none: the bytes' size
        bool listSha256 = true; // as a large file's "lfs" {"oid": sha256}
        bool listBlobId = true; // else, as a small file's git blob id ("oid", sha1)
    };
    struct Request {
        QString path;
        QByteArray range; // the "Range" header
    };

    explicit ModelHubStandIn(QObject *parent = nullptr) : QObject(parent) {}

    // Mounts the hub on the service's web port, holding the tiny chat model
    // under kChatRepository and the tiny recognition model under each of
    // kWhisperRepositories.
    static ModelHubStandIn *install(DevService &service);
    // "http://127.0.0.1:<web port>/modelhub" once the service listens.
    QUrl baseUrl() const;

    static constexpr const char *kChatRepository = "vantorix/gemma-4-e2b-torch";
    static const QStringList kWhisperRepositories;
    // The folder of the made checkpoints ("chat", "whisper"), made on the
    // first call; empty with `error` set when they cannot be made here.
    static QString tinyModelsFolder(QString *error = nullptr);
    // The files of one made checkpoint ("chat" or "whisper"), in the layout of
    // its repository; empty when they cannot be made here.
    static QList<Entry> tinyModel(const QString &kind);

    void addFile(const QString &repository, const Entry &entry);
    // The repository holds the made checkpoint of `kind`, made at its first request.
    void addTinyModel(const QString &repository, const QString &kind);
    // The next `times` downloads of the file fail this way; Cut and Stall send
    // `afterBytes` of it first.
    void failFile(const QString &repository, const QString &path, Failure failure, int times = 1,
                  qint64 afterBytes = 0);
    QList<Request> requests() const { return m_requests; }

    // Serves one request of the web port; false when the path is not the hub's.
    bool serve(const QHttpServerRequest &request, QTcpSocket *socket);

private:
    struct Scripted {
        Failure failure = Failure::None;
        int times = 0;
        qint64 afterBytes = 0;
    };
    void listing(const QString &repository, QTcpSocket *socket);
    void file(const QString &repository, const QString &path, const QByteArray &range, QTcpSocket *socket);

    // Adds the made files of a repository added with addTinyModel; false when they cannot be made.
    bool resolveTiny(const QString &repository, QTcpSocket *socket);

    DevService *m_service = nullptr;
    QMap<QString, QList<Entry>> m_repositories;
    QMap<QString, QString> m_tiny; // repository -> kind, not made yet
    QMap<QString, Scripted> m_failures; // "<repository>/<path>"
    QList<Request> m_requests;
};

} // namespace devservice

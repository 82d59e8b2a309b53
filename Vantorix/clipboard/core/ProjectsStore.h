#pragma once
// The application's side of the clipboard package's projects hub: whether
// projects can be used (the computer is connected to the user's account and a
// token is stored), the user's projects from the web service, new projects,
// and the upload of copied images and files as project assets, one at a time
// in the order saved, with their progress and outcome as the hub's save
// states. A cache of the list ("projects-cache.json") fills the hub before
// the first refresh has answered.
//
// The web calls go to "/api/vantorix/projects" on the web origin (the local
// server's while "useLocalServer" is on), with the bearer token; no redirect
// is followed and every answer is bounded to 60 s. A file is streamed from
// the disk, never read whole into memory. GUI thread only.

#include <QCoro/QCoroTask>
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "Holdwell/store/ClipboardProjectsHub.h"

class QNetworkAccessManager;
class QNetworkRequest;
class Scheduler;
class UserDefaults;

// An answer the service gave, or the reason there was none; its message is
// what the user sees.
class ProjectsStoreError : public std::exception {
public:
    explicit ProjectsStoreError(QString message) : m_message(std::move(message)), m_bytes(m_message.toUtf8()) {}
    static ProjectsStoreError http(int status, const std::optional<QString> &message);
    static ProjectsStoreError notAuthenticated()
    {
        return ProjectsStoreError(QStringLiteral("Sign in to save to projects"));
    }
    static ProjectsStoreError invalidURL() { return ProjectsStoreError(QStringLiteral("Bad request URL")); }
    static ProjectsStoreError invalidResponse()
    {
        return ProjectsStoreError(QStringLiteral("Unexpected server response"));
    }
    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_bytes.constData(); }

private:
    QString m_message;
    QByteArray m_bytes;
};

class ProjectsStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isAvailable READ isAvailable NOTIFY availabilityChanged)
public:
    // What is sent for one item.
    struct UploadPayload {
        QByteArray data; // an image's bytes; empty for a file, which is streamed
        QString filePath; // a file item's file
        QString fileName;
        QString mimeType;
        QString kind; // "image" or "file"
    };

    // The settings hold "is_connected_to_webapp" and the origins; accessToken
    // reads the stored token. Both are asked at each use. The cache file
    // empty: no cache. network: the manager the requests go through (not
    // owned); none: one of its own.
    ProjectsStore(std::function<UserDefaults &()> settings, std::function<std::optional<QString>()> accessToken,
                  Scheduler &scheduler, QString cacheFile, QNetworkAccessManager *network = nullptr,
                  QObject *parent = nullptr);
    ~ProjectsStore() override;

    bool isAvailable() const { return m_available; }

    // Fills the hub from the cache, installs the hub's three host functions,
    // then updates the availability. Once.
    void bindHub(ClipboardProjectsHub &hub);
    // Re-reads "is_connected_to_webapp" and the stored token; a bound hub
    // follows (and asks for the list when it turns available).
    void updateAvailability();

    // The list, into the hub; without a token nothing is asked.
    QCoro::Task<void> loadProjects();
    QCoro::Task<ClipboardProject> createProject(QString name);
    // Queues an upload: the item shows uploading at 0 at once.
    void enqueueUpload(const ClipboardItem &item, const ClipboardProject &project);
    // True while an upload is on its way.
    bool isUploading() const { return m_uploading; }

    // "<web origin>/api/vantorix".
    QString baseURL() const;
    static std::optional<UploadPayload> payload(const ClipboardItem &item);
    static QString mimeType(const QString &extension);
    // A name or file name inside a quoted header parameter: '"' as "%22",
    // line ends dropped.
    static QByteArray quotedParameter(const QString &value);
    // The text fields of an upload, in order, empty ones left out.
    static QList<std::pair<QString, QString>> uploadFields(const ClipboardItem &item, const UploadPayload &payload);

Q_SIGNALS:
    void availabilityChanged(bool available);

private:
    struct PendingUpload {
        ClipboardItem item;
        ClipboardProject project;
    };

    static QCoro::Task<ClipboardProject> projectsCreateThrough(QPointer<ProjectsStore> store, QString name);
    QNetworkRequest makeRequest(const QString &path) const;
    QList<QJsonObject> readCache() const;
    void writeCache(const QList<QJsonObject> &projects) const;
    void processNextUpload();
    QCoro::Task<void> upload(PendingUpload upload);
    void incrementAssetCount(const QString &projectId);
    void logFailure(const QString &what, const QString &message) const;

    std::function<UserDefaults &()> m_settings;
    std::function<std::optional<QString>()> m_accessToken;
    Scheduler &m_scheduler;
    QString m_cacheFile;
    QNetworkAccessManager *m_network;
    QPointer<ClipboardProjectsHub> m_hub;
    bool m_available = false;
    QList<PendingUpload> m_pending;
    bool m_uploading = false;
};

#include "clipboard/core/ProjectsStore.h"

#include "platform/SaveFile.h"

#include "api/APIError.h"
#include "api/APILogging.h"
#include "api/APIService.h"
#include "api/NetworkAccess.h"
#include "api/RequestDeadline.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"
#include "foundation/SessionCredentialStore.h"

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "platform/RegularFile.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <memory>

namespace {

// Far more projects than an account has.
constexpr qint64 kMostProjectsCacheBytes = 16 * 1024 * 1024;

constexpr int kProjectsTimeoutMs = 60000;
// The shown progress stops here until the service has answered.
constexpr double kProjectsProgressCap = 0.9;

// A project as the service and the cache write it; none when "id" or "name"
// is no text, or "color" or "asset_count" is of another type.
std::optional<ClipboardProject> projectOfDTO(const QJsonObject &dto)
{
    const QJsonValue id = dto.value(QStringLiteral("id")), name = dto.value(QStringLiteral("name"));
    const QJsonValue color = dto.value(QStringLiteral("color")), count = dto.value(QStringLiteral("asset_count"));
    if (!id.isString() || !name.isString())
        return std::nullopt;
    if (!color.isUndefined() && !color.isNull() && !color.isString())
        return std::nullopt;
    if (!count.isUndefined() && !count.isNull() && !count.isDouble())
        return std::nullopt;
    ClipboardProject project;
    project.id = id.toString();
    project.name = name.toString();
    if (color.isString())
        project.color = color.toString();
    project.assetCount = count.isDouble() ? count.toInt() : 0;
    return project;
}

std::optional<QList<QJsonObject>> projectDTOs(const QJsonValue &list)
{
    if (!list.isArray())
        return std::nullopt;
    // The most a list keeps: the rest of a longer answer is never read.
    const QJsonArray array = list.toArray();
    const qsizetype count = std::min(array.size(), kMostListedRecords);
    QList<QJsonObject> out;
    out.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QJsonValue v = array.at(i);
        if (!v.isObject() || !projectOfDTO(v.toObject()))
            return std::nullopt;
        out << v.toObject();
    }
    return out;
}

QList<ClipboardProject> projectsOfDTOs(const QList<QJsonObject> &dtos)
{
    QList<ClipboardProject> out;
    for (const QJsonObject &dto : dtos)
        out << *projectOfDTO(dto);
    return out;
}

// The answer's body when its status is a success; the service's error otherwise.
QByteArray projectsValidated(QNetworkReply *reply, const QByteArray &body)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (RequestDeadline::expired(reply))
            throw ProjectsStoreError(RequestDeadline::description());
        throw ProjectsStoreError(reply->errorString());
    }
    const int code = status.toInt();
    if (code >= 200 && code <= 299)
        return body;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QJsonValue error = doc.isObject() ? doc.object().value(QStringLiteral("error")) : QJsonValue();
    throw ProjectsStoreError::http(code, error.isString() ? std::optional<QString>(error.toString()) : std::nullopt);
}

} // namespace

QCoro::Task<ClipboardProject> ProjectsStore::projectsCreateThrough(QPointer<ProjectsStore> store, QString name)
{
    if (!store)
        throw ClipboardProjectsError();
    co_return co_await store->createProject(std::move(name));
}

ProjectsStoreError ProjectsStoreError::http(int status, const std::optional<QString> &message)
{
    return ProjectsStoreError(message ? *message : QStringLiteral("Server error (%1)").arg(status));
}

ProjectsStore::ProjectsStore(std::function<UserDefaults &()> settings,
                             std::function<std::optional<QString>()> accessToken, Scheduler &scheduler,
                             QString cacheFile, QNetworkAccessManager *network, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_accessToken(std::move(accessToken)), m_scheduler(scheduler),
      m_cacheFile(std::move(cacheFile)), m_network(network ? network : newNetworkAccessManager(this))
{}

ProjectsStore::~ProjectsStore() = default;

// ---- Availability and binding -------------------------------------------------------

void ProjectsStore::updateAvailability()
{
    const bool connected = m_settings().boolValue(foundationsettings::kIsConnectedToWebapp.name);
    const std::optional<QString> token = m_accessToken();
    const bool available = connected && token && !token->isEmpty();
    if (m_hub)
        m_hub->setAvailable(available);
    if (available == m_available)
        return;
    m_available = available;
    Q_EMIT availabilityChanged(available);
}

void ProjectsStore::bindHub(ClipboardProjectsHub &hub)
{
    m_hub = &hub;
    const QList<QJsonObject> cached = readCache();
    if (!cached.isEmpty())
        hub.setProjects(projectsOfDTOs(cached));
    QPointer<ProjectsStore> self(this);
    ClipboardProjectsHub::Host host;
    host.refresh = [self] {
        if (self)
            startDetached(self->loadProjects(), QStringLiteral("[ProjectsStore] refresh"));
    };
    host.createProject = [self](QString name) { return projectsCreateThrough(self, std::move(name)); };
    host.saveItem = [self](const ClipboardItem &item, const ClipboardProject &project) {
        if (self)
            self->enqueueUpload(item, project);
    };
    hub.bind(std::move(host));
    updateAvailability();
}

// ---- Requests -------------------------------------------------------------------

QString ProjectsStore::baseURL() const
{
    // The token goes only to the service the settings name (a local server, or
    // a hosted service of the user's choice), as the web routes' does.
    return APIService::webOriginFor(m_settings()) + QStringLiteral("/api/vantorix");
}

QNetworkRequest ProjectsStore::makeRequest(const QString &path) const
{
    const std::optional<QString> token = m_accessToken();
    if (!token || token->isEmpty())
        throw ProjectsStoreError::notAuthenticated();
    const QUrl url(baseURL() + path, QUrl::StrictMode);
    if (!APIService::isAllowedOrigin(url))
        throw ProjectsStoreError::invalidURL();
    QNetworkRequest request(url);
    refuseRedirects(request);
    request.setTransferTimeout(kProjectsTimeoutMs);
    request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    return request;
}

void ProjectsStore::logFailure(const QString &what, const QString &message) const
{
    verboseLog(QStringLiteral("[ProjectsStore] %1 failed: %2").arg(what, message));
}

QCoro::Task<void> ProjectsStore::loadProjects()
{
    const std::optional<QString> token = m_accessToken();
    if (!token || token->isEmpty() || !m_hub)
        co_return;
    QPointer<ProjectsStore> self(this);
    QPointer<ClipboardProjectsHub> hub = m_hub;
    hub->setLoadingProjects(true);
    std::optional<QString> failure;
    try {
        OwnedReply reply(m_network->get(makeRequest(QStringLiteral("/projects"))));
        RequestDeadline::arm(reply.get(), kProjectsTimeoutMs, m_scheduler);
        co_await reply.get();
        if (!self || !hub)
            co_return;
        // The session's token renewed while the list was asked for (the launch
        // renews it as it starts): the old token is refused, the new one is asked
        // with once.
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 401) {
            const std::optional<QString> current = m_accessToken();
            if (current && !current->isEmpty() && current != token) {
                reply.reset(m_network->get(makeRequest(QStringLiteral("/projects"))));
                RequestDeadline::arm(reply.get(), kProjectsTimeoutMs, m_scheduler);
                co_await reply.get();
                if (!self || !hub)
                    co_return;
            }
        }
        const QByteArray body = projectsValidated(reply.get(), reply->readAll());
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        const std::optional<QList<QJsonObject>> dtos = doc.isObject()
            ? projectDTOs(doc.object().value(QStringLiteral("projects")))
            : std::nullopt;
        if (!dtos)
            throw ProjectsStoreError::invalidResponse();
        hub->setProjects(projectsOfDTOs(*dtos));
        hub->setLastError(QString());
        writeCache(*dtos);
    } catch (const ProjectsStoreError &e) {
        failure = e.message();
    }
    if (!self || !hub)
        co_return;
    if (failure) {
        logFailure(QStringLiteral("refresh"), *failure);
        hub->setLastError(*failure);
    }
    hub->setLoadingProjects(false);
}

QCoro::Task<ClipboardProject> ProjectsStore::createProject(QString name)
{
    QNetworkRequest request = makeRequest(QStringLiteral("/projects"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("name"), name}}).toJson(QJsonDocument::Compact);
    QPointer<ProjectsStore> self(this);
    OwnedReply reply(m_network->post(request, body));
    RequestDeadline::arm(reply.get(), kProjectsTimeoutMs, m_scheduler);
    co_await reply.get();
    if (!self)
        throw ClipboardProjectsError();
    const QJsonDocument doc = QJsonDocument::fromJson(projectsValidated(reply.get(), reply->readAll()));
    const QJsonValue dto = doc.isObject() ? doc.object().value(QStringLiteral("project")) : QJsonValue();
    const std::optional<ClipboardProject> project = dto.isObject() ? projectOfDTO(dto.toObject()) : std::nullopt;
    if (!project)
        throw ProjectsStoreError::invalidResponse();
    QList<QJsonObject> cached = readCache();
    cached.prepend(dto.toObject());
    writeCache(cached);
    co_return *project;
}

// ---- Uploads --------------------------------------------------------------------

void ProjectsStore::enqueueUpload(const ClipboardItem &item, const ClipboardProject &project)
{
    m_pending.append({item, project});
    if (m_hub)
        m_hub->setSaveState(ClipboardSaveState::uploading(0), item.id);
    processNextUpload();
}

void ProjectsStore::processNextUpload()
{
    if (m_uploading || m_pending.isEmpty())
        return;
    PendingUpload next = m_pending.takeFirst();
    m_uploading = true;
    QPointer<ProjectsStore> self(this);
    auto run = [](QPointer<ProjectsStore> self, PendingUpload next) -> QCoro::Task<void> {
        co_await self->upload(std::move(next));
        if (!self)
            co_return;
        self->m_uploading = false;
        self->processNextUpload();
    };
    startDetached(run(self, std::move(next)), QStringLiteral("[ProjectsStore] upload"));
}

QCoro::Task<void> ProjectsStore::upload(PendingUpload pending)
{
    QPointer<ProjectsStore> self(this);
    QPointer<ClipboardProjectsHub> hub = m_hub;
    const QUuid id = pending.item.id;
    const std::optional<UploadPayload> payload = ProjectsStore::payload(pending.item);
    if (!payload) {
        if (hub)
            hub->setSaveState(ClipboardSaveState::failed(QStringLiteral("Unsupported item")), id);
        co_return;
    }
    std::optional<QString> failure;
    try {
        QString segment;
        try {
            segment = APIService::pathSegment(pending.project.id);
        } catch (const APIError &) {
            throw ProjectsStoreError::invalidURL();
        }
        QNetworkRequest request = makeRequest(QStringLiteral("/projects/") + segment + QStringLiteral("/assets"));
        const QByteArray boundary = "Boundary-"
            + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
        request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
        // Each part framed by QHttpMultiPart: the delimiter, the headers in
        // the order set, a blank line, the bytes and a line end; the file's
        // part reads the file as it is sent.
        auto *body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        body->setBoundary(boundary);
        for (const auto &[name, value] : uploadFields(pending.item, *payload)) {
            QHttpPart part;
            part.setRawHeader("Content-Disposition", "form-data; name=\"" + quotedParameter(name) + "\"");
            part.setBody(value.toUtf8());
            body->append(part);
        }
        QHttpPart filePart;
        filePart.setRawHeader("Content-Disposition",
                              "form-data; name=\"file\"; filename=\"" + quotedParameter(payload->fileName) + "\"");
        filePart.setRawHeader("Content-Type", payload->mimeType.toUtf8());
        if (payload->filePath.isEmpty()) {
            filePart.setBody(payload->data);
        } else {
            auto *file = new QFile(body);
            if (!regularfile::open(*file, payload->filePath, regularfile::kAnySize)) {
                delete body;
                throw ProjectsStoreError(QStringLiteral("Unsupported item"));
            }
            filePart.setBodyDevice(file);
        }
        body->append(filePart);
        OwnedReply reply(m_network->post(request, body));
        body->setParent(reply.get());
        connect(reply.get(), &QNetworkReply::uploadProgress, this, [this, id](qint64 sent, qint64 total) {
            if (total <= 0 || !m_hub)
                return;
            const double fraction = double(sent) / double(total);
            m_hub->setSaveState(
                ClipboardSaveState::uploading(std::min(fraction * kProjectsProgressCap, kProjectsProgressCap)), id);
        });
        co_await reply.get();
        if (!self)
            co_return;
        QObject::disconnect(reply.get(), &QNetworkReply::uploadProgress, this, nullptr);
        projectsValidated(reply.get(), reply->readAll());
        incrementAssetCount(pending.project.id);
        if (hub)
            hub->setSaveState(ClipboardSaveState::saved(), id);
        co_return;
    } catch (const ProjectsStoreError &e) {
        failure = e.message();
    }
    if (!self || !hub)
        co_return;
    if (failure) {
        logFailure(QStringLiteral("upload"), *failure);
        hub->setSaveState(ClipboardSaveState::failed(*failure), id);
    }
}

void ProjectsStore::incrementAssetCount(const QString &projectId)
{
    QList<QJsonObject> cached = readCache();
    for (QJsonObject &dto : cached) {
        if (dto.value(QStringLiteral("id")).toString() != projectId)
            continue;
        dto.insert(QStringLiteral("asset_count"), dto.value(QStringLiteral("asset_count")).toInt() + 1);
        writeCache(cached);
        if (m_hub)
            m_hub->upsertProject(*projectOfDTO(dto));
        return;
    }
}

// ---- Payloads and the form ----------------------------------------------------------

std::optional<ProjectsStore::UploadPayload> ProjectsStore::payload(const ClipboardItem &item)
{
    UploadPayload p;
    switch (item.contentType) {
    case ClipboardContentType::Image: {
        const std::optional<QByteArray> bytes = item.imageBytes();
        if (!bytes)
            return std::nullopt;
        p.data = *bytes;
        p.fileName = item.idString() + QStringLiteral(".png");
        p.mimeType = QStringLiteral("image/png");
        p.kind = QStringLiteral("image");
        return p;
    }
    case ClipboardContentType::FileURL: {
        const std::optional<QUrl> url = item.fileURL();
        if (!url || !url->isLocalFile())
            return std::nullopt;
        const QFileInfo info(url->toLocalFile());
        if (!info.isFile() || !info.isReadable())
            return std::nullopt;
        p.filePath = info.absoluteFilePath();
        p.fileName = info.fileName();
        p.mimeType = mimeType(info.suffix());
        p.kind = item.isImageFile() ? QStringLiteral("image") : QStringLiteral("file");
        return p;
    }
    case ClipboardContentType::Text:
    case ClipboardContentType::RichText:
        return std::nullopt;
    }
    return std::nullopt;
}

QString ProjectsStore::mimeType(const QString &extension)
{
    static const QMap<QString, QString> types{
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("webp"), QStringLiteral("image/webp")},
        {QStringLiteral("heic"), QStringLiteral("image/heic")},
        {QStringLiteral("tiff"), QStringLiteral("image/tiff")},
        {QStringLiteral("tif"), QStringLiteral("image/tiff")},
        {QStringLiteral("bmp"), QStringLiteral("image/bmp")},
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
    };
    return types.value(extension.toLower(), QStringLiteral("application/octet-stream"));
}

QByteArray ProjectsStore::quotedParameter(const QString &value)
{
    QByteArray out;
    for (const char c : value.toUtf8()) {
        if (c == '\r' || c == '\n')
            continue;
        if (c == '"')
            out += "%22";
        else
            out += c;
    }
    return out;
}

QList<std::pair<QString, QString>> ProjectsStore::uploadFields(const ClipboardItem &item, const UploadPayload &payload)
{
    QList<std::pair<QString, QString>> fields{
        {QStringLiteral("client_asset_id"), item.idString()},
        {QStringLiteral("file_name"), payload.fileName},
        {QStringLiteral("mime_type"), payload.mimeType},
        {QStringLiteral("kind"), payload.kind},
        {QStringLiteral("source_app"), item.sourceApplication.value_or(QString())},
    };
    fields.removeIf([](const std::pair<QString, QString> &f) { return f.second.isEmpty(); });
    return fields;
}

// ---- The cache --------------------------------------------------------------------

QList<QJsonObject> ProjectsStore::readCache() const
{
    if (m_cacheFile.isEmpty())
        return {};
    const regularfile::Read file = regularfile::read(m_cacheFile, kMostProjectsCacheBytes);
    if (!file) {
        // Anything but a regular file of projects is moved out of the way;
        // the next answer of the service writes a new cache.
        if (file.refusal != regularfile::Refusal::Missing)
            regularfile::setAside(m_cacheFile, file.reason, QStringLiteral("ProjectsStore"));
        return {};
    }
    const QJsonDocument doc = QJsonDocument::fromJson(*file.bytes);
    return projectDTOs(doc.array()).value_or(QList<QJsonObject>());
}

void ProjectsStore::writeCache(const QList<QJsonObject> &projects) const
{
    if (m_cacheFile.isEmpty())
        return;
    Paths::makePrivateFolder(QFileInfo(m_cacheFile).absolutePath());
    QJsonArray array;
    for (const QJsonObject &p : projects)
        array << p;
    QSaveFile file(m_cacheFile);
    if (!file.open(QIODevice::WriteOnly))
        return;
    if (savefile::commitWhole(file, QJsonDocument(array).toJson(QJsonDocument::Compact)))
        Paths::makePrivateFile(m_cacheFile);
}

#include "moc_ProjectsStore.cpp"

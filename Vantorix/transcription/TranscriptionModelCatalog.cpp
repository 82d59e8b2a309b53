#include "transcription/TranscriptionModelCatalog.h"
#include "transcription/OpenRouterCustomModels.h"

#include "api/APISettings.h"
#include "api/NetworkAccess.h"
#include "api/RequestDeadline.h"

#include "foundation/FileLog.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/StrictJson.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include "platform/UserDefaults.h"

TranscriptionModel customOpenRouterModel(const QString &id, const QString &name)
{
    TranscriptionModel m;
    m.code = id;
    m.name = name;
    m.description = QString::fromLatin1(kCustomOpenRouterModelDescription);
    return m;
}

QList<TranscriptionModel> mergeCustomOpenRouterModels(const QList<TranscriptionModel> &models,
                                                      const UserDefaults &settings)
{
    QList<TranscriptionModel> out = models;
    QSet<QString> codes;
    for (const auto &m : out)
        codes.insert(m.code);
    for (const auto &e : OpenRouterCustomModels::load(settings)) {
        if (codes.contains(e.id))
            continue;
        codes.insert(e.id);
        out.append(customOpenRouterModel(e.id, e.name));
    }
    return out;
}

TranscriptionModelCatalog::TranscriptionModelCatalog(Services services, QNetworkAccessManager *nam, QObject *parent)
    : QObject(parent), m_s(std::move(services)), m_nam(nam ? nam : newNetworkAccessManager(this))
{
    m_s.notifications.observe(OpenRouterCustomModels::didChangeNotification, this,
                              [this] { revalidateSelectedModelOnMain(); });
}

void TranscriptionModelCatalog::setAvailableModels(const QList<TranscriptionModel> &models)
{
    m_models = models;
    Q_EMIT availableModelsChanged();
}

void TranscriptionModelCatalog::setSelectedModel(const QString &code)
{
    if (code == m_selected)
        return;
    m_selected = code;
    Q_EMIT selectedModelChanged(code);
}

void TranscriptionModelCatalog::fetchTranscriptionModels(int attempt)
{
    const QString address = apiBaseURL(m_s.settings) + QStringLiteral("/vantorix/models");
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        verboseLog(QStringLiteral("[TranscriptionModelCatalog] Invalid models URL: %1").arg(address));
        Q_EMIT fetchFinished(false);
        return;
    }
    verboseLog(QStringLiteral("[TranscriptionModelCatalog] Fetching models from %1 (attempt %2)")
                   .arg(address)
                   .arg(attempt + 1));
    // The session's default time-out, for the whole answer.
    QNetworkRequest request(url);
    request.setTransferTimeout(kFetchTimeoutMs);
    refuseRedirects(request);
    QNetworkReply *reply = m_nam->get(request);
    RequestDeadline::arm(reply, kFetchTimeoutMs, m_s.scheduler);
    QPointer<TranscriptionModelCatalog> self(this);
    connect(reply, &QNetworkReply::finished, reply, [self, reply, attempt] {
        reply->deleteLater();
        if (!self)
            return;
        QString transportError;
        // An HTTP error status still carries a body worth reading.
        if (RequestDeadline::expired(reply))
            transportError = RequestDeadline::description();
        else if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            transportError = reply->errorString().isEmpty() ? QStringLiteral("network error") : reply->errorString();
        self->handleModelsResponse(reply->readAll(), transportError, attempt);
    });
}

void TranscriptionModelCatalog::handleModelsResponse(const QByteArray &body, const QString &transportError, int attempt)
{
    auto retry = [this, attempt] {
        if (attempt >= 2) {
            Q_EMIT fetchFinished(false);
            return;
        }
        m_s.scheduler.schedule(3000, this, [this, attempt] { fetchTranscriptionModels(attempt + 1); });
    };
    if (!transportError.isEmpty()) {
        verboseLog(QStringLiteral("[TranscriptionModelCatalog] Models fetch failed: %1").arg(transportError));
        retry();
        return;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QJsonValue list = doc.object().value(QStringLiteral("transcription"));
    bool shapeOK = doc.isObject() && list.isArray();
    if (shapeOK)
        for (const auto &v : list.toArray())
            shapeOK = shapeOK && v.isObject();
    if (!shapeOK) {
        verboseLog(QStringLiteral("[TranscriptionModelCatalog] Invalid models response"));
        retry();
        return;
    }
    QList<TranscriptionModel> models;
    try {
        models = TranscriptionModel::decodeList(QJsonDocument(list.toArray()).toJson(QJsonDocument::Compact));
    } catch (const json::DecodingError &) {
        models.clear();
    }
    if (models.isEmpty()) {
        verboseLog(QStringLiteral("[TranscriptionModelCatalog] Empty models list from server"));
        Q_EMIT fetchFinished(false);
        return;
    }
    TranscriptionModel::saveCatalogCache(models, m_s.settings);
    std::optional<QString> defaultCode;
    for (const auto &v : list.toArray()) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("default")) == QJsonValue(true)) {
            defaultCode = o.value(QStringLiteral("code")).toString();
            break;
        }
    }
    applyServerModels(models, defaultCode);
    Q_EMIT fetchFinished(true);
}

void TranscriptionModelCatalog::applyServerModels(const QList<TranscriptionModel> &models,
                                                  const std::optional<QString> &defaultCode)
{
    setAvailableModels(mergeCustomOpenRouterModels(models, m_s.settings));
    QStringList codes;
    for (const auto &m : models)
        codes.append(m.code);
    verboseLog(QStringLiteral("[TranscriptionModelCatalog] Loaded %1 models from server: %2")
                   .arg(models.size())
                   .arg(codes.join(QStringLiteral(", "))));
    for (const auto &m : m_models)
        if (m.code == m_selected)
            return;
    if (models.isEmpty())
        return;
    QString pick = models.first().code;
    if (defaultCode && codes.contains(*defaultCode))
        pick = *defaultCode;
    setSelectedModel(pick);
    verboseLog(QStringLiteral("[TranscriptionModelCatalog] Selected model reset to %1").arg(pick));
}

void TranscriptionModelCatalog::refreshCustomTranscriptionModels()
{
    QSet<QString> saved;
    for (const auto &e : OpenRouterCustomModels::load(m_s.settings))
        saved.insert(e.id);
    QList<TranscriptionModel> kept;
    for (const auto &m : m_models)
        if (!(m.description == QLatin1String(kCustomOpenRouterModelDescription) && !saved.contains(m.code)))
            kept.append(m);
    setAvailableModels(mergeCustomOpenRouterModels(kept, m_s.settings));
    for (const auto &m : m_models)
        if (m.code == m_selected)
            return;
    if (m_models.isEmpty())
        return;
    QString pick = m_models.first().code;
    for (const auto &m : m_models)
        if (m.isDefault) {
            pick = m.code;
            break;
        }
    setSelectedModel(pick);
    m_s.settings.setString(apisettings::kSelectedModel.name, pick);
}

void TranscriptionModelCatalog::revalidateSelectedModelOnMain()
{
    QPointer<TranscriptionModelCatalog> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->refreshCustomTranscriptionModels();
        },
        Qt::QueuedConnection);
}

void TranscriptionModelCatalog::resetSelectedModel()
{
    const QString code = QString::fromLatin1(kDefaultTranscriptionModel);
    setSelectedModel(code);
    UserDefaults &d = m_s.settings;
    d.setString(apisettings::kSelectedModel.name, code);
    d.setBool(apisettings::kUserOverrodeSelectedModel.name, true);
    if (m_s.useServerEngine)
        m_s.useServerEngine();
    for (const auto &m : m_models)
        if (m.code == code)
            return;
    for (const auto &m : TranscriptionModel::loadCachedCatalog(m_s.settings))
        if (m.code == code) {
            QList<TranscriptionModel> list = m_models;
            list.prepend(m);
            setAvailableModels(list);
            return;
        }
}

#include "moc_TranscriptionModelCatalog.cpp"

#include "api/RuntimeConfigManager.h"
#include "foundation/DetachedTask.h"

#include "api/APIError.h"
#include "api/APIService.h"
#include "api/APISettings.h"
#include "api/NetworkAccess.h"
#include "api/RequestDeadline.h"
#include "api/RuntimeConfigError.h"
#include "api/TransportError.h"
#include "foundation/FileLog.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/StrictJson.h"
#include "transcription/core/AudioQualityPreset.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <QCoroNetworkReply>

RuntimeConfigManager::RuntimeConfigManager(Services services, QString apiOrigin, QObject *parent)
    : QObject(parent), m_s(services), m_apiOrigin(std::move(apiOrigin)),
      m_network(services.network ? services.network : newNetworkAccessManager(this))
{}

RuntimeConfigManager::~RuntimeConfigManager() = default;

void RuntimeConfigManager::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged(loading);
}

void RuntimeConfigManager::refreshIfStale()
{
    if (m_lastFetchDate && m_lastFetchDate->msecsTo(m_s.clock.now()) < qint64(m_cacheTTL * 1000.0))
        return;
    startDetached(refresh(), QStringLiteral("[RuntimeConfigManager] refresh"));
}

QCoro::Task<void> RuntimeConfigManager::refresh()
{
    QPointer<RuntimeConfigManager> self(this);
    setLoading(true);
    std::optional<VantorixRuntimeConfig> config;
    std::exception_ptr error;
    try {
        config = co_await fetchConfig();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (config) {
        m_lastConfig = config;
        m_lastFetchDate = m_s.clock.now();
        Q_EMIT lastConfigChanged();
        apply(*config);
        recordFetch(*config);
        verboseLog(QString::fromLatin1("[RuntimeConfigManager] Applied runtime config v%1 (preset=%2, compression=%3, "
                                       "transcription=%4, chat=%5)")
                       .arg(config->version)
                       .arg(config->audioQualityPreset, config->serverAudioCompression,
                            config->defaultTranscriptionModel, config->defaultChatModel));
        m_s.notifications.post(kUpdatedNotification, *config, this);
    } else {
        verboseLog(
            QString::fromLatin1("[RuntimeConfigManager] Failed to fetch runtime config: %1").arg(describeError(error)));
    }
    const bool succeeded = config.has_value();
    QTimer::singleShot(0, this, [this, succeeded] {
        setLoading(false);
        Q_EMIT refreshFinished(succeeded);
    });
}

QCoro::Task<VantorixRuntimeConfig> RuntimeConfigManager::fetchConfig()
{
    const QString origin = m_apiOrigin.isEmpty() ? apiBaseURL(m_s.settings()) : m_apiOrigin;
    const QUrl url(origin + QString::fromLatin1("/vantorix/runtime-config"), QUrl::StrictMode);
    if (!url.isValid() || !APIService::isAllowedOrigin(url))
        throw RuntimeConfigError(-1, QString::fromLatin1("Invalid runtime-config URL"));
    QNetworkRequest request(url);
    request.setTransferTimeout(kFetchTimeoutMs);
    request.setRawHeader("Accept", "application/json");
    refuseRedirects(request);
    QNetworkReply *raw = m_network->get(request);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(raw, [](QNetworkReply *r) { r->deleteLater(); });
    RequestDeadline::arm(raw, kFetchTimeoutMs, m_s.scheduler);
    co_await raw;

    if (RequestDeadline::expired(raw))
        throw TransportError(QNetworkReply::TimeoutError, RequestDeadline::description());

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto error = reply->error();
    if (error != QNetworkReply::NoError && int(error) < 200)
        throw TransportError(error, reply->errorString());
    if (!status.isValid())
        throw RuntimeConfigError(-2, QString::fromLatin1("Invalid response from runtime-config endpoint"));
    const int code = status.toInt();
    if (code < 200 || code > 299)
        throw RuntimeConfigError(code, QString::fromLatin1("HTTP %1 from runtime-config endpoint").arg(code));
    co_return VantorixRuntimeConfig::fromJson(json::parseObject(reply->readAll()));
}

void RuntimeConfigManager::apply(const VantorixRuntimeConfig &config)
{
    UserDefaults &d = m_s.settings();
    if (!d.boolValue(apisettings::kUserOverrodeAudioQualityPreset.name)) {
        if (AudioQualityPreset::fromRawValue(config.audioQualityPreset))
            d.setString(apisettings::kAudioQualityPreset.name, config.audioQualityPreset);
        else
            verboseLog(QString::fromLatin1("[RuntimeConfigManager] Ignoring unknown audioQualityPreset: %1")
                           .arg(config.audioQualityPreset));
    }
    if (!d.boolValue(apisettings::kUserOverrodeSelectedModel.name)) {
        const QString model = config.defaultTranscriptionModel.trimmed();
        if (!model.isEmpty())
            d.setString(apisettings::kSelectedModel.name, model);
    }
    if (!d.boolValue(apisettings::kUserOverrodeDefaultChatModel.name)) {
        const QString model = config.defaultChatModel.trimmed();
        if (!model.isEmpty())
            d.setString(apisettings::kDefaultChatModel.name, model);
    }
}

void RuntimeConfigManager::recordFetch(const VantorixRuntimeConfig &config)
{
    UserDefaults &d = m_s.settings();
    const QDateTime now = m_s.clock.now();
    d.setDouble(apisettings::kRuntimeConfigLastFetchedAt.name, double(now.toMSecsSinceEpoch()) / 1000.0);
    d.setInteger(apisettings::kRuntimeConfigLastVersion.name, config.version);
}

QString RuntimeConfigManager::currentDefaultChatModel(const UserDefaults &settings)
{
    const QString stored = settings.string(apisettings::kDefaultChatModel.name).value_or(QString()).trimmed();
    return stored.isEmpty() ? kFallbackChatModel : stored;
}

#include "moc_RuntimeConfigManager.cpp"

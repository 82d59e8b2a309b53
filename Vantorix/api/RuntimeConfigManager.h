#pragma once
// Fetches the service's runtime defaults ("/vantorix/runtime-config", no
// credentials), applies them where the user has not chosen a value, and
// announces each applied record with kUpdatedNotification (object: the
// manager; payload: the VantorixRuntimeConfig).
//
// A successful fetch is fresh for cacheTTL seconds, measured on the injected
// clock; refreshIfStale() does nothing meanwhile. Lives on the main thread.

#include "api/VantorixRuntimeConfig.h"

#include "platform/NotificationName.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include <QCoroTask>

class Clock;
class NotificationCenter;
class Scheduler;
class UserDefaults;
class QNetworkAccessManager;

class RuntimeConfigManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    // Posted after a fetched configuration was applied, with that configuration.
    static inline const notifications::Name<VantorixRuntimeConfig> kUpdatedNotification{
        QStringLiteral("VantorixRuntimeConfigUpdated")};
    static inline const QString kFallbackChatModel = QStringLiteral("gpt-5.6-luna");
    static constexpr int kFetchTimeoutMs = 8000;

    // The settings receive the applied defaults; the notification centre
    // hears kUpdatedNotification; the clock dates the fetches; the fetch's
    // time-out bounds the whole answer, on the scheduler.
    struct Services {
        std::function<UserDefaults &()> settings; // read at each use
        NotificationCenter &notifications;
        Clock &clock;
        Scheduler &scheduler;
        // The network manager of the fetch (not owned); none: one of its own.
        QNetworkAccessManager *network = nullptr;
    };
    // apiOrigin empty: apiBaseURL() of the settings.
    explicit RuntimeConfigManager(Services services, QString apiOrigin = {}, QObject *parent = nullptr);
    ~RuntimeConfigManager() override;

    std::optional<VantorixRuntimeConfig> lastConfig() const { return m_lastConfig; }
    bool isLoading() const { return m_isLoading; }
    std::optional<QDateTime> lastFetchDate() const { return m_lastFetchDate; }
    double cacheTTL() const { return m_cacheTTL; }

    // Starts a fetch in the background unless the last successful one is
    // younger than cacheTTL; returns at once.
    void refreshIfStale();
    // Fetches, stores and applies once; failures are only logged.
    QCoro::Task<void> refresh();
    // Throws RuntimeConfigError, TransportError or json::DecodingError.
    QCoro::Task<VantorixRuntimeConfig> fetchConfig();
    void apply(const VantorixRuntimeConfig &config);
    void recordFetch(const VantorixRuntimeConfig &config);

    // "defaultChatModel" without surrounding blanks, or the built-in default.
    static QString currentDefaultChatModel(const UserDefaults &settings);

Q_SIGNALS:
    void lastConfigChanged();
    void isLoadingChanged(bool isLoading);
    // A refresh ended (successfully or not).
    void refreshFinished(bool succeeded);

private:
    void setLoading(bool loading);

    Services m_s;
    QString m_apiOrigin;
    QNetworkAccessManager *m_network;
    std::optional<VantorixRuntimeConfig> m_lastConfig;
    bool m_isLoading = false;
    std::optional<QDateTime> m_lastFetchDate;
    double m_cacheTTL = 300.0;
};

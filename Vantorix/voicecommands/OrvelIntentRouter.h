#pragma once
// The intent router: whether routing is on, whether a transcript is worth
// classifying, the classification of an utterance into a decision, and the
// menu pass for an application just brought to the front.
//
// What blocks (the key's sources, the application catalogue) is read off the
// GUI thread; the GUI thread's questions (isRoutingAvailable, passesPrefilter)
// answer from the last values read, which a take's start refreshes.

#include "voicecommands/ClassificationCancel.h"
#include "voicecommands/IntentDecisionRules.h"
#include "voicecommands/RouterCatalogues.h"
#include "voicecommands/VoiceRouteDecision.h"

#include <QCoroTask>

#include <QMutex>
#include <QFuture>
#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class Clock;
class Scheduler;
class SecretStore;
class SystemControl;
class TallyformClient;
class UserDefaults;

class OrvelIntentRouter : public QObject {
    Q_OBJECT
public:
    struct Services {
        UserDefaults &defaults;
        Clock &clock;
        Scheduler &scheduler;
        SystemControl &system;
        SecretStore &secrets;
        // The classification service's base address (https, or http to loopback).
        QUrl base;
        // The ".env" file that may hold the key, asked at each read (the
        // project folder is a setting); empty: no file.
        std::function<QString()> dotEnvFile;
        // The frontmost application's menu commands; empty: none are read.
        std::function<QCoro::Task<QList<AppMenuAction>>()> frontmostMenu;
        intentdecision::ClipboardText clipboard;
        // The names of the user's shortcuts; empty: the user has none.
        std::function<QStringList()> shortcutNames;
        // The program's network manager (none: the client makes its own).
        QNetworkAccessManager *network = nullptr;
    };

    explicit OrvelIntentRouter(Services services, QObject *parent = nullptr);
    ~OrvelIntentRouter() override;

    // At most once in 2 s: reads the key and the catalogue again in the
    // background and opens the connection to the service.
    void warmUp();
    // The switch is on and the last read of the key found one.
    bool isRoutingAvailable() const;
    bool passesPrefilter(const QString &transcript) const;

    // The catalogue as last built; a stale one is rebuilt in the background.
    AppCatalogue appCatalogue();
    QCoro::Task<AppCatalogue> freshAppCatalogue();
    // The user's shortcut names, as the shortcut folder holds them now.
    QStringList shortcutNames() const { return m_s.shortcutNames ? m_s.shortcutNames() : QStringList(); }

    // Throws OrvelRouterError, TransportError or ClassificationCancelled.
    QCoro::Task<VoiceRouteDecision> classify(QString utterance, VoiceRouteContext context,
                                             ClassificationCancelHandle cancel = nullptr);
    // No key or no commands: neither, without an error.
    QCoro::Task<intentdecision::MenuResolution> resolveMenuCommand(QString utterance, QString appName,
                                                                   QList<AppMenuAction> actions);

    double actionThreshold() const;
    bool agentCommandEnabled() const;

    // Reads the key's sources now (blocking) and keeps the result.
    std::optional<QString> refreshKeyNow();
    // Reads the key's sources again off the GUI thread; true when one holds a key.
    QCoro::Task<bool> checkKey();
    TallyformClient &client() { return *m_client; }

Q_SIGNALS:
    void catalogueRefreshed();

private:
    QCoro::Task<std::optional<QString>> freshKey();
    QString keyFile() const;
    void refreshInBackground();
    bool catalogueIsStale() const;
    void storeCatalogue(const AppCatalogue &catalogue);

    Services m_s;
    std::unique_ptr<TallyformClient> m_client;
    mutable QMutex m_mutex;
    std::optional<QString> m_key;
    AppCatalogue m_catalogue;
    std::optional<qint64> m_catalogueAtMs;
    bool m_refreshing = false;
    // The catalogue scan under way on a worker thread, if any.
    QFuture<AppCatalogue> m_scan;
    QFuture<std::optional<QString>> m_keyRead;
};

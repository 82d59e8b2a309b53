#pragma once
// The one HTTP client of the classification service: POST "/v1/decide" with a
// bearer key and a JSON body, three sends at most (busy answers 429, 503 and
// 529 wait 0.4 s, then 0.8 s; a transport failure or a 2xx that is not JSON
// is sent again at once), and the warm-up (OPTIONS, at most once in 2 s).
//
// The base address is https, or http to a loopback address (the local
// stand-in); any other base sends nothing. The key is never logged.

#include "voicecommands/ClassificationCancel.h"

#include <QCoroTask>

#include <QJsonObject>
#include <QObject>
#include <QUrl>
#include <memory>
#include <optional>

class Clock;
class QNetworkAccessManager;
class Scheduler;

class TallyformClient : public QObject {
    Q_OBJECT
public:
    // network: the program's manager (none: one of its own).
    TallyformClient(const QUrl &base, Clock &clock, Scheduler &scheduler, QNetworkAccessManager *network = nullptr,
                    QObject *parent = nullptr);
    ~TallyformClient() override;

    static bool isAllowedBase(const QUrl &base);
    // "<base>/v1/decide"; invalid when the base is refused.
    QUrl endpoint() const { return m_endpoint; }

    // The "answers" object. Throws OrvelRouterError (never sent again),
    // TransportError after the third failed send, ClassificationCancelled.
    QCoro::Task<QJsonObject> sendClassification(QJsonObject body, QString apiKey,
                                                ClassificationCancelHandle cancel = nullptr);

    // Claims the warm-up clock: false when a warm-up started under 2 s ago.
    bool claimWarmUp();
    // Sends the warm-up request and returns at once.
    void sendWarmUp(const QString &apiKey);

private:
    QUrl m_endpoint;
    Clock &m_clock;
    Scheduler &m_scheduler;
    std::unique_ptr<QNetworkAccessManager> m_ownNetwork;
    QNetworkAccessManager *m_network;
    std::optional<qint64> m_lastWarmUpMs;
};

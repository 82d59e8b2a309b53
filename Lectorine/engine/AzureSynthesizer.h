#pragma once
// The cloud voice over its socket: per call a connection of its own (the
// user's key and a fresh connection id), the configuration, context and SSML
// messages, then audio frames and word boundaries until the turn ends. A
// watchdog closes the socket after 30 s. The key is read from the secret
// store off the GUI thread at each call.

#include "Lectorine/engine/AzureEndpoints.h"
#include "Lectorine/engine/CloudSynthesis.h"

#include <QObject>
#include <QPointer>

#include <functional>

class AzureSocketSession;
class Scheduler;
class UserDefaults;

class AzureSynthesizer : public QObject, public CloudSynthesis {
    Q_OBJECT
public:
    static constexpr int kWatchdogMs = 30000;
    // keyReader: the saved key or none (called on a worker thread).
    AzureSynthesizer(std::function<std::optional<QString>()> keyReader, UserDefaults &defaults,
                     AzureEndpoints endpoints, Scheduler &scheduler, QObject *parent = nullptr);
    ~AzureSynthesizer() override;

    QCoro::Task<AzureAudio> synthesize(QString text, QString voiceName) override;
    void cancelAll() override;
    // Syntheses whose socket is open or opening.
    int inFlight() const;

private:
    std::function<std::optional<QString>()> m_keyReader;
    UserDefaults &m_defaults;
    AzureEndpoints m_endpoints;
    Scheduler &m_scheduler;
    QList<QPointer<AzureSocketSession>> m_sessions;
};

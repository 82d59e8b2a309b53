#pragma once
// The cloud voice over its socket: per call a connection of its own (the
// user's key and a fresh connection id), the configuration, context and SSML
// messages, then audio frames and word boundaries until the turn ends. The
// socket is closed when the voice has sent nothing for 25 s, and by a
// watchdog after 30 s in all. The key is asked for at each call
// (its reader keeps the GUI thread from waiting on the keyring).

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
    static constexpr int kIdleMs = 25000;
    // The saved key or none; the GUI thread awaits it.
    using KeyReader = std::function<QCoro::Task<std::optional<QString>>()>;
    AzureSynthesizer(KeyReader keyReader, UserDefaults &defaults, AzureEndpoints endpoints, Scheduler &scheduler,
                     QObject *parent = nullptr);
    ~AzureSynthesizer() override;

    QCoro::Task<AzureAudio> synthesize(QString text, QString voiceName) override;
    void cancelAll() override;
    // Syntheses whose socket is open or opening.
    int inFlight() const;

private:
    KeyReader m_keyReader;
    UserDefaults &m_defaults;
    AzureEndpoints m_endpoints;
    Scheduler &m_scheduler;
    QList<QPointer<AzureSocketSession>> m_sessions;
};

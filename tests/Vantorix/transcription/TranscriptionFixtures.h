#pragma once
// Shared set-up of the transcription tests: fresh settings and secrets, a manual
// clock that remembers every delay it was asked for, and the stand-in service
// with its transcription socket on free loopback ports.

#include "api/APIService.h"
#include "devservice/DevService.h"
#include "transcription/TranscriptionModelCatalog.h"
#include "devservice/transcription/TranscriptionSocket.h"
#include "transcription/WebSocketService.h"
#include "insertion/AppSettings.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/VantorixSessionManager.h"
#include "transcription/TranscriptionServices.h"

#include "platform/Clock.h"
#include <QList>
#include <QTest>
#include <QCoroTask>
#include "platform/NotificationCenter.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemorySecretStore.h"
#include <functional>
#include <memory>

class RecordingClock : public ManualClock {
public:
    TimerId schedule(qint64 delayMs, QObject *context, std::function<void()> fn) override
    {
        delays.append(delayMs);
        return ManualClock::schedule(delayMs, context, std::move(fn));
    }
    QList<qint64> delays;
};

// Memory settings and secrets, the recording clock and a notification centre
// for one test, with the access-token store and the session manager over them
// (no machine identity: the device identifier is a random one, kept in the
// settings), made as the program's wiring makes its own.
class TestEnvironment {
public:
    TestEnvironment() { appSettings = std::make_unique<AppSettings>(settings()); }
    UserDefaults &settings() { return *defaults; }
    // The collaborators of the model choice and the OpenRouter connection.
    TranscriptionServices services()
    {
        return TranscriptionServices{settings(), secrets, notifications, clock, clock, *appSettings};
    }
    TranscriptionModelCatalog::Services catalogServices()
    {
        return {settings(), notifications, clock, [this] {
                    appSettings->setAgentASREngine(QStringLiteral("server"));
                    appSettings->save();
                }};
    }
    // The socket's collaborators as the program gives them: a refused session
    // is renewed by registering the device again through the REST client.
    WebSocketService::Services socketServices()
    {
        if (!api)
            api = std::make_unique<APIService>(APIService::Services{settingsReader(), clock, credentials, session});
        return {settingsReader(), clock,
                [this]() -> QCoro::Task<bool> {
                    const auto session = co_await api->reconnectDevice();
                    co_return session.has_value();
                },
                credentials, session};
    }
    std::function<UserDefaults &()> settingsReader()
    {
        return [this]() -> UserDefaults & { return settings(); };
    }

    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>();
    MemorySecretStore secrets;
    RecordingClock clock;
    NotificationCenter notifications;
    // The secret store the access-token store reads at each call: the one
    // above unless a test puts its own in.
    SecretStore *keyring = &secrets;
    SessionCredentialStore credentials{[this]() -> SecretStore & { return *keyring; }, settingsReader()};
    VantorixSessionManager session{{settingsReader(), credentials, {}, notifications, {}, {}}};
    std::unique_ptr<AppSettings> appSettings;
    std::unique_ptr<APIService> api;
};

struct StandIn {
    StandIn()
    {
        service = std::make_unique<devservice::DevService>();
        socket = devservice::TranscriptionSocketServer::install(*service);
        started = service->start();
    }
    // Signs a user in on the stand-in with the environment's device, points
    // the environment's settings at it and returns the session's token (not
    // stored).
    QString signIn(TestEnvironment &env)
    {
        const auto session = service->signIn(QStringLiteral("ada@example.com"), env.session.deviceID());
        UserDefaults &d = env.settings();
        d.setBool(QStringLiteral("useLocalServer"), true);
        d.setString(QStringLiteral("localNodeURL"), service->apiBaseUrl().toString());
        d.setBool(QStringLiteral("is_connected_to_webapp"), true);
        d.setString(QStringLiteral("connected_user_email"), QStringLiteral("ada@example.com"));
        return session.token;
    }
    std::unique_ptr<devservice::DevService> service;
    devservice::TranscriptionSocketServer *socket = nullptr;
    bool started = false;
};

// Runs a task to its end. QCoro::waitFor never returns for a task that is
// already finished when it starts waiting (one that fails before its first
// suspension), so tests drive tasks through this instead. The task must not throw.
inline bool finishTask(QCoro::Task<void> task, int timeoutMs = 15000)
{
    auto done = std::make_shared<bool>(false);
    auto runner = [](QCoro::Task<void> t, std::shared_ptr<bool> d) -> QCoro::Task<void> {
        co_await std::move(t);
        *d = true;
    };
    runner(std::move(task), done);
    return QTest::qWaitFor([&] { return *done; }, timeoutMs);
}

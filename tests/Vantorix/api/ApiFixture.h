#pragma once
// The stand-in service on free loopback ports, a fresh settings store and
// secret store, a token store, session manager and notification centre of the
// fixture's own over them, and a client pointed at the stand-in.

#include "api/APIService.h"
#include "platform/Clock.h"
#include "api/AppSignInFailure.h"
#include "api/TransportError.h"
#include "devservice/DevService.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/StrictJson.h"
#include "foundation/VantorixSessionManager.h"

#include "platform/NotificationCenter.h"
#include "platform/Platform.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemorySecretStore.h"

#include <QJsonDocument>
#include <QTest>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace apitest {

// The outcome of one task, run to its end on a nested event loop.
template<class T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool finished = false;
};
template<>
struct Outcome<void> {
    bool value = false;
    std::exception_ptr error;
    bool finished = false;
};

template<class T>
Outcome<T> run(QCoro::Task<T> task, int timeoutMs = 20000)
{
    Outcome<T> out;
    auto body = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                out.value = true;
            } else {
                out.value = co_await std::move(task);
            }
        } catch (...) {
            out.error = std::current_exception();
        }
        out.finished = true;
    };
    auto running = body();
    if (!QTest::qWaitFor([&] { return out.finished; }, timeoutMs))
        qWarning() << "task did not finish in time";
    return out;
}

// The error of an outcome as E, or nothing when it failed otherwise (or not at all).
template<class E, class T>
std::optional<E> errorAs(const Outcome<T> &out)
{
    if (!out.error)
        return std::nullopt;
    try {
        std::rethrow_exception(out.error);
    } catch (const E &e) {
        return e;
    } catch (...) {
        return std::nullopt;
    }
}

inline QJsonObject parse(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

// A test's own memory settings and secret store, the system clock and Qt's
// timers, and a token store, session manager and notification centre over
// them, as the program's wiring makes its one of each: what a client of the
// test is made over.
class Rig {
public:
    Rig() = default;
    Rig(const Rig &) = delete;
    Rig &operator=(const Rig &) = delete;

    UserDefaults &settings() { return memory.defaults(); }
    // The settings, read at each use, for the objects under test.
    std::function<UserDefaults &()> settingsSource()
    {
        return [this]() -> UserDefaults & { return settings(); };
    }

    // The settings, token store and session for a client, with its timers on
    // the given scheduler (Qt's timers when none is given).
    APIService::Services services(Scheduler &scheduler)
    {
        return APIService::Services{settingsSource(), scheduler, credentials, session};
    }
    APIService::Services services() { return services(*system.scheduler); }

    // Stores a token and the keys of a connected session, as a sign-in does.
    void connect(const QString &token, const QString &email)
    {
        credentials.saveAccessToken(token);
        UserDefaults &d = settings();
        d.setString("connected_user_email", email);
        d.setBool("is_connected_to_webapp", true);
    }

    // Fresh memory settings and secrets (its manual clock is not used).
    platform::MemoryServices memory;
    MemorySecretStore &secrets = memory.secrets();
    // The system clock and Qt's timers, for the requests' deadlines (its
    // settings are not used).
    platform::Services system = platform::headlessServices();
    NotificationCenter notifications;
    SessionCredentialStore credentials{[this]() -> SecretStore & { return secrets; },
                                       [this]() -> UserDefaults & { return settings(); }};
    // No machine identity (the device identifier is a random one, kept in the
    // settings), no contacts upload and no projects store to re-check.
    VantorixSessionManager session{
        {[this]() -> UserDefaults & { return settings(); }, credentials, {}, notifications, {}, {}}};
};

// The stand-in and a client pointed at it, over the rig.
class Fixture : public Rig {
public:
    Fixture()
    {
        service = std::make_unique<devservice::DevService>(devservice::DevService::Options{0, 0, true});
        QString error;
        started = service->start(&error);
        if (!started)
            qWarning() << "stand-in did not start:" << error;
        api = std::make_unique<APIService>(
            services(), APIService::Origins{service->apiBaseUrl().toString(), service->webBaseUrl().toString()});
    }
    ~Fixture()
    {
        api.reset();
        service.reset();
    }

    // A session made at the stand-in and stored as a sign-in would store it.
    devservice::Session signIn(const QString &email = QStringLiteral("ann@example.com"))
    {
        const devservice::Session s = service->signIn(email, session.deviceID());
        credentials.saveAccessToken(s.token);
        UserDefaults &d = settings();
        d.setString("connected_user_email", s.email);
        d.setString("connected_user_id", s.userId);
        d.setBool("is_connected_to_webapp", true);
        return s;
    }
    devservice::DevServiceState &state() { return service->state(); }
    int count(const QString &method, const QString &path) { return int(state().requestsTo(method, path).size()); }
    // The origins ("web", "api") of the requests to one canonical path, in order.
    QStringList origins(const QString &method, const QString &canonicalPath)
    {
        QStringList out;
        for (const auto &r : state().requests()) {
            const QString p = r.pathWithoutQuery();
            if (r.method == method && (p == canonicalPath || p == QStringLiteral("/api") + canonicalPath))
                out << r.origin;
        }
        return out;
    }
    QJsonObject lastBody(const QString &method, const QString &path)
    {
        const auto seen = state().requestsTo(method, path);
        return seen.isEmpty() ? QJsonObject() : seen.last().json();
    }
    // Answers the next request(s) to path with status and body.
    void answer(const QString &method, const QString &path, int status, const QByteArray &body,
                const QString &origin = {}, int times = 1)
    {
        devservice::FailureRule rule;
        rule.method = method;
        rule.path = path;
        rule.origin = origin;
        rule.status = status;
        rule.body = body;
        rule.times = times;
        state().addFailure(rule);
    }

    std::unique_ptr<devservice::DevService> service;
    std::unique_ptr<APIService> api;
    bool started = false;
};

} // namespace apitest

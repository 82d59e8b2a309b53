#pragma once
// The stand-in service on free loopback ports, a fresh settings store and
// secret store, and a client pointed at the stand-in.

#include "api/APIService.h"
#include "support/InstalledCredentials.h"
#include "support/InstalledSession.h"
#include "support/InstalledSettings.h"
#include "platform/Clock.h"
#include "api/AppSignInFailure.h"
#include "api/TransportError.h"
#include "devservice/DevService.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/StrictJson.h"
#include "foundation/VantorixSessionManager.h"

#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemorySecretStore.h"

#include <QJsonDocument>
#include <QTest>

#include <QCoroTask>

#include <exception>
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

class Fixture {
public:
    Fixture()
    {
        UserDefaults::installStandard(std::make_shared<UserDefaults>());
        secrets = std::make_unique<MemorySecretStore>();
        SecretStore::installShared(secrets.get());
        service = std::make_unique<devservice::DevService>(devservice::DevService::Options{0, 0, true});
        QString error;
        started = service->start(&error);
        if (!started)
            qWarning() << "stand-in did not start:" << error;
        api = std::make_unique<APIService>(
            APIService::Services{testsupport::installedSettings, Scheduler::shared(),
                                 testsupport::installedCredentials(), testsupport::installedSession()},
            APIService::Origins{service->apiBaseUrl().toString(), service->webBaseUrl().toString()});
    }
    ~Fixture()
    {
        api.reset();
        service.reset();
        SecretStore::installShared(nullptr);
    }

    // A session made at the stand-in and stored as a sign-in would store it.
    devservice::Session signIn(const QString &email = QStringLiteral("ann@example.com"))
    {
        const devservice::Session s = service->signIn(email, testsupport::installedSession().deviceID());
        testsupport::installedCredentials().saveAccessToken(s.token);
        UserDefaults &d = UserDefaults::standard();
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

    std::unique_ptr<MemorySecretStore> secrets;
    std::unique_ptr<devservice::DevService> service;
    std::unique_ptr<APIService> api;
    bool started = false;
};

} // namespace apitest

#pragma once
// A router against the classification stand-in on loopback, with memory
// settings, secrets and desktop and a hand-driven clock.

#include "voicecommands/OrvelIntentRouter.h"
#include "voicecommands/TallyformClient.h"

#include "devservice/tallyform/TallyformStandIn.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemorySecretStore.h"
#include "platform/memory/MemorySystemControl.h"

#include <QCoroTask>

#include <memory>
#include <optional>

struct TallyformRig {
    devservice::TallyformStandIn standIn;
    ManualClock clock;
    UserDefaults defaults;
    MemorySecretStore secrets;
    MemorySystemControl desktop;
    std::unique_ptr<OrvelIntentRouter> router;

    explicit TallyformRig(bool withKey = true)
    {
        if (!standIn.start())
            qFatal("the classification stand-in could not listen");
        if (withKey)
            secrets.add(routercatalogues::kSecretService, routercatalogues::kSecretAccount, "tallyform-test-key");
        desktop.installed = {{"Terminal", "/apps/terminal.desktop"}, {"Calculator", "/apps/calculator.desktop"}};
        router = std::make_unique<OrvelIntentRouter>(
            OrvelIntentRouter::Services{defaults, clock, clock, desktop, secrets, standIn.origin(), {}, {}, {}});
        router->refreshKeyNow();
    }
};

// The value at a path of object keys.
inline QJsonValue jsonAt(const QJsonObject &o, const QStringList &path)
{
    QJsonValue v = o;
    for (const QString &k : path)
        v = v.toObject().value(k);
    return v;
}

// Runs a task to its end in the background; the result or the error's text.
template<class T>
struct Outcome {
    std::optional<T> value;
    std::optional<QString> error;
    bool done() const { return value || error; }
};

template<class T>
QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out)
{
    try {
        out->value = co_await std::move(task);
    } catch (const std::exception &e) {
        out->error = QString::fromUtf8(e.what());
    }
}

// The application's one instance of each service that has one. The classes
// take their collaborators in their constructors; this file is the one place
// that chooses them: the installed settings suite, and a clock and scheduler
// that follow whatever is installed (tests install hand-driven ones).

#include "app/SharedInstances.h"

#include "api/APIService.h"
#include "api/RuntimeConfigManager.h"
#include "audio/DictationSounds.h"
#include "audio/UnsentRecordings.h"
#include "clipboard/core/ProjectsStore.h"
#include "insertion/AppSettings.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/VantorixSessionManager.h"
#include "settings/core/AccountProfileStore.h"
#include "transcription/WebSocketService.h"

#include "platform/Clock.h"
#include "platform/MachineIdentity.h"
#include "platform/NotificationCenter.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>

namespace {

class InstalledClock : public Clock {
public:
    QDateTime now() const override { return Clock::shared().now(); }
    qint64 monotonicMs() const override { return Clock::shared().monotonicMs(); }
};

class InstalledScheduler : public Scheduler {
public:
    TimerId schedule(qint64 delayMs, QObject *context, std::function<void()> fn) override
    {
        return Scheduler::shared().schedule(delayMs, context, std::move(fn));
    }
    void cancel(TimerId id) override { Scheduler::shared().cancel(id); }
};

// The installed settings suite at each use: a suite installed later (a test's
// fresh one) is followed.
UserDefaults &installedSettings()
{
    return UserDefaults::standard();
}

} // namespace

Clock &wiring::installedClock()
{
    static InstalledClock clock;
    return clock;
}

Scheduler &wiring::installedScheduler()
{
    static InstalledScheduler scheduler;
    return scheduler;
}

using wiring::installedClock;
using wiring::installedScheduler;

SessionCredentialStore &SessionCredentialStore::shared()
{
    static SessionCredentialStore *instance = new SessionCredentialStore(
        []() -> SecretStore & { return SecretStore::shared(); }, installedSettings);
    return *instance;
}

VantorixSessionManager &VantorixSessionManager::shared()
{
    static VantorixSessionManager *instance = new VantorixSessionManager({
        installedSettings,
        SessionCredentialStore::shared(),
        [] { return MachineIdentity::shared().platformUUID(); },
        NotificationCenter::defaultCenter(),
        [](QList<ContactInfo> contacts) { return APIService::shared().uploadContacts(std::move(contacts)); },
        [] { ProjectsStore::shared().updateAvailability(); },
    });
    return *instance;
}

APIService &APIService::shared()
{
    static APIService *instance = [] {
        auto *service = new APIService({installedSettings, installedScheduler(), SessionCredentialStore::shared(),
                                        VantorixSessionManager::shared()});
        // The names and photo the service returns are the account's profile.
        QObject::connect(service, &APIService::profileReceived, service, [](const UserProfile &profile) {
            AccountProfileStore::shared().update(profile.first_name, profile.last_name, profile.profile_pic);
        });
        return service;
    }();
    return *instance;
}

AccountProfileStore &AccountProfileStore::shared()
{
    static AccountProfileStore *instance = new AccountProfileStore(UserDefaults::standard());
    return *instance;
}

WebSocketService &WebSocketService::shared()
{
    static WebSocketService *instance = [] {
        // A refused session is renewed once by registering the device again.
        auto renew = []() -> QCoro::Task<bool> {
            const auto session = co_await APIService::shared().reconnectDevice();
            co_return session.has_value();
        };
        auto *service = new WebSocketService({installedSettings, installedScheduler(), renew,
                                              SessionCredentialStore::shared(), VantorixSessionManager::shared()},
                                             QCoreApplication::instance());
        service->setupSystemObservers();
        return service;
    }();
    return *instance;
}

AppSettings &AppSettings::shared()
{
    static AppSettings *instance = new AppSettings(UserDefaults::standard());
    return *instance;
}

RuntimeConfigManager &RuntimeConfigManager::shared()
{
    static RuntimeConfigManager *instance = new RuntimeConfigManager(
        {installedSettings, NotificationCenter::defaultCenter(), installedClock(), installedScheduler()});
    return *instance;
}

ProjectsStore &ProjectsStore::shared()
{
    static ProjectsStore *instance = new ProjectsStore(
        installedSettings, [] { return SessionCredentialStore::shared().loadAccessToken(); });
    return *instance;
}

DictationSounds &DictationSounds::shared()
{
    static DictationSounds *instance = new DictationSounds();
    return *instance;
}

UnsentRecordings &UnsentRecordings::shared()
{
    static UnsentRecordings *instance = new UnsentRecordings(UnsentRecordings::defaultFolder(), installedSettings,
                                                             installedClock(), installedScheduler());
    return *instance;
}

TranscriptionServices wiring::transcriptionServices()
{
    return TranscriptionServices{UserDefaults::standard(), SecretStore::shared(), NotificationCenter::defaultCenter(),
                                 installedClock(),         installedScheduler(),  AppSettings::shared()};
}

// The one place that chooses the services' collaborators: the installed
// settings suite, and a clock and scheduler that follow whatever is installed
// (tests install hand-driven ones).

#include "app/AppServices.h"
#include "app/SettingsWiring.h"
#include "app/AgentWiring.h"
#include "app/LocalModelsWiring.h"

#include "api/APIService.h"
#include "api/NetworkAccess.h"
#include "api/RuntimeConfigManager.h"
#include "audio/DictationSounds.h"
#include "audio/UnsentRecordings.h"
#include "clipboard/core/ProjectsStore.h"
#include "insertion/AppSettings.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/VantorixSessionManager.h"
#include "pipeline/DictationSocket.h"
#include "settings/core/AccountProfileStore.h"
#include "home/core/SiteFavicon.h"
#include "localmodels/LocalLLMService.h"
#include "shell/UpdaterDelegate.h"
#include "transcription/WebSocketService.h"

#include "platform/Clock.h"
#include "platform/MachineIdentity.h"
#include "platform/Paths.h"
#include "platform/NotificationCenter.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"

#include <QNetworkAccessManager>
#include <QThreadPool>
#include <QTimer>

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

AppServices::AppServices()
    : m_clock(std::make_unique<InstalledClock>()), m_scheduler(std::make_unique<InstalledScheduler>())
{}

AppServices::~AppServices()
{
    // Work handed to the thread pool may use a service (the first read of the
    // access token at start-up): it ends before the services go.
    QThreadPool::globalInstance()->waitForDone();
    std::lock_guard lock(m_making);
    while (!m_destroy.empty()) {
        std::function<void()> destroy = std::move(m_destroy.back());
        m_destroy.pop_back();
        destroy();
    }
}

template<class T, class Make>
T &AppServices::once(T *&slot, Make make)
{
    std::lock_guard lock(m_making);
    if (!slot) {
        // The collaborators the service asks for while it is made are made
        // first, so they are destroyed after it.
        T *made = make();
        slot = made;
        m_destroy.push_back([&slot, made] {
            slot = nullptr;
            delete made;
        });
    }
    return *slot;
}

Clock &AppServices::clock()
{
    return *m_clock;
}

Scheduler &AppServices::scheduler()
{
    return *m_scheduler;
}

QNetworkAccessManager &AppServices::network()
{
    return once(m_network, [] { return newNetworkAccessManager(); });
}

SessionCredentialStore &AppServices::credentials()
{
    return once(m_credentials, [] {
        return new SessionCredentialStore([]() -> SecretStore & { return SecretStore::shared(); }, installedSettings);
    });
}

VantorixSessionManager &AppServices::sessionManager()
{
    return once(m_sessionManager, [this] {
        return new VantorixSessionManager({
            installedSettings,
            credentials(),
            [] { return MachineIdentity::shared().platformUUID(); },
            NotificationCenter::defaultCenter(),
            [this](QList<ContactInfo> contacts) { return api().uploadContacts(std::move(contacts)); },
            [this] { projects().updateAvailability(); },
        });
    });
}

APIService &AppServices::api()
{
    return once(m_api, [this] {
        auto *service = new APIService({installedSettings, scheduler(), credentials(), sessionManager(), &network()});
        // The names and photo the service returns are the account's profile.
        QObject::connect(service, &APIService::profileReceived, service, [this](const UserProfile &profile) {
            accountProfile().update(profile.first_name, profile.last_name, profile.profile_pic);
        });
        return service;
    });
}

AccountProfileStore &AppServices::accountProfile()
{
    return once(m_accountProfile, [this] {
        return new AccountProfileStore(UserDefaults::standard(), wiring::accountPhotoFile(),
                                       wiring::accountPhotoFetcher(scheduler()));
    });
}

SiteFavicon &AppServices::siteFavicons()
{
    return once(m_siteFavicons, [this] {
        return new SiteFavicon(clock(), wiring::siteFaviconFolder(), wiring::siteFaviconFetcher(scheduler()));
    });
}

WebSocketService &AppServices::socket()
{
    return once(m_socket, [this] {
        // A refused session is renewed once by registering the device again.
        auto renew = [this]() -> QCoro::Task<bool> {
            const auto session = co_await api().reconnectDevice();
            co_return session.has_value();
        };
        auto *service = new WebSocketService({installedSettings, scheduler(), renew, credentials(), sessionManager()});
        // Watching for sleep (the system bus) and for the network's reachability
        // (a plugin that asks the network manager) costs several milliseconds of
        // blocking calls: done on the next turn of the event loop, not on the
        // launch's way to ready. The socket connects only after the session
        // check, later still, so it misses no change it acts on.
        QTimer::singleShot(0, service, [service] { service->setupSystemObservers(); });
        return service;
    });
}

DictationSocket &AppServices::dictationSocket()
{
    return once(m_dictationSocket, [this]() -> DictationSocket * { return new WebSocketDictationSocket(socket()); });
}

AppSettings &AppServices::settings()
{
    return once(m_settings, [] { return new AppSettings(UserDefaults::standard()); });
}

RuntimeConfigManager &AppServices::runtimeConfig()
{
    return once(m_runtimeConfig, [this] {
        return new RuntimeConfigManager(
            {installedSettings, NotificationCenter::defaultCenter(), clock(), scheduler(), &network()});
    });
}

ProjectsStore &AppServices::projects()
{
    return once(m_projects, [this] {
        return new ProjectsStore(
            installedSettings, [this] { return credentials().loadAccessToken(); }, scheduler(),
            Paths::applicationSupport() + QStringLiteral("/projects-cache.json"), &network());
    });
}

DictationSounds &AppServices::sounds()
{
    return once(m_sounds, [] { return new DictationSounds(); });
}

UnsentRecordings &AppServices::unsent()
{
    return once(m_unsent, [this] {
        return new UnsentRecordings(UnsentRecordings::defaultFolder(), installedSettings, clock(), scheduler());
    });
}

UpdaterDelegate &AppServices::updater()
{
    return once(m_updater, [] { return new UpdaterDelegate(Clock::shared(), Scheduler::shared()); });
}

wiring::VoiceAgent &AppServices::voiceAgent()
{
    return once(m_voiceAgent, [this] { return new wiring::VoiceAgent(*this); });
}

wiring::LocalVoice &AppServices::localVoice()
{
    return once(m_localVoice, [this] { return new wiring::LocalVoice(*this); });
}

LocalLLMService &AppServices::localChatModel()
{
    return once(m_localChatModel, [this] { return wiring::makeLocalChatModel(*this).release(); });
}

TranscriptionServices AppServices::transcriptionServices()
{
    return TranscriptionServices{UserDefaults::standard(),
                                 SecretStore::shared(),
                                 NotificationCenter::defaultCenter(),
                                 clock(),
                                 scheduler(),
                                 settings()};
}

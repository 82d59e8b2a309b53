// The one place that chooses the services' collaborators: the platform's
// settings suite, secrets, clock and scheduler it was made with (a test's
// memory ones and hand-driven clock), and the program's notification centre.

#include "app/AppServices.h"

#include "api/APIService.h"
#include "api/NetworkAccess.h"
#include "api/RuntimeConfigManager.h"
#include "audio/DictationSounds.h"
#include "audio/UnsentRecordings.h"
#include "clipboard/core/ProjectsStore.h"
#include "contacts/ContactUploads.h"
#include "contacts/ContactsAccess.h"
#include "contacts/ContactsSettings.h"
#include "insertion/AppSettings.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/VantorixSessionManager.h"
#include "pipeline/DictationSocket.h"
#include "meetings/core/MeetingsStore.h"
#include "pipeline/PipelineSettings.h"
#include "api/APISettings.h"
#include "shell/UpdaterDelegate.h"
#include "transcription/WebSocketService.h"

#include "floatingbar/FloatingBarSettings.h"
#include "foundation/FileLog.h"
#include "pipeline/LoginItem.h"

#include "platform/Clock.h"
#include "platform/ScreenProvider.h"
#include "platform/linux/WordListNameTagger.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/KeySender.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/desktop/ProcessPasteboard.h"
#include "platform/desktop/PointerClicks.h"
#include "platform/SystemControl.h"
#include "platform/desktop/WindowSurfaces.h"
#include "platform/desktop/linux/QtScreenProvider.h"
#include "platform/desktop/linux/X11WindowSurfaces.h"
#include "platform/desktop/linux/ModuleTextRecognizer.h"
#include "platform/desktop/linux/GioUriLauncher.h"
#include "platform/ContactsProvider.h"
#include "platform/FrontmostApplication.h"
#include "platform/Permissions.h"
#include "platform/PrivacySettings.h"
#include "platform/linux/LinuxHapticPerformer.h"
#include "platform/UserNotificationCenter.h"
#include "platform/UriLauncher.h"
#include "platform/UrlOpener.h"
#include "platform/linux/LinuxPermissions.h"
#include "platform/desktop/linux/XcbScreenCapture.h"
#include "platform/MachineIdentity.h"
#include "platform/Paths.h"
#include "platform/NotificationCenter.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"

#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

namespace {

// The developer setting's fake notch, "<width>x<height>", read at each use.
QSizeF fakeNotch(const UserDefaults &defaults)
{
    const QString text = defaults.string(floatingbarsettings::kFakeNotch.name).value_or(QString());
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() != 2)
        return {};
    bool okW = false, okH = false;
    const double w = parts[0].trimmed().toDouble(&okW), h = parts[1].trimmed().toDouble(&okH);
    return okW && okH ? QSizeF(w, h) : QSizeF();
}

} // namespace

// The platform's layers that were not given: nothing to tell, read, grant,
// open or show.
struct AppServices::NoPlatform {
    UnknownMachine identity;
    NoAddressBook contacts;
    NothingGranted permissions;
    UnavailablePrivacySettings privacySettings;
    UnavailableUrlOpener urlOpener;
    UnavailableUserNotificationCenter notifications;
};

namespace {

// The address book the services were given at the moment of each call (a
// test gives its own and takes it away again while the program's consent
// stays).
class GivenContactsProvider : public ContactsProvider {
public:
    explicit GivenContactsProvider(std::function<ContactsProvider &()> given) : m_given(std::move(given)) {}
    AuthorizationStatus authorizationStatus() const override { return m_given().authorizationStatus(); }
    void requestAccess(AccessCompletion completion) override { m_given().requestAccess(std::move(completion)); }
    FetchResult fetchContacts() override { return m_given().fetchContacts(); }

private:
    std::function<ContactsProvider &()> m_given;
};

} // namespace

AppServices::AppServices(platform::Services platform, Layers layers)
    : m_core(std::move(platform)), m_notifications(std::make_unique<NotificationCenter>()), m_given(std::move(layers)),
      m_platform(m_core.layers), m_noPlatform(std::make_unique<NoPlatform>()),
      m_givenContacts(std::make_unique<GivenContactsProvider>([this]() -> ContactsProvider & {
          return m_platform.contacts ? *m_platform.contacts : m_noPlatform->contacts;
      })),
      m_noDesktop(std::make_unique<NoDesktop>())
{
    // Every run has these four; the platform gives them (platform/Platform.h).
    Q_ASSERT(m_core.defaults && m_core.secrets && m_core.clock && m_core.scheduler);
}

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

UserDefaults &AppServices::defaults()
{
    return *m_core.defaults;
}

SecretStore &AppServices::secrets()
{
    return *m_core.secrets;
}

Clock &AppServices::clock()
{
    return *m_core.clock;
}

Scheduler &AppServices::scheduler()
{
    return *m_core.scheduler;
}

NotificationCenter &AppServices::notifications()
{
    return *m_notifications;
}

// The layers of a desktop that was not given: nothing to read, type or
// click; the clipboard's content stays in this process.
struct AppServices::NoDesktop {
    UnavailableFrontmostApplication applications;
    ProcessPasteboard pasteboard;
    UnavailableAccessibility accessibility;
    UnavailableKeySender keys;
    UnavailablePointerClicks pointer;
    UnavailableSystemControl system;
};

void AppServices::useDesktop(Desktop desktop, DesktopLayers layers)
{
    m_desktop = desktop;
    m_desktopLayers = layers;
}

FrontmostApplication &AppServices::frontmostApplication()
{
    return m_desktopLayers.applications ? *m_desktopLayers.applications : m_noDesktop->applications;
}

Pasteboard &AppServices::pasteboard()
{
    return m_desktopLayers.pasteboard ? *m_desktopLayers.pasteboard : m_noDesktop->pasteboard;
}

Accessibility &AppServices::accessibility()
{
    return m_desktopLayers.accessibility ? *m_desktopLayers.accessibility : m_noDesktop->accessibility;
}

KeySender &AppServices::keySender()
{
    return m_desktopLayers.keys ? *m_desktopLayers.keys : m_noDesktop->keys;
}

PointerClicks &AppServices::pointerClicks()
{
    return m_desktopLayers.pointer ? *m_desktopLayers.pointer : m_noDesktop->pointer;
}

SystemControl &AppServices::systemControl()
{
    return m_desktopLayers.system ? *m_desktopLayers.system : m_noDesktop->system;
}

QNetworkAccessManager &AppServices::network()
{
    return once(m_network, [] { return newNetworkAccessManager(); });
}

ScreenProvider &AppServices::screens()
{
    return once(m_screens, [this]() -> ScreenProvider * {
        if (m_given.screens)
            return m_given.screens.release();
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && QGuiApplication::primaryScreen())
            return new QtScreenProvider([this] { return fakeNotch(defaults()); });
        verboseLog(QStringLiteral("[AppServices] screens: not available (no display)"));
        return new NoScreens;
    });
}

WindowSurfaces &AppServices::windowSurfaces()
{
    return once(m_windowSurfaces, [this]() -> WindowSurfaces * {
        if (m_given.surfaces)
            return m_given.surfaces.release();
        return new X11WindowSurfaces;
    });
}

namespace {
bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}
} // namespace

ScreenCapture &AppServices::screenCapture()
{
    return once(m_screenCapture, [this]() -> ScreenCapture * {
        if (m_given.capture)
            return m_given.capture.release();
        if (onX11())
            return new XcbScreenCapture;
        verboseLog(QStringLiteral("[AppServices] screen capture: not available (no X11 display)"));
        return new NoScreenCapture;
    });
}

TextRecognizer &AppServices::textRecognizer()
{
    return once(m_textRecognizer, [this]() -> TextRecognizer * {
        if (m_given.recognizer)
            return m_given.recognizer.release();
        if (onX11())
            return new ModuleTextRecognizer;
        verboseLog(QStringLiteral("[AppServices] text recognition: not available (no X11 display)"));
        return new NoTextRecognition;
    });
}

LoginItemService &AppServices::loginItems()
{
    return once(m_loginItems, [this]() -> LoginItemService * {
        if (m_given.loginItems)
            return m_given.loginItems.release();
        if (m_withoutTraces)
            return new NoLoginItem;
        return new XdgAutostartLoginItem;
    });
}

void AppServices::runWithoutTraces()
{
    m_withoutTraces = true;
}

const NameTagger *AppServices::nameTagger()
{
    if (m_desktop != Desktop::Real)
        return nullptr;
    return &once(m_names, [] { return new WordListNameTagger; });
}

MachineIdentity &AppServices::machineIdentity()
{
    return m_platform.identity ? *m_platform.identity : m_noPlatform->identity;
}

Permissions &AppServices::permissions()
{
    return m_platform.permissions ? *m_platform.permissions : m_noPlatform->permissions;
}

PrivacySettings &AppServices::privacySettings()
{
    return m_platform.privacySettings ? *m_platform.privacySettings : m_noPlatform->privacySettings;
}

UserNotificationCenter &AppServices::userNotifications()
{
    return m_platform.notifications ? *m_platform.notifications : m_noPlatform->notifications;
}

HapticPerformer &AppServices::haptics()
{
    return once(m_haptics, [] { return new LinuxHapticPerformer; });
}

SessionCredentialStore &AppServices::credentials()
{
    return once(m_credentials, [this] {
        return new SessionCredentialStore([this]() -> SecretStore & { return secrets(); },
                                          [this]() -> UserDefaults & { return defaults(); });
    });
}

VantorixSessionManager &AppServices::sessionManager()
{
    return once(m_sessionManager, [this] {
        return new VantorixSessionManager({
            [this]() -> UserDefaults & { return defaults(); },
            credentials(),
            [this] { return machineIdentity().platformUUID(); },
            notifications(),
            [this](QList<ContactInfo> contacts) { return api().uploadContacts(std::move(contacts)); },
            [this] { projects().updateAvailability(); },
        });
    });
}

ContactsAccess &AppServices::contacts()
{
    std::lock_guard lock(m_making);
    const bool made = m_contacts != nullptr;
    ContactsAccess &access = once(m_contacts, [this] { return new ContactsAccess(*m_givenContacts, defaults()); });
    // The permissions pane shows, and asks for, the same consent, and reads
    // it again whenever it changes (the Contacts page gives it from a worker).
    if (!made) {
        if (QPointer<LinuxPermissions> pane = qobject_cast<LinuxPermissions *>(&permissions())) {
            pane->setContactsProvider(&access);
            UserDefaults &store = defaults();
            LinuxPermissions *target = pane.data();
            const int observer = store.addObserver([target](const QString &key) {
                if (key == contactssettings::kAccess.name)
                    QMetaObject::invokeMethod(
                        target, [target] { target->refresh(); }, Qt::QueuedConnection);
            });
            m_destroy.push_back([pane, &store, observer] {
                store.removeObserver(observer);
                if (pane)
                    pane->setContactsProvider(nullptr);
            });
        }
    }
    return access;
}

ContactUploads &AppServices::contactUploads()
{
    return once(m_contactUploads, [this] { return new ContactUploads(sessionManager()); });
}

UriLauncher &AppServices::uriLauncher()
{
    return once(m_uriLauncher, [this]() -> UriLauncher * {
        if (m_given.uriLauncher)
            return m_given.uriLauncher.release();
        if (m_withoutTraces)
            return new UnavailableUriLauncher;
        return new GioUriLauncher;
    });
}

UrlOpener &AppServices::urlOpener()
{
    return m_platform.urlOpener ? *m_platform.urlOpener : m_noPlatform->urlOpener;
}

MeetingsStore &AppServices::meetings()
{
    return once(m_meetings, [this] {
        return new MeetingsStore(
            {api(), [this]() -> UserDefaults & { return defaults(); }, scheduler(),
             [this] {
                 const UserDefaults &d = defaults();
                 return settings::contains(d, apisettings::kSelectedModel)
                     ? std::optional<QString>(settings::read(d, apisettings::kSelectedModel))
                     : std::nullopt;
             },
             [this] { return settings::read(defaults(), pipelinesettings::kDictationLanguages); }});
    });
}

APIService &AppServices::api()
{
    return once(m_api, [this] {
        auto *service = new APIService({[this]() -> UserDefaults & { return defaults(); }, scheduler(), credentials(),
                                        sessionManager(), &network()});
        // The names and photo the service returns are the account's profile.
        QObject::connect(service, &APIService::profileReceived, service, [this](const UserProfile &profile) {
            accountProfile().update(profile.first_name, profile.last_name, profile.profile_pic);
        });
        return service;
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
        auto *service = new WebSocketService(
            {[this]() -> UserDefaults & { return defaults(); }, scheduler(), renew, credentials(), sessionManager()});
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
    return once(m_settings, [this] { return new AppSettings(defaults()); });
}

RuntimeConfigManager &AppServices::runtimeConfig()
{
    return once(m_runtimeConfig, [this] {
        return new RuntimeConfigManager(
            {[this]() -> UserDefaults & { return defaults(); }, notifications(), clock(), scheduler(), &network()});
    });
}

ProjectsStore &AppServices::projects()
{
    return once(m_projects, [this] {
        return new ProjectsStore([this]() -> UserDefaults & { return defaults(); },
                                 [this] { return credentials().loadAccessToken(); }, scheduler(),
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
        auto *store = new UnsentRecordings(
            UnsentRecordings::defaultFolder(), [this]() -> UserDefaults & { return defaults(); }, clock(), scheduler());
        // A sign-in under another account sets this one's takes aside at once.
        store->followSignIns();
        return store;
    });
}

UpdaterDelegate &AppServices::updater()
{
    return once(m_updater, [this] { return new UpdaterDelegate(clock(), scheduler()); });
}

TranscriptionServices AppServices::transcriptionServices()
{
    return TranscriptionServices{defaults(), secrets(), notifications(), clock(), scheduler(), settings()};
}

#include "app/TimeTrackingWiring.h"

#include "analytics/views/AppBarColor.h"
#include "desktop/Navigation.h"
#include "home/HistoryRequest.h"

#include <QImage>
#include <QUrl>

#include <QIcon>

#include <QFileInfo>

#include "app/HomeWiring.h"

#include "app/AccountWiring.h"
#include "app/AppServices.h"
#include "app/Pages.h"
#include "app/FeatureContext.h"

#include "analytics/APIAnalyticsClient.h"
#include "analytics/AnalyticsCache.h"
#include "analytics/AnalyticsPageModel.h"
#include "analytics/TimeRequestBannerModel.h"
#include "analytics/TypingSpeedTestModel.h"
#include "analytics/core/AnalyticsSettings.h"
#include "analytics/core/AppTimeTracker.h"
#include "analytics/core/LocalProductivity.h"
#include "analytics/core/TestedTypingWPM.h"
#include "analytics/views/AnalyticsPage.h"
#include "analytics/views/TimeRequestBanner.h"
#include "api/APIError.h"
#include "api/APIService.h"
#include "desktop/DesktopNavigation.h"
#include "desktop/views/DesktopPages.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/TokenReadAhead.h"
#include "platform/UrlOpener.h"
#include "foundation/VantorixSessionManager.h"
#include "insertion/AppClassification.h"
#include "insertion/BrowserPage.h"
#include "pipeline/TakeFiles.h"
#include "home/core/SiteFavicon.h"
#include "platform/SystemControl.h"
#include "settings/AppIconLookup.h"
#include "settings/components/views/AppNameIcon.h"

#include "platform/Clock.h"
#include "platform/FrontmostApplication.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/IdleTime.h"
#include "platform/desktop/linux/LinuxFrontmostApplication.h"
#include "platform/desktop/linux/XActiveWindowEvents.h"
#include "platform/desktop/linux/XScreenSaverIdleTime.h"
#include "platform/linux/DBusSessionEvents.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace wiring {
namespace {

bool timeTrackingSignedIn(AppServices &app)
{
    if (!settings::read(app.defaults(), foundationsettings::kIsConnectedToWebapp))
        return false;
    const std::optional<QString> token = app.credentials().loadAccessToken();
    return token && !token->isEmpty();
}

// The site of a browser's page, read on the accessibility layer's worker.
QCoro::Task<void> readTrackedSite(Accessibility &accessibility, RunningApplication application,
                                  AppTimeTracker::SiteDone done)
{
    std::optional<QString> site;
    const std::optional<FocusedElement> found = co_await accessibility.focusedElement(application.pid, 300);
    if (found && found->element)
        site = co_await browserpage::host(accessibility, found->element, application);
    done(site);
}

QCoro::Task<void> uploadTrackedSessions(APIService *api, QByteArray body, AppTimeTracker::UploadDone done)
{
    AppTimeTracker::UploadAnswer answer;
    try {
        answer.response = co_await api->uploadTimeSessions(body);
    } catch (...) {
        answer.error = describeError(std::current_exception());
    }
    done(answer);
}

QCoro::Task<void> fetchTrackedSettings(APIService *api, AppTimeTracker::SettingsDone done)
{
    std::optional<TimeSettingsResponse> settings;
    try {
        settings = co_await api->fetchTimeSettings();
    } catch (...) {
        // The stored settings stay in force.
    }
    done(settings);
}

// The account's answer names the speed it keeps.
QCoro::Task<std::optional<qint64>> saveTestedSpeedToAccount(APIService *api, int wpm)
{
    const UserProfile profile = co_await api->updateTypingSpeed(wpm);
    co_return std::optional<qint64>(profile.tested_typing_wpm);
}

// The desktop's layers the tracker reads, made with it and gone with it.
// What the tracker reads of the desktop: the idle time, the active window's
// announcements and the session's sleep, wake and lock. Made when the tracker
// first records (time tracking is off until the user or the service turns it
// on): each is a connection of its own to the X server or the system bus, which
// a launch need not wait for.
struct TrackedDesktop : QObject {
    std::unique_ptr<IdleTime> idle;
    XActiveWindowEvents *activeWindow = nullptr;
    SessionEvents *session = nullptr;
    std::optional<RunningApplication> lastFront;
    bool made = false;
};

class TimeTracking : public Feature, public TimeTrackerSource {
public:
    TimeTracking(std::unique_ptr<AppTimeTracker> tracker, TokenReadAhead &tokenRead)
        : m_kept(std::move(tracker)), m_tracker(*m_kept), m_tokenRead(tokenRead)
    {}
    QString name() const override { return QStringLiteral("time tracking"); }
    AppTimeTracker &timeTracker() override { return m_tracker; }
    // The tracker asks whether the user is signed in as it starts, which
    // reads the access token: it starts once the launch's background read of
    // the keyring is over, so the launch never waits for the keyring.
    void start() override
    {
        AppTimeTracker *tracker = &m_tracker;
        m_tokenRead.whenAnswered(tracker, [tracker] { tracker->start(); });
    }
    bool hasSomethingToStop() const override { return m_tracker.isRecording(); }
    void stop() override
    {
        m_tracker.closeCurrentSession();
        m_tracker.savePending();
        m_tracker.flush();
    }

private:
    std::unique_ptr<AppTimeTracker> m_kept;
    AppTimeTracker &m_tracker;
    TokenReadAhead &m_tokenRead;
};

// What the analytics page and the banner are made over, kept with the window.
struct AnalyticsPageParts : QObject {
    AnalyticsPageParts(AccountShell &account, AppTimeTracker *tracker, QObject *owner)
        : QObject(owner), client(account.api()),
          cache(client, account.defaults(), account.clock(), AnalyticsCache::defaultFileName(), this),
          model(services(account, tracker), this),
          banner(
              client,
              [&account] { return settings::read(account.defaults(), foundationsettings::kIsConnectedToWebapp); }, this)
    {
        // Signing out empties the cache and deletes its file.
        account.notifications().observe(VantorixSessionManager::kSessionInvalidatedNotification, this,
                                        [this](const SessionInvalidation &) { cache.clear(); });
        account.notifications().observe(kTypingSpeedPreferenceChanged, this, [this] { model.typingSpeedChanged(); });
        account.notifications().observe(takes::kProductivityStatsChanged, this,
                                        [this] { model.productivityChanged(); });
    }
    // A new typing test each time its card opens.
    TypingSpeedTestModel *makeTypingTest(AccountShell &account)
    {
        AppServices *app = &account.app();
        UserDefaults *defaults = &account.defaults();
        NotificationCenter *notifications = &account.notifications();
        APIService *api = &account.api();
        TypingSpeedTestModel::Services s{account.scheduler(), {}, {}, {}, {}, {}};
        s.loadSaved = [defaults] { return localproductivity::loadTestedTypingWPM(*defaults); };
        s.store = [defaults](qint64 wpm) { saveTestedTypingWPM(int(wpm), *defaults); };
        s.signedIn = [app, defaults] {
            if (!settings::read(*defaults, foundationsettings::kIsConnectedToWebapp))
                return false;
            const std::optional<QString> token = app->credentials().loadAccessToken();
            return token && !token->isEmpty();
        };
        s.saveToAccount = [api](int wpm) { return saveTestedSpeedToAccount(api, wpm); };
        s.announce = [notifications] { notifications->post(kTypingSpeedPreferenceChanged); };
        return new TypingSpeedTestModel(std::move(s));
    }
    AnalyticsPageModel::Services services(AccountShell &account, AppTimeTracker *tracker)
    {
        QPointer<AppTimeTracker> t(tracker);
        UserDefaults *defaults = &account.defaults();
        AnalyticsPageModel::Services s{client, account.clock(), account.scheduler(), {}, {}, {}, {}};
        s.cache = &cache;
        s.applyTracking = [t](bool enabled, bool titles) {
            if (t)
                t->apply(enabled, titles);
        };
        s.discardTrackedTime = [t] {
            if (t)
                t->discardPending();
        };
        s.allTimeWords = [defaults] { return settings::read(*defaults, analyticssettings::totalWordsTranscribed); };
        s.testedTypingWPM = [defaults] { return localproductivity::loadTestedTypingWPM(*defaults); };
        // With the local server's switch on (a development server on this
        // computer) the page shows this computer's own day counters, with no
        // applications and no time card. The page lives with the window, so
        // the switch is read as the window is made.
        if (settings::read(account.defaults(), foundationsettings::kUseLocalServer)) {
            Clock *clock = &account.clock();
            s.localPoints = [defaults, clock](int days) {
                return localproductivity::localPoints(days, *defaults, clock->now());
            };
        }
        return s;
    }
    APIAnalyticsClient client;
    AnalyticsCache cache;
    AnalyticsPageModel model;
    TimeRequestBannerModel banner;
};

void makeTrackedDesktop(AppTimeTracker &tracker, TrackedDesktop &desktopParts, bool simulated, AppServices &app);

} // namespace

std::unique_ptr<AppTimeTracker> makeTimeTracker(AppServices &app)
{
    AppTimeTracker::Services s{app.frontmostApplication(),
                               app.defaults(),
                               app.clock(),
                               app.scheduler(),
                               [&app] { return timeTrackingSignedIn(app); },
                               AppTimeTracker::defaultFileName()};
    s.account = [&app] { return settings::read(app.defaults(), foundationsettings::kConnectedUserEmail); };
    APIService *api = &app.api();
    s.upload = [api](QByteArray body, AppTimeTracker::UploadDone done) {
        startDetached(uploadTrackedSessions(api, std::move(body), std::move(done)),
                      QStringLiteral("[TimeTrackingWiring] upload"));
    };
    s.fetchSettings = [api](AppTimeTracker::SettingsDone done) {
        startDetached(fetchTrackedSettings(api, std::move(done)), QStringLiteral("[TimeTrackingWiring] settings"));
    };
    auto *desktop = new TrackedDesktop;
    s.idleSeconds = [desktop]() -> std::optional<double> {
        return desktop->idle ? desktop->idle->secondsSinceInput() : std::nullopt;
    };
    if (auto *x11 = dynamic_cast<LinuxFrontmostApplication *>(&app.frontmostApplication()))
        s.windowTitle = [x11](const RunningApplication &application) { return x11->windowTitle(application.window); };
    if (app.desktop() == AppServices::Desktop::Real)
        s.readSite = [&app](const RunningApplication &application, AppTimeTracker::SiteDone done) {
            if (!classification::isWebBrowser(application)) {
                done(std::nullopt);
                return;
            }
            startDetached(readTrackedSite(app.accessibility(), application, std::move(done)),
                          QStringLiteral("[TimeTrackingWiring] site"));
        };
    s.activationEvents = [desktop] { return desktop->activeWindow && desktop->activeWindow->isAvailable(); };
    auto tracker = std::make_unique<AppTimeTracker>(std::move(s));
    desktop->setParent(tracker.get());
    AppTimeTracker *t = tracker.get();
    const bool simulated = app.desktop() == AppServices::Desktop::Simulated;
    QObject::connect(t, &AppTimeTracker::isRecordingChanged, desktop, [t, desktop, simulated, &app] {
        if (t->isRecording() && !desktop->made)
            makeTrackedDesktop(*t, *desktop, simulated, app);
    });
    QObject::connect(t, &AppTimeTracker::didUpload, t,
                     [] { verboseLog(QStringLiteral("[AppTimeTracker] AppTimeTrackerDidUpload")); });
    return tracker;
}

namespace {

void makeTrackedDesktop(AppTimeTracker &tracker, TrackedDesktop &desktopParts, bool simulated, AppServices &app)
{
    AppTimeTracker *t = &tracker;
    TrackedDesktop *desktop = &desktopParts;
    desktop->made = true;
    QString noIdleReason = QStringLiteral("a simulated desktop");
    if (!simulated) {
        auto idle = std::make_unique<XScreenSaverIdleTime>();
        if (idle->isAvailable())
            desktop->idle = std::move(idle);
        else
            noIdleReason = idle->unavailableReason();
        desktop->activeWindow = new XActiveWindowEvents({}, desktop);
        desktop->session = new DBusSessionEvents(desktop);
    }
    if (!desktop->idle) {
        desktop->idle = std::make_unique<NoIdleTime>();
        verboseLog(QStringLiteral("[TimeTrackingWiring] idle time: not available (%1); "
                                  "sessions are not ended by idleness")
                       .arg(noIdleReason));
    }
    if (!desktop->activeWindow || !desktop->activeWindow->isAvailable())
        verboseLog(QStringLiteral("[TimeTrackingWiring] active window announcements: not available; "
                                  "the poll notices the application in front"));
    if (desktop->activeWindow && desktop->activeWindow->isAvailable()) {
        // Announced when the process or the name of the application in front changes.
        QObject::connect(desktop->activeWindow, &XActiveWindowEvents::activeWindowChanged, t, [t, desktop, &app] {
            const std::optional<RunningApplication> front = app.frontmostApplication().frontmost();
            const bool same = front && desktop->lastFront && front->pid == desktop->lastFront->pid
                && front->name == desktop->lastFront->name;
            desktop->lastFront = front;
            if (!same)
                t->handleActivation(front);
        });
    }
    if (SessionEvents *session = desktop->session) {
        QObject::connect(session, &SessionEvents::willSleep, t, &AppTimeTracker::enterAway);
        QObject::connect(session, &SessionEvents::sessionResignedActive, t, &AppTimeTracker::enterAway);
        QObject::connect(session, &SessionEvents::didWake, t, &AppTimeTracker::resumeIfAway);
        QObject::connect(session, &SessionEvents::sessionBecameActive, t, &AppTimeTracker::resumeIfAway);
        QObject::connect(session, &SessionEvents::screenLocked, t, &AppTimeTracker::screenLocked);
        QObject::connect(session, &SessionEvents::screenUnlocked, t, &AppTimeTracker::screenUnlocked);
    }
}

} // namespace

std::unique_ptr<Feature> timeTrackingFeature(const FeatureContext &context)
{
    AppServices &app = context.services;
    return std::make_unique<TimeTracking>(makeTimeTracker(app), app.tokenReadAhead());
}

void addAnalyticsPage(DesktopPages &pages, PageParts &parts)
{
    auto *kept = new AnalyticsPageParts(parts.account, parts.options.timeTracker, &parts.owner);
    QPointer<AnalyticsPageParts> k(kept);
    // The time card reloads its range and day after each upload.
    if (AppTimeTracker *tracker = parts.options.timeTracker)
        QObject::connect(tracker, &AppTimeTracker::didUpload, kept, [k] {
            if (k)
                k->model.timeUploaded();
        });
    AccountShell *account = &parts.account;
    // The rows' application icons: the application's own, else its site's, else its initial.
    auto icons = std::make_shared<std::unique_ptr<AppIconLookup>>();
    SiteFavicon *favicons = &parts.account.app().siteFavicons();
    SystemControl *system = &parts.account.app().systemControl();
    DesktopPage page;
    Navigation *navigation = parts.options.navigation;
    page.make = [k, account, icons, favicons, system, navigation](const PageActions &actions) -> QWidget * {
        if (!k)
            return nullptr;
        if (!*icons)
            *icons = std::make_unique<AppIconLookup>(*system);
        AppIconLookup *lookup = icons->get();
        // The bars take their application's icon colour (found once per name).
        auto colors = std::make_shared<appbarcolor::Cache>([lookup](const QString &name) {
            const std::optional<QString> icon = lookup->icon(name);
            if (!icon)
                return QImage();
            if (QFileInfo(*icon).isAbsolute())
                return QImage(*icon);
            return QIcon::fromTheme(*icon).pixmap(48).toImage();
        });
        return new AnalyticsPage(
            k->model, [k, account]() -> TypingSpeedTestModel * { return k ? k->makeTypingTest(*account) : nullptr; },
            nullptr,
            [lookup, favicons](const std::optional<QString> &name, QWidget *parent) -> QWidget * {
                return new AppNameIcon(name, 20, *lookup, favicons, parent);
            },
            AnalyticsPage::Actions{
                [navigation](const QString &application) {
                    if (navigation)
                        navigation->open(AppTab::History, HistoryRequest{application});
                },
                actions.goHome,
                [account] {
                    const QUrl url(apiBaseURL(account->defaults()) + QStringLiteral("/vantorix/dashboard/time"));
                    const QString scheme = url.scheme();
                    if (url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")))
                        account->opener().open(url);
                },
                [colors](const QString &application) { return colors->colorFor(application); }});
    };
    page.kept = true;
    pages.add(AppTab::Analytics, std::move(page));

    // The Home page shows the request banner, and its today card reads and fills this page's cache.
    addHomePage(pages, parts, &kept->cache, &kept->banner);
}

} // namespace wiring

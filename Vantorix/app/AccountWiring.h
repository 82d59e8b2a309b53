#pragma once
// The account side of the running application: the sign-in callback and deep
// links, the browser and e-mail sign-ins, the session check at launch, the
// plan store and the permission help, on the application's shared services
// and the dictation view model.
//
// handleURLEvent() is the entry for a "vantorix:" / "vantorix-auth:" link,
// whether the system hands it over or a second process passes it on.
//
// This part makes no windows; AccountWindows (AccountWindows.h) adds the
// desktop window, the sign-in panel and the prompts on top of it in the
// application with a GUI.

#include "account/LoginEmailSteps.h"
#include "account/PrivacyPane.h"
#include "api/SignInRecords.h"

#include <QCoroTask>

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class APIService;
class AppServices;
class BrowserSignIn;
class Clock;
class ContentViewModel;
class HelpPanelHost;
class NotificationCenter;
class Permissions;
class PermissionHelpController;
class PlanStore;
class PrivacySettings;
class QNetworkAccessManager;
class Scheduler;
class SessionVerifier;
class SignInCallback;
class UrlOpener;
class UserDefaults;

class DesktopPages;

namespace wiring {

class AccountShell {
public:
    // Anything left empty takes the application's one.
    struct Services {
        APIService *api = nullptr;
        UserDefaults *defaults = nullptr;
        Clock *clock = nullptr;
        Scheduler *scheduler = nullptr;
        NotificationCenter *notifications = nullptr;
        UrlOpener *opener = nullptr;
        Permissions *permissions = nullptr;
        PrivacySettings *privacySettings = nullptr;
        QNetworkAccessManager *network = nullptr;
    };

    AccountShell(ContentViewModel &viewModel, AppServices &app);
    AccountShell(ContentViewModel &viewModel, AppServices &app, Services services);
    ~AccountShell();
    AccountShell(const AccountShell &) = delete;
    AccountShell &operator=(const AccountShell &) = delete;

    // A link of the application's schemes.
    void handleURLEvent(const QString &url);
    // The check of the saved session at launch.
    QCoro::Task<void> verifyExistingSession();
    // Ends a sign-in that produced a session here (the e-mail code).
    void handleSignedIn(const VantorixConnectSession &session);
    // The hooks of an e-mail code sign-in against the service.
    LoginEmailSteps::Hooks emailStepHooks(std::function<void(const VantorixConnectSession &)> onSignedIn,
                                          std::function<void()> onBack);
    // Opens the permission help at a pane (any thread).
    void showPermissionHelp(PrivacyPane pane);
    // The hosted web site (checkout, billing, footer links).
    QString webSite() const;

    ContentViewModel &viewModel() { return m_viewModel; }
    SignInCallback &signInCallback() { return *m_signIn; }
    BrowserSignIn &browserSignIn() { return *m_browser; }
    PlanStore &planStore() { return *m_plan; }
    SessionVerifier &sessionVerifier() { return *m_verifier; }
    PermissionHelpController &permissionHelp() { return *m_help; }
    Permissions &permissions() { return *m_s.permissions; }
    UrlOpener &opener() { return *m_s.opener; }
    UserDefaults &defaults() { return *m_s.defaults; }
    Scheduler &scheduler() { return *m_s.scheduler; }
    Clock &clock() { return *m_s.clock; }
    NotificationCenter &notifications() { return *m_s.notifications; }
    APIService &api() { return *m_s.api; }
    // The application's services (the credential store, the socket …).
    AppServices &app() { return m_app; }

    // Set by the windows layer: makes the help panel's window.
    std::function<std::unique_ptr<HelpPanelHost>(PermissionHelpController &)> makeHelpPanel;

private:
    ContentViewModel &m_viewModel;
    AppServices &m_app;
    Services m_s;
    std::unique_ptr<SignInCallback> m_signIn;
    std::unique_ptr<BrowserSignIn> m_browser;
    std::unique_ptr<PlanStore> m_plan;
    std::unique_ptr<SessionVerifier> m_verifier;
    std::unique_ptr<PermissionHelpController> m_help;
};

struct PageParts;
// The upgrade page; its back button returns to the page shown before it.
void addUpgradePage(DesktopPages &pages, PageParts &parts);

} // namespace wiring

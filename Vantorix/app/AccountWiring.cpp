#include "app/AccountWiring.h"

#include "app/AppServices.h"
#include "app/Pages.h"

#include "account/BrowserSignIn.h"
#include "account/PermissionHelpController.h"
#include "account/PlanStore.h"
#include "account/SessionVerifier.h"
#include "account/SignInCallback.h"
#include "account/UpgradePage.h"
#include "account/views/UpgradePageView.h"

#include "api/APIService.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/VantorixSessionManager.h"
#include "pipeline/ContentViewModel.h"
#include "transcription/ServiceEndpoints.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Permissions.h"
#include "platform/PrivacySettings.h"
#include "platform/UrlOpener.h"
#include "platform/UserDefaults.h"

#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QScreen>

namespace wiring {

AccountShell::AccountShell(ContentViewModel &viewModel, AppServices &app) : AccountShell(viewModel, app, Services{}) {}

AccountShell::AccountShell(ContentViewModel &viewModel, AppServices &app, Services services)
    : m_viewModel(viewModel), m_app(app), m_s(services)
{
    if (!m_s.api)
        m_s.api = &app.api();
    if (!m_s.defaults)
        m_s.defaults = &app.defaults();
    if (!m_s.clock)
        m_s.clock = &app.clock();
    if (!m_s.scheduler)
        m_s.scheduler = &app.scheduler();
    if (!m_s.notifications)
        m_s.notifications = &app.notifications();
    if (!m_s.opener)
        m_s.opener = &app.urlOpener();
    if (!m_s.permissions)
        m_s.permissions = &app.permissions();
    if (!m_s.privacySettings)
        m_s.privacySettings = &app.privacySettings();
    if (!m_s.network)
        m_s.network = &m_s.api->session();

    APIService *api = m_s.api;
    QPointer<ContentViewModel> vm(&viewModel);

    m_plan = std::make_unique<PlanStore>(PlanStore::Hooks{[api] { return api->fetchSubscription(); },
                                                          [api] { return api->fetchUsageStatus(); },
                                                          [api] { return api->fetchPlans(); }},
                                         *m_s.clock);

    PlanStore *plan = m_plan.get();
    SignInCallback::Hooks signIn;
    signIn.connectDevice = [api](QString token, QString email, QString deviceID) {
        return api->connectDevice(std::move(token), std::move(email), std::move(deviceID));
    };
    signIn.deviceID = [&app] { return app.sessionManager().deviceID(); };
    signIn.setUserEmail = [vm](const QString &email) {
        if (vm)
            vm->setUserEmail(email);
    };
    signIn.updateWebSocketConnection = [vm](bool force) {
        if (vm)
            vm->updateWebSocketConnection(force);
    };
    signIn.showToast = [vm](const QString &message, ToastType type, double longest) {
        if (vm)
            vm->showToastMessage(message, type, longest);
    };
    signIn.checkContactsPermission = [vm] {
        if (vm)
            vm->checkContactsPermission();
    };
    signIn.refreshPlan = [plan] { return plan->refresh(true); };
    signIn.fetchUserProfile = [api]() -> QCoro::Task<void> { co_await api->fetchUserProfile(); };
    m_signIn = std::make_unique<SignInCallback>(std::move(signIn), *m_s.defaults, *m_s.clock);

    SignInCallback *callback = m_signIn.get();
    m_browser = std::make_unique<BrowserSignIn>(
        BrowserSignIn::Hooks{[app = &m_app] { return webLoginURL(app->defaults()); },
                             [] { return QUrl(hostedWebOrigin() + QStringLiteral("/vantorix/login")); },
                             [callback] { callback->browserSignInStarted(); }},
        *m_s.network, *m_s.opener);

    SessionVerifier::Hooks verify;
    verify.accessToken = [&app] { return app.credentials().loadAccessToken(); };
    verify.fetchUserProfile = [api] { return api->fetchUserProfile(); };
    verify.setUserEmail = [vm](const QString &email) {
        if (vm)
            vm->setUserEmail(email);
    };
    verify.updateWebSocketConnection = [vm](bool force) {
        if (vm)
            vm->updateWebSocketConnection(force);
    };
    verify.invalidateStoredSession = [vm](const QString &reason) {
        if (vm)
            vm->invalidateSession(reason, false, true);
    };
    m_verifier = std::make_unique<SessionVerifier>(std::move(verify), *m_s.defaults);

    PermissionHelpController::Hooks help;
    help.makePanel = [this](PermissionHelpController &controller) -> std::unique_ptr<HelpPanelHost> {
        return makeHelpPanel ? makeHelpPanel(controller) : nullptr;
    };
    help.screens = [] {
        QList<PermissionHelpController::Screen> out;
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return out;
        if (QScreen *primary = QGuiApplication::primaryScreen())
            out.append({primary->geometry(), primary->availableGeometry()});
        for (QScreen *s : QGuiApplication::screens())
            if (s != QGuiApplication::primaryScreen())
                out.append({s->geometry(), s->availableGeometry()});
        return out;
    };
    m_help = std::make_unique<PermissionHelpController>(std::move(help), *m_s.permissions, *m_s.privacySettings,
                                                        *m_s.notifications, *m_s.scheduler);
}

AccountShell::~AccountShell() = default;

void AccountShell::handleURLEvent(const QString &url)
{
    m_signIn->handleURLEvent(url);
}

QCoro::Task<void> AccountShell::verifyExistingSession()
{
    co_await m_verifier->verifyExistingSession();
}

void AccountShell::handleSignedIn(const VantorixConnectSession &session)
{
    m_signIn->handleSignedIn(session, session.email.value_or(QString()));
}

LoginEmailSteps::Hooks AccountShell::emailStepHooks(std::function<void(const VantorixConnectSession &)> onSignedIn,
                                                    std::function<void()> onBack)
{
    APIService *api = m_s.api;
    LoginEmailSteps::Hooks hooks;
    hooks.startEmailSignIn = [api](QString email) { return api->startEmailSignIn(std::move(email)); };
    hooks.verifyEmailCode = [api](QString email, QString code) {
        return api->verifyEmailCode(std::move(email), std::move(code));
    };
    hooks.onSignedIn = std::move(onSignedIn);
    hooks.onBack = std::move(onBack);
    return hooks;
}

void AccountShell::showPermissionHelp(PrivacyPane pane)
{
    m_help->show(pane);
}

QString AccountShell::webSite() const
{
    return hostedWebOrigin();
}

void addUpgradePage(DesktopPages &pages, PageParts &parts)
{
    AccountShell *a = &parts.account;
    DesktopPage page;
    page.make = [a](const PageActions &actions) -> QWidget * {
        auto *model = new UpgradePageModel(a->planStore(), a->opener(), a->webSite(), actions.back);
        auto *view = new UpgradePageView(*model);
        model->setParent(view);
        return view;
    };
    pages.add(AppTab::Upgrade, std::move(page));
}

} // namespace wiring

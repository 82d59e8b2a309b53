#include "app/DesktopWiring.h"

#include "foundation/OutsideText.h"

#include "floatingbar/FloatingChatController.h"

#include "chatviews/views/EmployeeRowButton.h"

#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"

#include "app/AccountWiring.h"
#include "app/ChatViewsWiring.h"
#include "app/AppServices.h"
#include "app/Pages.h"

#include "account/LoginEmailSteps.h"
#include "account/PermissionHelpController.h"
#include "account/PlanStore.h"
#include "account/BrowserSignIn.h"
#include "account/views/LoginView.h"
#include "account/views/OnboardingView.h"
#include "api/APIError.h"
#include "api/APIService.h"
#include "desktop/DesktopSettings.h"
#include "desktop/DictionarySync.h"
#include "desktop/ShortcutSuggestionList.h"
#include "desktop/views/DesktopWindow.h"
#include "chat/EmployeeChatStore.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/VantorixSessionManager.h"
#include "pipeline/ContentViewModel.h"
#include "pipeline/DictationPreferences.h"
#include "pipeline/PipelineSettings.h"
#include "foundation/FoundationSettings.h"
#include "api/AnalyticsRecords.h"
#include "settings/core/AccountProfileStore.h"
#include "settings/core/SettingsSectionSlots.h"
#include "transcription/WebSocketService.h"

#include "platform/UrlOpener.h"
#include "platform/desktop/WindowSurfaces.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace wiring {

namespace {

constexpr int kSignOutDisconnectMs = 5000;
const QString kTriggerNamingMessage = QStringLiteral("Generate one shortcut trigger.");
const QString kTriggerNamingModel = QStringLiteral("gpt-5.6-luna");

// The naming request; sent once more when it was refused while the token was
// being renewed (the window renews it as it shows, when the first load names).
QCoro::Task<QString> askForTrigger(AppServices *app, QList<ChatRequestMessage> history)
{
    const QString usedToken = app->credentials().loadAccessToken().value_or(QString());
    try {
        const ChatResponse answer = co_await app->api().sendChat(kTriggerNamingMessage, kTriggerNamingModel, history,
                                                                 false);
        co_return answer.response;
    } catch (const APIError &e) {
        const bool unauthorised = e.kind() == APIError::Kind::httpError
            && (e.statusCode() == 401 || e.statusCode() == 403);
        if (!unauthorised)
            throw;
    }
    // Refused: after a renewal in flight, once more with the new token.
    const std::optional<QString> renewed = co_await app->api().tokenRenewedSince(usedToken);
    if (!renewed)
        throw APIError::httpError(401);
    const ChatResponse answer = co_await app->api().sendChat(kTriggerNamingMessage, kTriggerNamingModel, history,
                                                             false);
    co_return answer.response;
}

QCoro::Task<bool> addToDictionary(QPointer<DictionarySync> sync, QString word, QString definition,
                                  std::optional<QString> shortcut)
{
    if (!sync)
        co_return false;
    const bool added = co_await sync->add(std::move(word), std::move(definition), std::move(shortcut));
    co_return added;
}

// The service renews the session when the window shows: a returned address
// becomes the signed-in one, the socket leaves lite mode and the models are
// fetched. Nothing is applied once the user has signed out meanwhile.
QCoro::Task<void> reconnectWhenShown(AccountShell *account)
{
    AppServices &app = account->app();
    QPointer<ContentViewModel> vm(&account->viewModel());
    const std::optional<VantorixConnectSession> session = co_await account->api().reconnectDevice();
    // The program may have ended while the answer was on its way: its view
    // model goes before the services, which are not touched then.
    if (!vm)
        co_return;
    const auto token = app.credentials().loadAccessToken();
    if (!session || !token || token->isEmpty())
        co_return;
    if (session->email && !session->email->isEmpty())
        vm->setUserEmail(*session->email);
    app.socket().setLiteMode(false);
    vm->preferences().catalog().fetchTranscriptionModels(0);
}

QCoro::Task<void> periodicTokenRefresh(APIService *api)
{
    const std::optional<VantorixConnectSession> session = co_await api->reconnectDevice();
    if (session)
        verboseLog(QStringLiteral("[DesktopWiring] Periodic token refresh succeeded for %1")
                       .arg(session->email.value_or(QStringLiteral("unknown"))));
    else
        verboseLog(QStringLiteral("[DesktopWiring] Periodic token refresh returned nil — session may be expired"));
}

// The dashboard's figures; the word counters are kept for the pages that
// show them before the next answer. An answer for a session that ended
// meanwhile, or while the local server is used, is dropped.
QCoro::Task<void> refreshStatistics(AccountShell *account, std::function<void()> done)
{
    AppServices &app = account->app();
    UserDefaults &defaults = account->defaults();
    // The same session when the answer arrives: still a token, the same user
    // (a renewal meanwhile changes the token, not the user).
    const QString user = settings::read(defaults, foundationsettings::kConnectedUserId);
    const auto sameSession = [&app, &defaults, user] {
        const auto token = app.credentials().loadAccessToken();
        return token && !token->isEmpty() && settings::read(defaults, foundationsettings::kConnectedUserId) == user;
    };
    QPointer<ContentViewModel> vm(&account->viewModel());
    std::optional<DashboardStatsResponse> stats;
    try {
        stats = co_await account->api().fetchDashboardStats();
    } catch (...) {
        verboseLog(QStringLiteral("[DesktopWiring] Statistics refresh failed"));
    }
    // Ended meanwhile (the view model goes before the services): nothing to store, nobody to tell.
    if (!vm)
        co_return;
    if (stats && sameSession() && !settings::read(defaults, foundationsettings::kUseLocalServer)) {
        settings::write(defaults, pipelinesettings::kTotalWordsTranscribed, stats->total_words);
        settings::write(defaults, desktopsettings::kMonthlyWordsTranscribed, stats->monthly_words);
    }
    done();
}

QCoro::Task<void> tellServiceSignedOut(APIService *api, QString deviceID)
{
    // Bounded: a service that does not answer keeps nothing waiting for long.
    const bool done = co_await api->disconnectDevice(deviceID, kSignOutDisconnectMs);
    verboseLog(QStringLiteral("[DesktopWiring] Device disconnect %1").arg(done ? "sent" : "failed"));
}

} // namespace

void signOutOfDesktop(AccountShell &account)
{
    AppServices &app = account.app();
    VantorixSessionManager &session = app.sessionManager();
    // Started first: the request takes the device and the token as they are
    // now, before they are cleared below; the user does not wait for it.
    startDetached(tellServiceSignedOut(&account.api(), session.deviceID()), QStringLiteral("[DesktopWiring] sign-out"));
    account.viewModel().invalidateSession(QStringLiteral("Signed out"), true, true);
    app.credentials().deleteAccessToken();
    session.clearStoredSession(true);
    app.accountProfile().clear();
    session.regenerateDeviceID();
    verboseLog(QStringLiteral("[DesktopWiring] Signed out"));
}

void openAccountPage(AccountShell &account, const QUrl &url)
{
    QPointer<ContentViewModel> vm(&account.viewModel());
    account.opener().openAndTell(url, vm, [vm, url](bool opened) {
        if (opened || !vm)
            return;
        verboseLog(QStringLiteral("[DesktopWiring] no browser opened %1").arg(url.toString()));
        vm->showToastMessage(QStringLiteral("No web browser opened ") + url.toString(QUrl::RemoveQuery)
                                 + QStringLiteral(". Set a default web browser, then try again."),
                             ToastType::Warning, 6);
    });
}

std::unique_ptr<DesktopWindow> makeDesktopWindow(AccountShell &account, const AccountWindows::Options &options)
{
    AccountShell *a = &account;
    AppServices *app = &account.app();
    DesktopWindow::Deps deps;
    deps.viewModel = &account.viewModel();
    deps.defaults = &account.defaults();
    deps.plan = &account.planStore();
    deps.notifications = &account.notifications();
    deps.scheduler = &account.scheduler();
    deps.profile = &app->accountProfile();
    deps.hotkeys = options.hotkeys;
    deps.surfaces = &app->windowSurfaces();
    deps.accessToken = [app] { return app->credentials().loadAccessToken(); };
    // The dictionary: the window holds it, every take sends its cached copy.
    DictionarySync::Service ds;
    APIService *api = &account.api();
    ds.fetchWords = [api] { return api->fetchDictionaryWords(); };
    ds.create = [api](QString word, QString definition, std::optional<QString> shortcut) {
        return api->createDictionaryWord(std::move(word), std::move(definition), std::move(shortcut));
    };
    ds.update = [api](QString id, QString word, QString definition, std::optional<QString> shortcut) {
        return api->updateDictionaryWord(std::move(id), std::move(word), std::move(definition), std::move(shortcut));
    };
    ds.remove = [api](QString id) { return api->deleteDictionaryWord(std::move(id)); };
    ds.fetchProfile = [api] { return api->fetchUserProfile(); };
    ds.accessToken = [app] { return app->credentials().loadAccessToken(); };
    QPointer<ContentViewModel> vm(&account.viewModel());
    ds.toast = [vm](const QString &message, ToastType type, double seconds) {
        if (vm)
            vm->showToastMessage(message, type, seconds);
    };
    ds.setUserEmail = [vm](const QString &email) {
        if (vm)
            vm->setUserEmail(email);
    };
    const auto hideSuggestions = options.hideClipboardSuggestions;
    if (hideSuggestions)
        ds.hideSuggestions = hideSuggestions;
    auto *dictionary = new DictionarySync(account.defaults(), std::move(ds));
    QPointer<DictionarySync> sync(dictionary);
    deps.roles.loadDictionary = [sync] {
        if (sync)
            startDetached(sync->load(), QStringLiteral("[DesktopWiring] dictionary"));
    };
    // The clipboard's shortcut suggestions beside the dictionary, named by the chat model.
    ShortcutSuggestionList::Roles sr;
    sr.suggestions = options.clipboardSuggestions;
    if (!sr.suggestions)
        verboseLog(QStringLiteral("[ShortcutSuggestionList] clipboard suggestions: not available"));
    if (hideSuggestions)
        sr.hide = [hideSuggestions](const QString &id) { hideSuggestions({id}); };
    sr.askChat = [app](QList<ChatRequestMessage> history) { return askForTrigger(app, std::move(history)); };
    sr.addEntry = [sync](QString word, QString definition, std::optional<QString> shortcut) {
        return addToDictionary(sync, std::move(word), std::move(definition), std::move(shortcut));
    };
    auto *suggestions = new ShortcutSuggestionList(account.clock(), std::move(sr), dictionary);
    QPointer<ShortcutSuggestionList> suggestionList(suggestions);
    deps.roles.refreshShortcutSuggestions = [sync, suggestionList] {
        if (sync && suggestionList)
            suggestionList->refresh(sync->entries());
    };
    // Each load builds the list again without the words it brought.
    QObject::connect(dictionary, &DictionarySync::entriesChanged, suggestions,
                     [sync, suggestionList] { suggestionList->refresh(sync->entries()); });
    deps.roles.fetchStats = [a](std::function<void()> done) {
        startDetached(refreshStatistics(a, std::move(done)), QStringLiteral("[DesktopWiring] statistics"));
    };
    deps.roles.reconnectOnAppear = [a] {
        startDetached(reconnectWhenShown(a), QStringLiteral("[DesktopWiring] reconnect"));
    };
    deps.roles.periodicTokenRefresh = [a] {
        startDetached(periodicTokenRefresh(&a->api()), QStringLiteral("[DesktopWiring] token refresh"));
    };
    deps.makeLoginView = [a, options](std::function<void(const VantorixConnectSession &)> onSignedIn) -> QWidget * {
        LoginView::Deps d;
        d.makeEmailSteps = [a, onSignedIn](std::function<void()> onBack) {
            return new LoginEmailSteps(a->emailStepHooks(onSignedIn, std::move(onBack)), false);
        };
        d.startBrowserSignIn = [a](const QString &provider) {
            startDetached(a->browserSignIn().startBrowserSignIn(provider),
                          QStringLiteral("[DesktopWiring] browser sign-in"));
        };
        d.openLink = [a](const QUrl &url) { a->opener().open(url); };
        d.webSite = a->webSite();
        d.reduceMotion = options.reduceMotion;
        return new LoginView(std::move(d));
    };
    deps.makeOnboarding = [a, options](std::function<void()> onFinished) -> QWidget * {
        OnboardingView::Deps d;
        d.viewModel = &a->viewModel();
        d.defaults = &a->defaults();
        d.permissions = &a->permissions();
        d.scheduler = &a->scheduler();
        d.showHelp = [a](PrivacyPane pane) { a->showPermissionHelp(pane); };
        d.keycapLabels = options.keycapLabels;
        d.makeShortcutEditor = options.makeShortcutEditor;
        d.reduceMotion = options.reduceMotion;
        auto *view = new OnboardingView(std::move(d));
        QObject::connect(view, &OnboardingView::finished, view, [onFinished] { onFinished(); });
        return view;
    };
    deps.reconnectFullMode = [app] {
        WebSocketService &socket = app->socket();
        socket.setLiteMode(false);
        socket.reconnect();
    };
    deps.signOut = [a, sync] {
        if (sync)
            sync->clear(true);
        signOutOfDesktop(*a);
    };
    deps.openWebPage = [a](const QString &path) {
        const QUrl url(a->webSite() + path);
        if (url.isValid())
            openAccountPage(*a, url);
    };
    deps.chatStore = options.employees;
    if (options.employees && options.employeeAvatars)
        deps.addEmployee = [a, s = options.employees, av = options.employeeAvatars, n = options.navigation] {
            showNewEmployeeSheet(*s, *av, a->api().webOrigin(), n, QApplication::activeWindow());
        };
    // The sidebar's employees as the Chat Hub draws them: avatar and status
    // dot, role or status, unread badge; the pop-out opens the floating chat.
    if (options.employeeAvatars) {
        AvatarImageCache *avatars = options.employeeAvatars;
        NotificationCenter *center = &a->notifications();
        const QString avatarBase = a->api().webOrigin();
        deps.makeEmployeeRow = [avatars, center, avatarBase](const AIEmployee &employee, bool selected,
                                                             std::function<void()> open, QWidget *parent) -> QWidget * {
            auto *row = new EmployeeRowButton(employee, selected, *avatars, avatarBase, parent);
            row->setAccessibleName(outsidetext::accessibleText(employee.name));
            QObject::connect(row, &EmployeeRowButton::tapped, row, std::move(open));
            const QString id = employee.id;
            QObject::connect(row, &EmployeeRowButton::poppedOut, row, [center, id] {
                center->post(FloatingChatController::kOpenFloatingChat, FloatingChatRequest{id, false});
            });
            return row;
        };
    }
    UserDefaults *defaults = &account.defaults();
    deps.staffAddress = [defaults] { return settings::read(*defaults, desktopsettings::kStaffAccountEmail); };
    // The pages, each added by its feature (app/Pages.cpp); the models the
    // window keeps last as long as the dictionary, which the window owns.
    PageParts parts{account, options, *dictionary, *suggestions, *dictionary};
    deps.pages = applicationPages(parts);
    deps.navigation = options.navigation;
    deps.quit = options.settingsPage.quit;
    auto desktop = std::make_unique<DesktopWindow>(std::move(deps));
    dictionary->setParent(desktop.get());
    return desktop;
}

} // namespace wiring

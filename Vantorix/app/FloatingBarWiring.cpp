#include "app/FloatingBarWiring.h"

#include "foundation/OutsideText.h"

#include "platform/desktop/AppIcons.h"

#include "desktop/Navigation.h"
#include "settings/pages/SettingsRequest.h"
#include "account/SignInHeadline.h"
#include "account/views/MicrophonePermissionPrompt.h"
#include "account/views/SignInPanel.h"
#include "chatviews/views/ChatHubView.h"
#include "chatviews/views/FloatingChatWidget.h"
#include "desktop/views/DesktopWindow.h"
#include "floatingbar/EmployeeChatSelection.h"
#include "floatingbar/WindowManager.h"
#include "floatingbar/views/BorderlessMainWindow.h"
#include "floatingbar/views/DrawnOutlines.h"
#include "floatingbar/views/FloatingChatWindow.h"
#include "floatingbar/views/MaterialBackground.h"
#include "floatingbar/views/TrashWindow.h"
#include "app/AccountWindows.h"
#include "app/AppServices.h"
#include "app/AccountWiring.h"
#include "app/HoverInspectorWiring.h"
#include "shell/ShellRoles.h"

#include "floatingbar/CompactNotificationController.h"
#include "floatingbar/FloatingBarController.h"
#include "floatingbar/FloatingBarFocusCoordinator.h"
#include "floatingbar/FloatingBarHaptics.h"
#include "floatingbar/FloatingBarPlacement.h"
#include "floatingbar/FloatingBarSettings.h"
#include "floatingbar/FloatingBarStatus.h"
#include "floatingbar/WindowlessSurfaces.h"
#include "floatingbar/NotchIslandController.h"
#include "floatingbar/ScreenGlowController.h"
#include "floatingbar/ToastCardPresenter.h"
#include "floatingbar/views/GlowWindow.h"
#include "floatingbar/views/IslandWindow.h"
#include "floatingbar/views/NotificationCardWindow.h"
#include "floatingbar/BarContent.h"
#include "floatingbar/views/RecordingWindow.h"
#include "foundation/FileLog.h"
#include "hotkeys/HotkeyManager.h"
#include "hotkeys/VoiceHotkeyShortcut.h"
#include "transcription/WebSocketService.h"
#include "foundation/FoundationSettings.h"
#include "foundation/SessionCredentialStore.h"
#include "pipeline/ContentViewModel.h"

#include "platform/Clock.h"
#include "platform/HapticPerformer.h"
#include "platform/NotificationCenter.h"
#include "platform/ScreenProvider.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/WindowSurfaces.h"
#include "platform/desktop/MotionPreference.h"
#include "platform/desktop/linux/GnomeMotionPreference.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QThreadPool>

namespace wiring {

namespace {

std::function<void()> orNotAvailable(std::function<void()> hook, const QString &what)
{
    if (hook)
        return hook;
    return [what] { verboseLog(QStringLiteral("[FloatingBarWiring] %1 is not available").arg(what)); };
}

// The window manager as the application delegate's role.
class WindowManagerRole : public shellroles::WindowManager {
public:
    explicit WindowManagerRole(::WindowManager &manager, std::function<AccountWindows *()> windows = {})
        : m_manager(manager), m_windows(std::move(windows))
    {}
    void showMainWindow() override { m_manager.showMainWindow(); }
    bool isMainWindowVisible() const override { return m_manager.isMainWindowVisible(); }
    void showChatHub() override { m_manager.showChatHub(); }
    void
    showCompactSignIn(const QString &headline,
                      std::function<void(const VantorixConnectSession &, const QString &email)> onSignedIn) override
    {
        m_manager.showCompactSignIn(headline, [onSignedIn](const VantorixConnectSession &session) {
            if (onSignedIn)
                onSignedIn(session, session.email.value_or(QString()));
        });
    }

    void showMicrophonePermissionPrompt() override
    {
        AccountWindows *aw = m_windows ? m_windows() : nullptr;
        if (aw)
            aw->microphonePrompt().showMicrophonePermissionPrompt();
        else
            shellroles::logNotAvailable(QStringLiteral("microphone permission prompt"));
    }

private:
    ::WindowManager &m_manager;
    std::function<AccountWindows *()> m_windows;
};

// The compact sign-in panel the account's windows made, as the manager drives it.
class AccountSignInPanel : public QObject, public SignInPanelHandle {
public:
    AccountSignInPanel(SignInPanel *panel, std::function<void(SignInPanelHandle *)> onClosed)
        : m_panel(panel), m_onClosed(std::move(onClosed))
    {
        // The panel goes (deleteLater) once its fade-out has ended.
        QObject::connect(panel, &QObject::destroyed, this, [this] {
            if (m_onClosed)
                m_onClosed(this);
        });
    }
    void present() override
    {
        if (m_panel)
            m_panel->present();
    }
    void dismiss() override
    {
        if (m_panel)
            m_panel->dismiss();
    }
    bool isClosing() const override { return !m_panel || m_panel->isClosing(); }
    void orderOut() override
    {
        if (m_panel)
            m_panel->hide();
    }

private:
    QPointer<SignInPanel> m_panel;
    std::function<void(SignInPanelHandle *)> m_onClosed;
};

// Deleted once the event loop is back, never inside its own signal.
template<class W>
std::shared_ptr<W> laterDeleted(W *w)
{
    return std::shared_ptr<W>(w, [](W *p) {
        p->hide();
        p->deleteLater();
    });
}

QImage applicationIcon()
{
    return appicons::applicationImage(46);
}

} // namespace

FloatingSurfaces::FloatingSurfaces(ContentViewModel &viewModel, AppServices &app, FloatingSurfaceHooks hooks)
    : m_defaults(app.defaults()), m_hooks(std::move(hooks)), m_context(std::make_unique<QObject>())
{
    m_windows = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr
        && QGuiApplication::primaryScreen() != nullptr;
    UserDefaults &defaults = app.defaults();
    Clock &clock = app.clock();
    Scheduler &scheduler = app.scheduler();
    screens = &app.screens();
    surfaces = &app.windowSurfaces();
    if (m_windows)
        outlines = std::make_unique<DrawnOutlines>(*surfaces);
    ScreenProvider *scr = screens;
    // On a desktop of screens without a notch the Island shows as Floating:
    // a first start stores that, so the pickers show the design that shows.
    if (m_windows && QGuiApplication::platformName() == QLatin1String("xcb")
        && floatingbarplacement::storeShownDefault(defaults, *scr))
        verboseLog(QStringLiteral("[FloatingBarWiring] bar design: Floating, the one these screens show"));
    if (m_windows)
        motion = std::make_unique<GnomeMotionPreference>();
    else
        motion = std::make_unique<UsualMotion>();
    MotionPreference *mp = motion.get();
    const auto reduceMotion = [mp] { return mp->reduceMotion(); };

    FloatingBarStatus::Services ss;
    ss.defaults = &defaults;
    ss.clock = &clock;
    ss.scheduler = &scheduler;
    ss.loadAccessToken = [&app] { return app.credentials().loadAccessToken(); };
    ss.tokenReadRunning = [&app](QObject *context, std::function<void()> then) {
        return app.tokenReadAhead().whenAnsweredLater(context, std::move(then));
    };
    ContentViewModel *vm = &viewModel;
    // Linux has no per-application microphone permission; the program's
    // permissions apply where it has them.
    if (DictationPermissions *permissions = m_hooks.permissions) {
        ss.microphoneAuthorized = [permissions] { return permissions->microphoneAuthorized(); };
        // No prompt before the accessibility bus has answered (a few
        // milliseconds after the launch): it would show only to go again.
        ss.accessibilityTrusted = [permissions] {
            return permissions->accessibilityTrusted() || !permissions->accessibilityAnswered();
        };
    }
    ss.currentNotch = [scr] { return NotchGeometry::current(*scr); };
    status = std::make_unique<FloatingBarStatus>(ss);
    // The socket is kept connected while signed in: one that stays
    // unconnected means the service is out of reach, which the bar shows.
    status->setServiceConnected(app.socket().isConnected());
    QObject::connect(&app.socket(), &WebSocketService::isConnectedChanged, status.get(),
                     &FloatingBarStatus::setServiceConnected);
    focus = std::make_unique<FloatingBarFocusCoordinator>();
    haptics = std::make_unique<FloatingBarHaptics>(app.haptics(), defaults, scheduler);

    // Cards.
    if (m_windows) {
        NotificationCardWindow::Services cs;
        cs.screens = scr;
        cs.surfaces = surfaces;
        cs.clock = &clock;
        cs.reduceMotion = reduceMotion;
        cs.favicons = &app.siteFavicons();
        cardSurfaces = std::make_unique<NotificationCardWindows>(cs);
    } else if (!m_hooks.windowlessCards) {
        cardSurfaces = std::make_unique<WindowlessCards>();
    }
    CompactNotificationController::Services cardServices;
    cardServices.screens = scr;
    cardServices.defaults = &defaults;
    cardServices.scheduler = &scheduler;
    cardServices.surfaces = cardSurfaces ? cardSurfaces.get() : m_hooks.windowlessCards;
    if (m_windows)
        cardServices.appIcon = applicationIcon;
    cardServices.reduceMotion = reduceMotion;
    cards = std::make_unique<CompactNotificationController>(cardServices);
    toasts = std::make_unique<ToastCardPresenter>(viewModel, *cards);

    // The window manager: the desktop window and the sign-in panel come with
    // the account (attachAccount); the Chat Hub and the floating chat are here.
    WindowManager::Services wms;
    wms.screens = scr;
    wms.defaults = &defaults;
    wms.notifications = &app.notifications();
    wms.clock = &clock;
    wms.scheduler = &scheduler;
    wms.surfaces = surfaces;
    wms.ownPid = QCoreApplication::applicationPid();
    wms.loadAccessToken = [&app] { return app.credentials().loadAccessToken(); };
    wms.employees = m_hooks.employees;
    if (m_windows) {
        WindowSurfaces *wsurf = surfaces;
        NotificationCenter *center = &app.notifications();
        wms.makeChatHub = [this, scr, wsurf,
                           &defaults](const QRectF &, std::function<void()> onClose) -> std::unique_ptr<ManagedWindow> {
            // The hub's content on the HUD material, 22 points round.
            auto *hub = m_hooks.makeChatHubContent ? m_hooks.makeChatHubContent(std::move(onClose), wsurf)
                                                   : new ChatHubView(defaults, std::move(onClose), wsurf);
            auto *window = new MaterialBackground(hub, *wsurf, 22);
            window->setWindowTitle(outsidetext::windowTitle(hub->windowTitle()));
            return std::make_unique<BorderlessMainWindow>(window, true, *scr, wsurf->blendsTransparentPixels());
        };
        wms.makeFloatingChatPanel = [this, scr, wsurf, center, inputs = &app.focusedInputs(), &clock, &scheduler](
                                        WindowManager::FloatingChatActions a) -> std::shared_ptr<FloatingChatPanel> {
            auto panel = laterDeleted(new FloatingChatWindow(*scr, *wsurf));
            auto *widget = new FloatingChatWidget(std::move(a), *center, *inputs, clock, scheduler);
            panel->setContent(widget);
            if (m_hooks.makeFloatingConversation)
                widget->setConversation(m_hooks.makeFloatingConversation());
            QObject::connect(panel.get(), &FloatingChatWindow::modeShown, widget, [widget](bool expanded) {
                widget->setMode(expanded ? FloatingChatMode::Expanded : FloatingChatMode::Collapsed, false);
            });
            return panel;
        };
        wms.makeTrashPanel = [scr, wsurf](const QRectF &) -> std::shared_ptr<TrashPanel> {
            return laterDeleted(new TrashWindow(*scr, *wsurf));
        };
    }
    windowManager = std::make_unique<WindowManager>(wms);
    windowManager->setViewModel(&viewModel);
    m_windowManagerRole = std::make_unique<WindowManagerRole>(*windowManager);
    HoverInspectorWiring::Services hs;
    hs.app = &app;
    hs.windowManager = windowManager.get();
    hs.screens = scr;
    hs.windows = surfaces;
    hs.notifications = &app.notifications();
    hs.permissions = m_hooks.permissions;
    hs.withWindows = m_windows;
    hoverInspector = std::make_unique<HoverInspectorWiring>(std::move(hs));

    const auto openUpgrade = [this] { openUpgradePage(); };

    // The notch island.
    NotchIslandController::Services is;
    is.status = status.get();
    is.screens = scr;
    is.defaults = &defaults;
    is.clock = &clock;
    is.scheduler = &scheduler;
    is.haptics = haptics.get();
    is.openUpgradePage = openUpgrade;
    const bool windows = m_windows;
    WindowSurfaces *ws = surfaces;
    FloatingBarStatus *st = status.get();
    is.makePanel = [windows, vm, st, scr, ws, &clock](NotchIslandController &c) -> std::unique_ptr<FloatingPanel> {
        if (!windows)
            return std::make_unique<WindowlessPanel>();
        IslandWindow::Services s;
        s.model = &c.model();
        s.viewModel = vm;
        s.status = st;
        s.screens = scr;
        s.surfaces = ws;
        s.clock = &clock;
        s.onOpenUpgrade = [&c] { c.openUpgrade(); };
        return std::make_unique<IslandWindow>(s);
    };
    island = std::make_unique<NotchIslandController>(is);
    island->attach(&viewModel);

    // The screen glow.
    ScreenGlowController::Services gs;
    gs.status = status.get();
    gs.screens = scr;
    gs.defaults = &defaults;
    gs.clock = &clock;
    gs.scheduler = &scheduler;
    gs.makePanel = [windows, scr, ws, &clock, reduceMotion](ScreenGlowController &c) -> std::unique_ptr<FloatingPanel> {
        if (!windows)
            return std::make_unique<WindowlessPanel>();
        GlowWindow::Services s;
        s.model = &c.model();
        s.screens = scr;
        s.surfaces = ws;
        s.clock = &clock;
        s.reduceMotion = reduceMotion;
        return std::make_unique<GlowWindow>(s);
    };
    glow = std::make_unique<ScreenGlowController>(gs);
    glow->attach(&viewModel);

    // The floating bar.
    FloatingBarController::Services bs;
    bs.viewModel = vm;
    bs.status = status.get();
    bs.focus = focus.get();
    bs.screens = scr;
    bs.clock = &clock;
    bs.scheduler = &scheduler;
    bs.showSignInPrompt = [this] { showSignInPrompt(); };
    bs.openPermissionsSettings = [this] { openPermissionsSettings(); };
    bs.openUpgradePage = openUpgrade;
    bs.applicationActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    barController = std::make_unique<FloatingBarController>(bs);
    if (m_windows) {
        RecordingWindow::Services rs;
        rs.controller = barController.get();
        rs.viewModel = vm;
        rs.status = status.get();
        rs.focus = focus.get();
        rs.screens = scr;
        rs.surfaces = ws;
        rs.clock = &clock;
        // The hover hint's keycaps, from the dictation shortcut as stored now.
        rs.holdKeys = [d = &defaults] {
            return VoiceHotkeyShortcut::load(VoiceHotkeyTarget::Dictation, *d).keycapLabels();
        };
        rs.stopActiveRecordingMode = [this] {
            orNotAvailable(m_hooks.stopActiveRecordingMode, QStringLiteral("stopping the active recording mode"))();
        };
        bar = std::make_unique<RecordingWindow>(rs);
        // The bar shows again at the start of every take.
        QObject::connect(vm, &ContentViewModel::isRecordingChanged, m_context.get(), [this, vm] {
            if (vm->isRecording())
                showBar();
        });
        // The launch reads no font. The first take reads them on a worker
        // while the user speaks, so the bar's "Writing…" at the release finds
        // them read (the font database is locked: a text needed sooner waits
        // for this read instead of making its own).
        auto fontsRead = std::make_shared<QMetaObject::Connection>();
        *fontsRead = QObject::connect(vm, &ContentViewModel::isRecordingChanged, m_context.get(), [vm, fontsRead] {
            if (!vm->isRecording())
                return;
            QObject::disconnect(*fontsRead);
            QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
        });
        auto changed = [this] { screensChanged(); };
        // A screen's work area alone (a panel came, went or grew) re-fits the
        // desktop window only: the take's surfaces are not rebuilt for it.
        auto follow = [this, changed](QScreen *s) {
            QObject::connect(s, &QScreen::geometryChanged, m_context.get(), changed);
            QObject::connect(s, &QScreen::availableGeometryChanged, m_context.get(), [this] {
                if (windowManager)
                    windowManager->workAreaChanged();
            });
        };
        auto *app = qGuiApp;
        QObject::connect(app, &QGuiApplication::screenAdded, m_context.get(), [changed, follow](QScreen *s) {
            follow(s);
            changed();
        });
        QObject::connect(app, &QGuiApplication::screenRemoved, m_context.get(), changed);
        QObject::connect(app, &QGuiApplication::primaryScreenChanged, m_context.get(), changed);
        for (QScreen *s : QGuiApplication::screens())
            follow(s);
        showBar();
    }
}

FloatingSurfaces::~FloatingSurfaces()
{
    m_context.reset();
    if (windowManager)
        windowManager->closeAllWindows();
    hoverInspector.reset();
    windowManager.reset();
    if (toasts)
        toasts->dismissCard();
    bar.reset();
    barController.reset();
    glow.reset();
    island.reset();
    toasts.reset();
    cards.reset();
}

void FloatingSurfaces::showBar()
{
    barController->showBar();
}

void FloatingSurfaces::screensChanged()
{
    island->screensChanged();
    glow->screensChanged();
    windowManager->screensChanged();
}

void FloatingSurfaces::setHooks(FloatingSurfaceHooks hooks)
{
    m_hooks = std::move(hooks);
}

shellroles::WindowManager &FloatingSurfaces::windowManagerRole()
{
    return *m_windowManagerRole;
}

void FloatingSurfaces::attachAccount(AccountShell &account, std::function<AccountWindows *()> windows)
{
    if (m_account)
        return;
    m_account = &account;
    m_accountWindows = windows;
    if (!m_windows || !windows)
        return;
    ScreenProvider *scr = screens;
    WindowSurfaces *wsurf = surfaces;
    windowManager->setDesktopWindowFactory(
        [windows, scr, wsurf](std::function<void()>) -> std::unique_ptr<ManagedWindow> {
            AccountWindows *aw = windows();
            if (!aw)
                return nullptr;
            return std::make_unique<BorderlessMainWindow>(&aw->desktopWindow(), false, *scr,
                                                          wsurf->blendsTransparentPixels());
        });
    windowManager->setSignInPanelFactory(
        [windows](const QString &message, WindowManager::SignedIn onSignedIn,
                  std::function<void(SignInPanelHandle *)> onClosed) -> std::shared_ptr<SignInPanelHandle> {
            AccountWindows *aw = windows();
            if (!aw)
                return nullptr;
            aw->showCompactSignIn(message, std::move(onSignedIn));
            SignInPanel *panel = aw->signInPanel();
            if (!panel)
                return nullptr;
            return std::make_shared<AccountSignInPanel>(panel, std::move(onClosed));
        });
    m_windowManagerRole = std::make_unique<WindowManagerRole>(*windowManager, windows);
}

void FloatingSurfaces::showSignInPrompt()
{
    if (m_hooks.showSignInPrompt) {
        m_hooks.showSignInPrompt();
        return;
    }
    // The desktop window when it is up, else the compact panel.
    if (windowManager->isMainWindowVisible()) {
        windowManager->showMainWindow();
        return;
    }
    AccountShell *account = m_account;
    windowManager->showCompactSignIn(compactSignInHeadline(std::nullopt), [account](const VantorixConnectSession &s) {
        if (account)
            account->handleSignedIn(s);
    });
}

void FloatingSurfaces::openPermissionsSettings()
{
    if (!m_navigation) {
        verboseLog(QStringLiteral("[FloatingBarWiring] desktop pages: not available"));
        return;
    }
    // Before the onboarding is done the window shows the onboarding, which asks for them.
    if (settings::read(m_defaults, foundationsettings::kHasCompletedOnboarding))
        m_navigation->open(AppTab::Settings, SettingsRequest{SettingsPane::Permissions});
    else
        windowManager->showMainWindow();
}

void FloatingSurfaces::openUpgradePage()
{
    if (m_navigation)
        m_navigation->open(AppTab::Upgrade);
    else
        verboseLog(QStringLiteral("[FloatingBarWiring] desktop pages: not available"));
}

} // namespace wiring

namespace wiring {

void FloatingSurfaces::followKeyRelease(HotkeyManager *manager)
{
    if (manager)
        QObject::connect(manager, &HotkeyManager::keyReleased, status.get(), &FloatingBarStatus::setKeyReleased);
}

} // namespace wiring

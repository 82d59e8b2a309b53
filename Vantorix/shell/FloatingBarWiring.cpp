#include "shell/FloatingBarWiring.h"

#include "floatingbar/CompactNotificationController.h"
#include "floatingbar/FloatingBarController.h"
#include "floatingbar/FloatingBarFocusCoordinator.h"
#include "floatingbar/FloatingBarHaptics.h"
#include "floatingbar/FloatingBarSettings.h"
#include "floatingbar/FloatingBarStatus.h"
#include "floatingbar/MemoryCardSurfaces.h"
#include "floatingbar/MemoryFloatingPanel.h"
#include "floatingbar/NotchIslandController.h"
#include "floatingbar/ScreenGlowController.h"
#include "floatingbar/ToastCardPresenter.h"
#include "floatingbar/views/GlowWindow.h"
#include "floatingbar/views/IslandWindow.h"
#include "floatingbar/views/NotificationCardWindow.h"
#include "floatingbar/views/RecordingWindow.h"
#include "foundation/FileLog.h"
#include "hotkeys/HotkeyManager.h"
#include "foundation/SessionCredentialStore.h"
#include "pipeline/ContentViewModel.h"

#include "platform/Clock.h"
#include "platform/HapticPerformer.h"
#include "platform/NotificationCenter.h"
#include "platform/ScreenProvider.h"
#include "platform/UserDefaults.h"
#include "platform/WindowSurfaces.h"
#include "platform/linux/QtScreenProvider.h"
#include "platform/linux/X11WindowSurfaces.h"
#include "platform/memory/MemoryScreenProvider.h"
#include "platform/memory/MemoryWindowSurfaces.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>

namespace wiring {

namespace {

// The developer setting's fake notch, "<width>x<height>".
QSizeF fakeNotch()
{
    const QString text = UserDefaults::standard().string(floatingbarsettings::kFakeNotch).value_or(QString());
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() != 2)
        return {};
    bool okW = false, okH = false;
    const double w = parts[0].trimmed().toDouble(&okW), h = parts[1].trimmed().toDouble(&okH);
    return okW && okH ? QSizeF(w, h) : QSizeF();
}

std::function<void()> orNotAvailable(std::function<void()> hook, const QString &what)
{
    if (hook)
        return hook;
    return [what] { verboseLog(QStringLiteral("[FloatingBar] %1 is not available").arg(what)); };
}

QImage applicationIcon()
{
    const QIcon icon = QIcon::fromTheme(QStringLiteral("audio-input-microphone"));
    return icon.isNull() ? QImage() : icon.pixmap(46, 46).toImage();
}

} // namespace

FloatingSurfaces::FloatingSurfaces(ContentViewModel &viewModel, FloatingSurfaceHooks hooks)
    : m_context(std::make_unique<QObject>())
{
    m_windows = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr
                && QGuiApplication::primaryScreen() != nullptr;
    UserDefaults &defaults = UserDefaults::standard();
    Clock &clock = Clock::shared();
    Scheduler &scheduler = Scheduler::shared();
    if (m_windows) {
        screens = std::make_unique<QtScreenProvider>(fakeNotch);
        surfaces = std::make_unique<X11WindowSurfaces>();
    } else {
        screens = std::make_unique<MemoryScreenProvider>();
        surfaces = std::make_unique<MemoryWindowSurfaces>();
    }
    ScreenProvider *scr = screens.get();

    FloatingBarStatus::Services ss;
    ss.defaults = &defaults;
    ss.clock = &clock;
    ss.scheduler = &scheduler;
    ss.loadAccessToken = [] { return SessionCredentialStore::loadAccessToken(); };
    // Linux has no per-application microphone permission; the view model's
    // own checks apply where it has them.
    ContentViewModel *vm = &viewModel;
    ss.microphoneAuthorized = [vm] { return vm->microphoneAuthorized ? vm->microphoneAuthorized() : true; };
    ss.accessibilityTrusted = [vm] { return vm->accessibilityTrusted ? vm->accessibilityTrusted() : true; };
    ss.currentNotch = [scr] { return NotchGeometry::current(*scr); };
    status = std::make_unique<FloatingBarStatus>(ss);
    focus = std::make_unique<FloatingBarFocusCoordinator>();
    haptics = std::make_unique<FloatingBarHaptics>(HapticPerformer::shared(), defaults, scheduler);

    // Cards.
    if (m_windows) {
        NotificationCardWindow::Services cs;
        cs.screens = scr;
        cs.surfaces = surfaces.get();
        cs.clock = &clock;
        cardSurfaces = std::make_unique<NotificationCardWindows>(cs);
    } else {
        cardSurfaces = std::make_unique<MemoryCardSurfaces>();
    }
    CompactNotificationController::Services cardServices;
    cardServices.screens = scr;
    cardServices.defaults = &defaults;
    cardServices.scheduler = &scheduler;
    cardServices.surfaces = cardSurfaces.get();
    cardServices.appIcon = m_windows ? applicationIcon() : QImage();
    cards = std::make_unique<CompactNotificationController>(cardServices);
    toasts = std::make_unique<ToastCardPresenter>(viewModel, *cards, NotificationCenter::defaultCenter());

    const auto openUpgrade = orNotAvailable(hooks.openUpgradePage, QStringLiteral("the upgrade page"));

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
    WindowSurfaces *ws = surfaces.get();
    FloatingBarStatus *st = status.get();
    is.makePanel = [windows, vm, st, scr, ws, &clock](NotchIslandController &c) -> std::unique_ptr<FloatingPanel> {
        if (!windows)
            return std::make_unique<MemoryFloatingPanel>();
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
    gs.makePanel = [windows, scr, ws, &clock](ScreenGlowController &c) -> std::unique_ptr<FloatingPanel> {
        if (!windows)
            return std::make_unique<MemoryFloatingPanel>();
        GlowWindow::Services s;
        s.model = &c.model();
        s.screens = scr;
        s.surfaces = ws;
        s.clock = &clock;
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
    bs.showSignInPrompt = orNotAvailable(hooks.showSignInPrompt, QStringLiteral("the sign-in prompt"));
    bs.openPermissionsSettings = orNotAvailable(hooks.openPermissionsSettings, QStringLiteral("the permission settings"));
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
        rs.stopActiveRecordingMode = hooks.stopActiveRecordingMode;
        bar = std::make_unique<RecordingWindow>(rs);
        // The bar shows again at the start of every take.
        QObject::connect(vm, &ContentViewModel::isRecordingChanged, m_context.get(), [this, vm] {
            if (vm->isRecording())
                showBar();
        });
        auto changed = [this] { screensChanged(); };
        auto *app = qGuiApp;
        QObject::connect(app, &QGuiApplication::screenAdded, m_context.get(), changed);
        QObject::connect(app, &QGuiApplication::screenRemoved, m_context.get(), changed);
        QObject::connect(app, &QGuiApplication::primaryScreenChanged, m_context.get(), changed);
        for (QScreen *s : QGuiApplication::screens())
            QObject::connect(s, &QScreen::geometryChanged, m_context.get(), changed);
        showBar();
    }
}

FloatingSurfaces::~FloatingSurfaces()
{
    m_context.reset();
    if (toasts)
        toasts->dismissCard();
    bar.reset();
    barController.reset();
    glow.reset();
    island.reset();
    toasts.reset();
    cards.reset();
}

void FloatingSurfaces::showBar() { barController->showBar(); }

void FloatingSurfaces::screensChanged()
{
    island->screensChanged();
    glow->screensChanged();
}

} // namespace wiring

namespace wiring {

void FloatingSurfaces::followKeyRelease(HotkeyManager *manager)
{
    if (manager)
        QObject::connect(manager, &HotkeyManager::keyReleased, status.get(), &FloatingBarStatus::setKeyReleased);
}

} // namespace wiring

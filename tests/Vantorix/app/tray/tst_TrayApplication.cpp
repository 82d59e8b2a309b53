// The tray application as main() builds it (headless services, offscreen
// windows): what its launch leaves "not available", the pipeline's surfaces
// and the account's windows behind the delegate's roles, the desktop window
// and Chat Hub without title bars, moved by their background, and a sign-in link
// that a second vantorix process hands over to the running one.

#include "app/AppServices.h"
#include "platform/Platform.h"
#include "pipeline/DictationFeedback.h"
#include "app/TrayApplication.h"
#include "shell/views/PopoverWindow.h"

#include "app/AccountWindows.h"
#include "app/AccountWiring.h"
#include "app/FloatingBarWiring.h"
#include "app/ScreenContextWiring.h"
#include "app/InsertionWiring.h"
#include "app/ServiceWiring.h"
#include "shell/SingleInstance.h"

#include "Holdwell/store/core/HoldwellConfig.h"
#include "account/BrowserSignIn.h"
#include "account/OnboardingFlow.h"
#include "account/SignInCallback.h"
#include "account/views/OnboardingKeyPrompt.h"
#include "account/views/OnboardingTryStepView.h"
#include "account/views/OnboardingView.h"
#include "account/TryStepModel.h"
#include "account/views/ConnectConfirmPrompt.h"
#include "desktop/DesktopSettings.h"
#include "desktop/views/DesktopWindow.h"
#include "account/views/UpgradePageView.h"
#include "floatingbar/FloatingBarController.h"
#include "pages/views/DictionaryPage.h"
#include "settings/pages/views/SettingsPage.h"
#include "desktop/DesktopNavigation.h"
#include <QMenu>
#include <QComboBox>
#include "settings/pages/SettingsRequest.h"
#include "settings/views/SettingsPickerRowWithLabels.h"
#include "shell/views/StatusMenu.h"
#include "desktop/views/ProfileMenu.h"
#include "desktop/views/SidebarPageRow.h"
#include "desktop/views/SidebarView.h"
#include "chat/EmployeeChatStore.h"
#include "chatviews/views/MarkdownContentView.h"
#include "chatviews/views/ChatBubble.h"
#include "chatviews/views/EmployeeChatPage.h"
#include "app/ChatWiring.h"
#include "devservice/DevService.h"
#include "devservice/agent/AgentStandIn.h"
#include "devservice/DevServiceState.h"
#include "devservice/modelhub/ModelHubStandIn.h"
#include "localmodels/LocalLLMService.h"
#include "floatingbar/CompactNotificationController.h"
#include "floatingbar/FloatingBarStatus.h"
#include "floatingbar/WindowManager.h"
#include "floatingbar/views/WidgetWindow.h"
#include "insertion/AppSettings.h"
#include "foundation/FileLog.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/VantorixSessionManager.h"
#include "hotkeys/VoiceHotkeyStore.h"
#include "insertion/ActiveAutoEnterTarget.h"
#include "hotkeys/views/ShortcutKeyEditor.h"
#include "pipeline/ContentViewModel.h"
#include "platform/desktop/memory/MemoryScreenCapture.h"
#include "platform/memory/MemoryPermissions.h"
#include "platform/desktop/memory/SimulatedDesktop.h"
#include "screencontext/views/ScreenContextDebugView.h"
#include "settings/core/SettingsSectionSlots.h"
#include "transcription/WebSocketService.h"
#include "voicecommands/views/ActionsPanelView.h"
#include "clipboard/AIChatService.h"
#include "clipboard/views/AIPanel.h"
#include "clipboard/views/AIPanelModel.h"
#include "voicecommands/core/CommandModeController.h"
#include "settings/views/SettingsRow.h"
#include "settings/views/SettingsSwitch.h"
#include "app/VoiceCommandsWiring.h"
#include "meetings/core/MeetingsRequest.h"
#include "meetings/views/MeetingsPage.h"
#include "meetings/views/NewMeetingSheet.h"

#include "support/CountingMonitorOpener.h"
#include "support/SimulatedDesktopInstall.h"
#include "support/TestRunner.h"
#include "support/WindowBackground.h"

#include "platform/NotificationCenter.h"
#include "platform/OnDemandEventMonitorSource.h"
#include "platform/UrlOpener.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/WindowSurfaces.h"
#include "platform/desktop/memory/SimulatedDesktop.h"
#include "platform/memory/MemoryEventMonitorSource.h"
#include "platform/memory/MemoryUrlOpener.h"
#include "platform/memory/MemoryUserNotificationCenter.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace {

QStringList verboseLines()
{
    filelog::flush();
    QFile f(filelog::logFileURL());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    static const QRegularExpression prefix(QStringLiteral("^.*?(\\[[A-Za-z]+\\] )"));
    for (QString text : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        lines << text.replace(prefix, QStringLiteral("\\1"));
    return lines;
}

// Each line is in the log after the one before it.
QString missingInOrder(const QStringList &log, const QStringList &order)
{
    qsizetype at = -1;
    for (const QString &line : order) {
        qsizetype found = -1;
        for (qsizetype i = at + 1; i < log.size() && found < 0; ++i)
            if (log.at(i).endsWith(line))
                found = i;
        if (found <= at)
            return QStringLiteral("missing or out of order: ") + line + QLatin1Char('\n') + log.join(QLatin1Char('\n'));
        at = found;
    }
    return {};
}

QStringList notAvailableSteps()
{
    filelog::flush();
    QFile f(filelog::logFileURL());
    QStringList steps;
    if (!f.open(QIODevice::ReadOnly))
        return steps;
    static const QRegularExpression line(QStringLiteral("\\[AppDelegate\\] (.+): not available"));
    for (const QString &text : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(text);
        if (m.hasMatch())
            steps << m.captured(1);
    }
    return steps;
}

// A GET that does not follow the redirect; its Location.
QString locationOf(const QUrl &url)
{
    QNetworkAccessManager nam;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = nam.get(request);
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000))
        reply->abort();
    const QString location = QString::fromUtf8(reply->rawHeader("Location"));
    reply->deleteLater();
    return location;
}

// The running application of one test: the stand-in, the program's services
// over a headless run's platform (fresh settings) and the tray application
// listening on a socket of its own folder, launched.
struct RunningTray {
    enum class Screen { Simulated, Desktops };
    // The services' screen: the simulated desktop's (no windows until a test
    // adds them), or the one a run finds on its desktop.
    explicit RunningTray(Screen screen = Screen::Simulated) : own(makeServices(screen, this->screen)), services(*own) {}
    MemoryUrlOpener opener;
    // The desktop's notifications, which a headless run has none of: the
    // test's own, to see what the service's alerts become.
    MemoryUserNotificationCenter notifications;
    MemoryScreenCapture *screen = nullptr; // the services', when simulated
    std::unique_ptr<AppServices> own;
    AppServices &services;
    devservice::DevService service{{0, 0, true}};
    QTemporaryDir socketDir;
    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<TrayApplication> tray;
    bool signedIn = false; // a stored session, the onboarding not finished
    // The simulated desktop in place of the headless run's layers, installed
    // over them once the services are.
    SimulatedDesktop *desktop = nullptr;
    std::function<void()> beforeLaunch; // with the services installed
    OnDemandEventMonitorSource::Opener openClickEvents; // unset: none on this platform

    bool start()
    {
        if (!service.start() || !socketDir.isValid())
            return false;
        wiring::installServices(services, true);
        if (desktop)
            testsupport::installSimulatedDesktop(services);
        platform::Layers layers = services.platformLayers();
        layers.urlOpener = &opener;
        layers.notifications = &notifications;
        services.usePlatform(layers);
        wiring::useLocalServer(services.defaults(), service.apiBaseUrl().toString(), service.webBaseUrl().toString());
        UserDefaults &defaults = services.defaults();
        defaults.setBool("vantorix_verbose_logging", true);
        if (signedIn) {
            const auto session = service.signIn(QStringLiteral("ona@example.com"),
                                                services.sessionManager().deviceID());
            if (!services.credentials().saveAccessToken(session.token))
                return false;
            defaults.setString("connected_user_email", session.email);
            defaults.setString("connected_user_id", session.userId);
            defaults.setBool("is_connected_to_webapp", true);
            defaults.setBool("has_completed_onboarding", false);
        }
        if (beforeLaunch)
            beforeLaunch();
        filelog::flush();
        QFile::remove(filelog::logFileURL());
        // A second process finds the running one by this name in its runtime folder.
        instance = std::make_unique<SingleInstance>(socketDir.filePath(SingleInstance::defaultName()));
        if (!instance->listen())
            return false;
        TrayApplication::Options options;
        options.executable = QStringLiteral(VANTORIX_APP_PATH);
        options.executableDir = QCoreApplication::applicationDirPath();
        options.pid = QCoreApplication::applicationPid();
        options.singleInstance = instance.get();
        options.headless = true;
        options.openClickEvents = openClickEvents;
        tray = std::make_unique<TrayApplication>(services, options);
        tray->launch();
        return tray->delegate().isInitialized();
    }
    ~RunningTray()
    {
        if (tray)
            tray->delegate().applicationWillTerminate();
        tray.reset();
        platform::Layers layers = services.platformLayers();
        layers.urlOpener = nullptr;
        layers.notifications = nullptr;
        layers.permissions = nullptr;
        services.usePlatform(layers);
        // The headless secret store lives as long as the process: the next test starts signed out.
        services.credentials().deleteAccessToken();
    }
    wiring::DictationShell &pipeline() { return *tray->dictation(); }

    static std::unique_ptr<AppServices> makeServices(Screen screen, MemoryScreenCapture *&simulated)
    {
        AppServices::Layers layers;
        if (screen == Screen::Simulated) {
            auto capture = std::make_unique<MemoryScreenCapture>();
            simulated = capture.get();
            layers.capture = std::move(capture);
        }
        return std::make_unique<AppServices>(platform::headlessServices(), std::move(layers));
    }

    // `vantorix <url>` as a user's second start; its exit code.
    int secondStart(const QString &url)
    {
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), socketDir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(VANTORIX_APP_PATH), {url});
        // The hand-over is answered by this process's event loop.
        if (!QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 15000))
            return -1;
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }
};

// A signed-in start past onboarding with the sidebar's workspace switcher
// shown (the Agents list); the switcher is hidden again when the returned
// guard ends.
auto signedInWithTheWorkspaceSwitcher(RunningTray &app)
{
    app.signedIn = true;
    app.beforeLaunch = [&app] {
        app.services.defaults().setBool("has_completed_onboarding", true);
        settings::write(app.services.defaults(), desktopsettings::kShowWorkspaceSwitcher, true);
    };
    return qScopeGuard(
        [&app] { settings::write(app.services.defaults(), desktopsettings::kShowWorkspaceSwitcher, false); });
}

} // namespace

class TrayApplicationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Only the steps of subsystems that this program does not have are not
    // available; the surfaces, the insertion side and the account are the
    // pipeline's own.
    void launchLeavesOnlyMissingSubsystemsUnwired()
    {
        RunningTray app;
        QVERIFY(app.start());
        // The steps that wait for the event loop (and the session check) have run.
        QTRY_VERIFY(verboseLines().contains(QStringLiteral("[AppDelegate] Launch: meetings")));
        // The shelf of copied images is wired: it is launched, never "not available".
        QTRY_VERIFY(verboseLines().contains(QStringLiteral("[AppDelegate] Launch: recent media shelf")));
        // The status menu's windows are the surfaces' window manager's.
        app.tray->delegate().statusMenuActions().openChatHub();
        const QStringList missing;
        const QStringList unwired = notAvailableSteps();
        qInfo().noquote() << "Not available at launch:" << unwired.join(QStringLiteral(", "));
        for (const QString &step : unwired)
            QVERIFY2(missing.contains(step), qPrintable("not wired: " + step));

        // Signed out: the desktop window shows, from the account's windows.
        wiring::DictationShell &d = app.pipeline();
        QVERIFY(d.accountWindows);
        QVERIFY(app.tray->delegate().viewModel() == d.viewModel.get());
        QTRY_VERIFY(d.accountWindows->isDesktopWindowVisible());

        // One card per toast: the surfaces show the toasts, the delegate adds none.
        d.viewModel->showToastMessage(QStringLiteral("✅ Saved"), ToastType::Success, 3);
        QTRY_COMPARE(int(d.surfaces->cards->items().size()), 1);
        QTest::qWait(50);
        QCOMPARE(int(d.surfaces->cards->items().size()), 1);

        // A limit notice flashes the pipeline's bar.
        app.services.notifications().post(kShowUpgradeWindow,
                                          UpgradePrompt{QStringLiteral("Daily limit reached"), {}, {}, {}});
        QTRY_VERIFY(d.surfaces->status->flash() == TakeFlash::LimitReached);
    }

    // The bar asks for no access before the accessibility bus has answered
    // (the prompt would only flicker at every launch): an answer that typing
    // is not allowed brings the prompt, one that it is takes it away.
    void accessPromptWaitsForTheAccessibilityAnswer()
    {
        MemoryPermissions permissions;
        permissions.microphone = Permissions::Status::Authorized;
        permissions.answered = false;
        RunningTray app;
        app.signedIn = true; // signed out, the bar's prompt is the sign-in one
        app.beforeLaunch = [&app, &permissions] {
            app.services.defaults().setBool("has_completed_onboarding", true);
            platform::Layers layers = app.services.platformLayers();
            layers.permissions = &permissions;
            app.services.usePlatform(layers);
        };
        QVERIFY(app.start());
        const FloatingBarStatus &status = *app.pipeline().surfaces->status;
        QTest::qWait(50);
        QVERIFY(!status.missingAccess());
        QVERIFY(!status.isSignedOut());

        permissions.answered = true;
        Q_EMIT permissions.changed();
        QTRY_COMPARE(status.missingAccess(), std::optional(MissingAccess::Accessibility));
        permissions.set(Permissions::Status::Authorized, Permissions::Status::Restricted, true);
        QTRY_VERIFY(!status.missingAccess());
    }

    // The launch runs its steps in their order, the quit its own: the
    // clipboard package is configured before anything uses it, the agent and
    // command mode get the view model, the time tracker starts and, recording,
    // closes its session at quit before the take and the socket are dealt with.
    // The settings the launch changes are written out once (each write of the
    // file is flushed to disk).
    void launchWritesTheSettingsOnce()
    {
        RunningTray app;
        app.signedIn = true;
        int writesBefore = 0;
        QStringList changed;
        int observer = 0;
        app.beforeLaunch = [&] {
            UserDefaults &standard = app.services.defaults();
            standard.synchronize();
            writesBefore = standard.writes();
            observer = standard.addObserver([&changed](const QString &key) { changed << key; });
        };
        QVERIFY(app.start());
        UserDefaults &standard = app.services.defaults();
        standard.removeObserver(observer);
        QVERIFY2(changed.size() > 1, qPrintable(changed.join(QLatin1Char(' '))));
        QCOMPARE(standard.writes() - writesBefore, 1);
    }

    void launchAndQuitRunTheirStepsInOrder()
    {
        RunningTray app;
        app.signedIn = true;
        SimulatedDesktop &desktop = testsupport::installSimulatedDesktop(app.services);
        app.desktop = &desktop;
        app.beforeLaunch = [&desktop, &app] {
            app.services.defaults().setBool("timeAnalyticsEnabled", true);
            // The account records its time: the launch's read of the
            // service's switches keeps the tracker on.
            devservice::DevServiceState &state = app.service.state();
            state.data(state.userForEmail(QStringLiteral("ona@example.com")).id)
                .timeSettings.insert(QStringLiteral("enabled"), true);
            desktop.reset();
            desktop.applications().launch({4321, QStringLiteral("Notes"), QStringLiteral("notes"), {}, 7});
            desktop.applications().setFrontmost(4321);
            HoldwellConfig::reset();
        };
        QVERIFY(app.start());
        QTRY_VERIFY(verboseLines().contains(QStringLiteral("[AppDelegate] Launch: meetings")));
        const QString launch = missingInOrder(verboseLines(),
                                              {"[AppDelegate] Application launching...",
                                               "[AppDelegate] Launch: purge old takes",
                                               "[AppDelegate] Launch: notification service",
                                               "[AppDelegate] Launch: clipboard package",
                                               "[AppDelegate] Launch: URL handler",
                                               "[AppDelegate] Creating status item...",
                                               "[AppDelegate] Launch: view model",
                                               "[AppDelegate] Launch: paste controller",
                                               "[AppDelegate] Launch: agent and command mode",
                                               "[AppDelegate] Launch: voice agent",
                                               "[AppDelegate] Launch: screen reader",
                                               "[AppDelegate] Launch: time tracking",
                                               "[AppTimeTracker] Recording app time",
                                               "[AppDelegate] Launch: audio engine",
                                               "[AppDelegate] Launch: view model callbacks",
                                               "[AppDelegate] Launch: hotkeys",
                                               "[AppDelegate] Launch: floating bar",
                                               "[AppDelegate] Launch: desktop window",
                                               "[AppDelegate] ✅ Vantorix successfully initialized!",
                                               "[AppDelegate] Launch: session check",
                                               "[AppDelegate] Launch: voice commands"});
        QVERIFY2(launch.isEmpty(), qPrintable(launch));
        QCOMPARE(HoldwellConfig::storageFolderName(), QStringLiteral("Vantorix/ClipboardHistory"));
        QVERIFY(HoldwellConfig::isSharedHistoryEnabled());
        QCOMPARE(HoldwellConfig::clientID(), QStringLiteral("vantorix"));
        app.services.settings().setDismissRecentOnPaste(false);
        QVERIFY(!HoldwellConfig::shouldDismissRecentOnPaste());
        app.services.settings().setDismissRecentOnPaste(true);
        QVERIFY(HoldwellConfig::shouldDismissRecentOnPaste());

        // The status menu's command mode: without an intent router it says why not.
        AppDelegate &delegate = app.tray->delegate();
        ContentViewModel *vm = delegate.viewModel();
        delegate.statusMenuActions().toggleCommandMode();
        // It names the keyring's terminal line first.
        QTRY_VERIFY(vm->toastMessage().startsWith(
            QStringLiteral("Command mode needs voice commands on and a Tallyform key. To put the key in this "
                           "desktop's keyring, run in a terminal: secret-tool store")));
        QVERIFY(!delegate.updaterIsBusy() || QGuiApplication::applicationState() == Qt::ApplicationActive);

        // The service's desktop alerts reach the desktop's notifications
        // through the socket; a click opens the alert's link.
        auto *center = dynamic_cast<MemoryUserNotificationCenter *>(&app.services.userNotifications());
        QVERIFY(center);
        QVERIFY(center->hasResponseHandler());
        // The notification service connects to the socket once the launch
        // has returned to the event loop: the alert is handed in until then.
        const qsizetype alertsBefore = center->posted.size();
        const QString alert = QStringLiteral("{\"type\":\"notification\",\"data\":"
                                             "{\"title\":\"Build done\",\"url\":\"https://x.example/r\"}}");
        QTRY_VERIFY((app.services.socket().handleMessage(alert), center->posted.size() > alertsBefore));
        QCOMPARE(center->posted.size(), alertsBefore + 1);
        QCOMPARE(center->posted.last().title, QStringLiteral("Build done"));
        center->respond({NotificationResponse::defaultAction, center->posted.last().userInfo, std::nullopt});
        QCOMPARE(app.opener.opened.value(app.opener.opened.size() - 1), QUrl(QStringLiteral("https://x.example/r")));

        // Opening the popover reads the application in front anew (the one
        // the Auto Enter row is about).
        desktop.applications().launch({5555, QStringLiteral("Terminal"), QStringLiteral("terminal"), {}, 9});
        desktop.applications().setFrontmost(5555);
        delegate.togglePopover(AppDelegate::Click::Left);
        QTRY_COMPARE(app.pipeline().insertion->activeAutoEnterTarget().app().value_or(RunningApplication{}).name,
                     QStringLiteral("Terminal"));
        delegate.closePopover();

        filelog::flush();
        QFile::remove(filelog::logFileURL());
        delegate.applicationWillTerminate();
        const QString quit = missingInOrder(
            verboseLines(),
            {"[AppDelegate] Application terminating - cleaning up...", "[AppDelegate] Quit: time tracking",
             "[AppDelegate] Quit: browser bridge", "[AppDelegate] Quit: unsent recordings",
             "[AppDelegate] Quit: screen reader", "[AppDelegate] Quit: call recording",
             "[AppDelegate] Quit: transcription socket", "[AppDelegate] Quit: clipboard AI chat",
             "[AppDelegate] Quit: clipboard hotkeys", "HotkeyHandler: Stopped listening",
             "[AppDelegate] Quit: clipboard monitor", "[AppDelegate] ✅ Cleanup completed"});
        QVERIFY2(quit.isEmpty(), qPrintable(quit));
        desktop.reset();
    }

    // The desktop window and the Chat Hub have no title bar, yet are ordinary
    // windows that take the keyboard; only the desktop window has a minimum
    // size; their background is translucent where a compositing manager
    // runs; a press on the background moves the window (here, without a
    // window manager, the window follows the pointer), one on a button does not.
    void largeWindowsHaveNoTitleBar_data()
    {
        QTest::addColumn<bool>("hub");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("minimum");
        QTest::newRow("desktop window") << false << "Vantorix" << QSize(1040, 680);
        QTest::newRow("Chat Hub") << true << "Vantorix Chat Hub" << QSize(0, 0);
    }
    void largeWindowsHaveNoTitleBar()
    {
        QFETCH(bool, hub);
        QFETCH(QString, title);
        QFETCH(QSize, minimum);
        RunningTray app;
        QVERIFY(app.start());
        wiring::DictationShell &d = app.pipeline();
        WindowManager &manager = *d.surfaces->windowManager;
        QTRY_VERIFY(d.accountWindows->isDesktopWindowVisible()); // signed out
        if (hub)
            app.tray->delegate().statusMenuActions().openChatHub();
        auto *managed = dynamic_cast<WidgetWindow *>(hub ? manager.chatHubWindow() : manager.mainDesktopWindow());
        QVERIFY(managed);
        QWidget *window = managed->widget();
        if (!hub)
            QCOMPARE(window, &d.accountWindows->desktopWindow());
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowType(), Qt::Window);
        QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(!window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QCOMPARE(window->windowTitle(), title);
        if (!hub) {
            // 1280 x 800 at most 90 % of the work area, and a minimum it fits in.
            const QSize size = QSize(1280, 800).boundedTo(window->screen()->availableGeometry().size() * 0.9);
            QCOMPARE(window->size(), size);
            minimum = minimum.boundedTo(size);
        }
        QCOMPARE(window->minimumSize(), minimum);
        QCOMPARE(window->testAttribute(Qt::WA_TranslucentBackground), d.surfaces->surfaces->hasCompositingManager());

        // Pressed, moved and released on the widget under a point, as the
        // window system delivers them (the events go up to the drag area).
        const auto dragAt = [window](QPoint at) {
            QWidget *target = window->childAt(at);
            const QPoint local = target->mapFrom(window, at);
            QTest::mousePress(target, Qt::LeftButton, {}, local);
            QTest::mouseMove(target, local + QPoint(40, 30));
            QTest::mouseRelease(target, Qt::LeftButton, {}, local + QPoint(40, 30));
        };
        const QPoint start = window->pos();
        const std::optional<QPoint> button = testsupport::buttonPoint(window);
        QVERIFY(button);
        dragAt(*button);
        QCOMPARE(window->pos(), start);
        const std::optional<QPoint> background = testsupport::backgroundPoint(window);
        QVERIFY(background);
        dragAt(*background);
        QCOMPARE(window->pos(), start + QPoint(40, 30));
    }

    // The desktop's input is read only while something needs it: after the
    // launch no monitor is open; the one of clicks in other applications
    // opens with the popover, and a click elsewhere closes both, as does
    // closing the popover.
    void desktopInputIsReadOnlyWhileNeeded()
    {
        testsupport::CountingMonitorOpener<MemoryEventMonitorSource, OnDemandEventMonitorSource::Opener> clicks;
        RunningTray app;
        app.openClickEvents = clicks.opener();
        QVERIFY(app.start());
        QCOMPARE(clicks.opens, 0);
        QVERIFY(!app.pipeline().insertion->keyEventsOpen());

        AppDelegate &delegate = app.tray->delegate();
        delegate.togglePopover(AppDelegate::Click::Left);
        QVERIFY(app.tray->popover()->isShown());
        QCOMPARE(clicks.opens, 1);
        QVERIFY(clicks.open());
        MonitoredEvent elsewhere;
        elsewhere.type = MonitoredEvent::Type::LeftMouseDown;
        QCOMPARE(clicks.open()->deliver(elsewhere), 1);
        QVERIFY(!app.tray->popover()->isShown());
        QTRY_VERIFY(!clicks.open());

        delegate.togglePopover(AppDelegate::Click::Left);
        QCOMPARE(clicks.opens, 2);
        QVERIFY(clicks.open());
        delegate.togglePopover(AppDelegate::Click::Left);
        QVERIFY(!app.tray->popover()->isShown());
        QVERIFY(!clicks.open());
        QCOMPARE(clicks.opens, 2);
    }

    // A signed-in user who has not finished the onboarding gets it in the
    // desktop window; its try step shows the dictation shortcut's keys and
    // changes them with the hot keys' own editor.
    void onboardingTryStepUsesTheDictationShortcut()
    {
        RunningTray app;
        app.signedIn = true;
        QVERIFY(app.start());
        wiring::DictationShell &d = app.pipeline();
        QTRY_VERIFY(d.accountWindows->isDesktopWindowVisible());
        DesktopWindow &window = d.accountWindows->desktopWindow();
        QTRY_COMPARE(window.layer(), DesktopWindow::Layer::Onboarding);
        auto *onboarding = qobject_cast<OnboardingView *>(window.currentPage());
        QVERIFY(onboarding);
        onboarding->flow().advance(OnboardingStep::TryIt);
        auto *tryStep = qobject_cast<OnboardingTryStepView *>(onboarding->currentStepView());
        QVERIFY(tryStep);
        const QStringList keys = d.hotkeys->store->dictation().keycapLabels();
        QVERIFY(!keys.isEmpty());
        QCOMPARE(tryStep->model().keycapLabels(), keys);
        // The keys and their rings are shown whole: the prompt gets the size
        // it asks for, and nothing round it clips it.
        auto *prompt = tryStep->findChild<OnboardingKeyPrompt *>();
        QVERIFY(prompt);
        QTRY_VERIFY(prompt->isVisible());
        const QSize needed = prompt->sizeHint();
        QVERIFY2(prompt->width() >= needed.width() && prompt->height() >= needed.height(),
                 qPrintable(QStringLiteral("%1x%2 given, %3x%4 needed")
                                .arg(prompt->width())
                                .arg(prompt->height())
                                .arg(needed.width())
                                .arg(needed.height())));
        QCOMPARE(prompt->visibleRegion().boundingRect(), prompt->rect());
        tryStep->model().toggleKeyEditor();
        QTRY_VERIFY(tryStep->findChild<ShortcutKeyEditor *>());
    }

    // A spoken "add to my dictionary" is not typed: it opens the dictionary
    // page with the selection of the focused field of the application in
    // front, read through the insertion side's accessibility layer (here the
    // simulated desktop of a headless run). The tray's action does the same.
    void dictionaryOpensWithTheSelectionInFront_data()
    {
        QTest::addColumn<QString>("spoken"); // empty: the tray's action
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("password");
        QTest::addColumn<QString>("prefill"); // "-": none
        QTest::newRow("spoken, selection in a text field") << "ADD   to my dictionary!" << true << false << "two words";
        QTest::newRow("spoken, password field") << "add to the dictionary" << true << true << "-";
        QTest::newRow("spoken, typing into applications not allowed") << "Add dictionary." << false << false << "-";
        QTest::newRow("tray action") << "" << true << false << "two words";
    }
    void dictionaryOpensWithTheSelectionInFront()
    {
        QFETCH(QString, spoken);
        QFETCH(bool, trusted);
        QFETCH(bool, password);
        QFETCH(QString, prefill);
        RunningTray app;
        app.signedIn = true;
        app.beforeLaunch = [&app] { app.services.defaults().setBool("has_completed_onboarding", true); };
        SimulatedDesktop &desktop = testsupport::installSimulatedDesktop(app.services);
        app.desktop = &desktop;
        QVERIFY(app.start());
        desktop.reset();
        desktop.trusted = trusted;
        desktop.applications().launch({4321, QStringLiteral("Notes"), QStringLiteral("notes"), {}, 7});
        desktop.applications().setFrontmost(4321);
        SimulatedDesktop::Field field;
        field.pid = 4321;
        field.secure = password;
        field.role = password ? QStringLiteral("password text") : QStringLiteral("text");
        field.value = QStringLiteral("keep  two   words \n here");
        field.selection = TextRange{5, 14};
        const int fieldId = desktop.addField(field);
        desktop.focusField(fieldId);

        // The window opens on the dictionary page, its new word's form holding the selection.
        wiring::DictationShell &d = app.pipeline();
        if (spoken.isEmpty()) {
            app.tray->delegate().openDictionaryPage(AppDelegate::DictionaryAction::Add);
        } else {
            QCOMPARE(d.viewModel->take().currentRecordingMode, RecordingMode::Transcription);
            d.router->handleTranscriptionComplete(spoken);
        }
        QTRY_VERIFY(d.accountWindows->isDesktopWindowVisible());
        DesktopWindow &window = d.accountWindows->desktopWindow();
        QTRY_COMPARE(window.model().selectedTab(), AppTab::Dictionary);
        auto *page = qobject_cast<DictionaryPage *>(window.currentPage());
        QVERIFY(page);
        QVERIFY(page->isVisible());
        QWidget *form = page->newWordForm();
        QVERIFY(form);
        const QList<QLineEdit *> fields = form->findChildren<QLineEdit *>();
        QVERIFY(!fields.isEmpty());
        QCOMPARE(fields.first()->text().isEmpty() ? QStringLiteral("-") : fields.first()->text(), prefill);
        // Nothing was typed or pasted into the field in front.
        QCOMPARE(desktop.field(fieldId).value, QStringLiteral("keep  two   words \n here"));
        desktop.reset();
    }

    // The call detector's request to open the Meetings page, made before the
    // window exists: the page opens with the new meeting sheet for that call;
    // the same page asked for again opens no second sheet; "Connect" opens the
    // dashboard's calendar page in the browser.
    void meetingsOpenWithTheAskedCallsSheet()
    {
        RunningTray app;
        app.signedIn = true;
        app.beforeLaunch = [&app] { app.services.defaults().setBool("has_completed_onboarding", true); };
        QVERIFY(app.start());
        wiring::DictationShell &d = app.pipeline();
        QVERIFY(!d.accountWindows->isDesktopWindowVisible());
        d.navigation->open(AppTab::Meetings, MeetingsRequest{QStringLiteral("Zoom")});
        QTRY_VERIFY(d.accountWindows->isDesktopWindowVisible());
        DesktopWindow &window = d.accountWindows->desktopWindow();
        QTRY_COMPARE(window.model().selectedTab(), AppTab::Meetings);
        auto *page = qobject_cast<MeetingsPage *>(window.currentPage());
        QVERIFY(page);
        QTRY_VERIFY(page->newMeetingSheet() && page->newMeetingSheet()->isVisible());
        NewMeetingSheet *sheet = page->newMeetingSheet();
        QCOMPARE(
            sheet->hintLabel()->text(),
            QStringLiteral("Paste your Zoom call's invite link. In Zoom, open Meeting information and copy the link."));
        QVERIFY(sheet->linkField()->text().isEmpty());

        d.navigation->open(AppTab::Meetings);
        QTest::qWait(100);
        QCOMPARE(page->newMeetingSheet(), sheet);

        // No calendar connected at the stand-in: the "Connect" line.
        QPushButton *connectButton = nullptr;
        QTRY_VERIFY((connectButton = sheet->findChild<QPushButton *>(QStringLiteral("connect-calendar-button"))));
        connectButton->click();
        QCOMPARE(app.opener.opened,
                 QList<QUrl>{
                     QUrl(app.service.webBaseUrl().toString() + QStringLiteral("/vantorix/dashboard/integrations"))});
        QVERIFY(sheet->isVisible());
    }

    // The floating bar's two prompts open their pages through the program's
    // navigation: after a limit notice a click opens the upgrade page, while
    // typing into other applications is not allowed one opens Settings on the
    // Permissions pane, over the page shown before.
    void barPromptsOpenTheirPages()
    {
        MemoryPermissions permissions;
        permissions.microphone = Permissions::Status::Authorized;
        RunningTray app;
        app.signedIn = true;
        app.beforeLaunch = [&app, &permissions] {
            app.services.defaults().setBool("has_completed_onboarding", true);
            platform::Layers layers = app.services.platformLayers();
            layers.permissions = &permissions;
            app.services.usePlatform(layers);
        };
        QVERIFY(app.start());
        wiring::DictationShell &d = app.pipeline();
        FloatingBarController &bar = *d.surfaces->barController;
        const auto click = [&bar] {
            const QPointF c = bar.visiblePillRect().center();
            bar.mousePressed(c, bar.frame().topLeft() + c);
            bar.mouseReleased(c);
        };
        QVERIFY(!d.accountWindows->isDesktopWindowVisible());

        // The limit notice as the pipeline sends it; the bar flashes, a click opens the upgrade page.
        d.viewModel->requestUpgradeWindow(QStringLiteral("Daily limit reached"), QStringLiteral("/vantorix/pricing"),
                                          2000, 2000);
        QTRY_VERIFY(d.surfaces->status->flash() == TakeFlash::LimitReached);
        click();
        QTRY_VERIFY(d.accountWindows->isDesktopWindowVisible());
        DesktopWindow &window = d.accountWindows->desktopWindow();
        QCOMPARE(window.model().selectedTab(), AppTab::Upgrade);
        QVERIFY(qobject_cast<UpgradePageView *>(window.currentPage()));

        // Typing into applications not allowed: the bar's prompt opens the Permissions pane.
        window.select(AppTab::Dictionary);
        app.services.defaults().setString("vantorix.settingsPane", "general");
        permissions.set(Permissions::Status::Authorized, Permissions::Status::Authorized, false);
        QTRY_COMPARE(d.surfaces->status->missingAccess(), std::optional(MissingAccess::Accessibility));
        click();
        QTRY_COMPARE(window.model().selectedTab(), AppTab::Settings);
        auto *settings = qobject_cast<SettingsPage *>(window.currentPage());
        QVERIFY(settings);
        QCOMPARE(settings->pane(), SettingsPane::Permissions);
        QCOMPARE(app.services.defaults().string("vantorix.settingsPane"), std::optional<QString>("permissions"));
        // Its back button returns to the page shown before.
        settings->escape();
        QTRY_COMPARE(window.model().selectedTab(), AppTab::Dictionary);
    }

    // The browser sign-in's return link, given to a second `vantorix`
    // process, signs the running application in; the same link again (no
    // sign-in pending any more) only asks.
    // Settings → Capture reads the windows on screen through the program's own
    // wiring: the debug panel opens with an application's title and text,
    // never its password field's.
    void captureFromSettingsOpensTheDebugPanel()
    {
        RunningTray app;
        SimulatedDesktop &desktop = testsupport::installSimulatedDesktop(app.services);
        app.desktop = &desktop;
        QVERIFY(app.start());
        constexpr qint64 kNotes = 4711;
        desktop.applications().launch(
            RunningApplication{kNotes, QStringLiteral("Notes"), QStringLiteral("notes"), {}, 0});
        auto window = desktop.tree().addWindow(kNotes, {{QStringLiteral("AXTitle"), QStringLiteral("Groceries")}});
        MemoryAccessibleTree::addChild(window,
                                       {{QStringLiteral("AXRole"), QStringLiteral("AXStaticText")},
                                        {QStringLiteral("AXValue"), QStringLiteral("Buy milk")}});
        MemoryAccessibleTree::addChild(window,
                                       {{QStringLiteral("AXRole"), QStringLiteral("AXSecureTextField")},
                                        {QStringLiteral("AXValue"), QStringLiteral("hunter2")}})
            ->secure = true;
        app.screen->content.windows = {
            ShareableWindow{1, kNotes, QStringLiteral("Notes"), QStringLiteral("Groceries"), QRectF(0, 0, 400, 300)}};

        std::unique_ptr<QWidget> section(app.services.settingsSections().make(SettingsSlot::Capture));
        QVERIFY(section);
        auto *capture = section->findChild<QPushButton *>();
        QVERIFY(capture);
        QCOMPARE(capture->text(), QStringLiteral("Capture"));
        capture->click();
        WindowManager &wm = *app.pipeline().surfaces->windowManager;
        QTRY_VERIFY(wm.screenContextDebugWindow());
        auto *panel = dynamic_cast<WidgetWindow *>(wm.screenContextDebugWindow());
        QVERIFY(panel);
        auto *view = qobject_cast<ScreenContextDebugView *>(panel->widget());
        QVERIFY(view);
        QCOMPARE(view->windowTitle(), QStringLiteral("Screen Context"));
        QTRY_COMPARE(view->textArea()->toPlainText(), QStringLiteral("[Notes] Groceries\nGroceries Buy milk"));
        // Its close button closes it.
        view->closeButton()->click();
        QTRY_VERIFY(!wm.screenContextDebugWindow());
        desktop.tree().clear();
        desktop.applications().quit(kNotes);
        app.screen->content.windows.clear();
    }

    // Command mode needs voice commands on and a Tallyform key. Settings →
    // Shortcuts → Voice Commands, where its notice sends the user, says what
    // is missing, takes the folder whose ".env" holds the key, finds the key
    // there, and command mode then starts; with the switch off it refuses
    // again and the section says so.
    void commandModeStartsOnceVoiceCommandsAreSetUp()
    {
        const QByteArray keyBefore = qgetenv("TALLYFORM_API_KEY");
        qunsetenv("TALLYFORM_API_KEY");
        const auto restore = qScopeGuard([&] {
            if (!keyBefore.isEmpty())
                qputenv("TALLYFORM_API_KEY", keyBefore);
        });
        // A run of its own: its settings object is made over the settings
        // this run has, as in the program, where there is one of each.
        RunningTray app(RunningTray::Screen::Desktops);
        QVERIFY(app.start());
        AppSettings &settings = app.services.settings();
        AppDelegate &delegate = app.tray->delegate();
        ContentViewModel *vm = delegate.viewModel();
        wiring::VoiceCommandsSide &side = *app.pipeline().voiceCommands;
        const auto engaged = [&side] { return side.commandMode && side.commandMode->isActive(); };

        std::unique_ptr<QWidget> section(app.services.settingsSections().make(SettingsSlot::VoiceCommands));
        QVERIFY(section);
        auto *folder = section->findChild<QLineEdit *>(QStringLiteral("voice-commands-folder"));
        auto *status = section->findChild<QLabel *>(QStringLiteral("voice-commands-status"));
        auto *again = section->findChild<QPushButton *>(QStringLiteral("voice-commands-check-again"));
        auto *toggle = section->findChild<SettingsRow *>(QStringLiteral("voice-commands-switch"));
        QVERIFY(folder && status && again && toggle);
        QVERIFY(toggle->isOn());

        // A folder without the key: the section says where to put it.
        QTemporaryDir project;
        QVERIFY(project.isValid());
        folder->setText(project.path());
        Q_EMIT folder->editingFinished();
        QCOMPARE(settings.orvelProjectPath(), project.path());
        const QString envFile = QDir(project.path()).filePath(QStringLiteral(".env"));
        // The keyring's line first, then the key file in the chosen folder and the environment.
        QTRY_VERIFY(status->text().startsWith(QStringLiteral("No Tallyform key yet, so voice commands can't work.")));
        QVERIFY(status->text().contains(QStringLiteral("Or add the line TALLYFORM_API_KEY=your key to %1, or start "
                                                       "Vantorix with TALLYFORM_API_KEY set in its environment.")
                                            .arg(envFile)));
        delegate.statusMenuActions().toggleCommandMode();
        QTRY_COMPARE(vm->toastMessage(), CommandModeController::commandModeNeedsSetupMessage());
        QVERIFY(vm->toastMessage().contains(QString::fromUtf8("Settings → Shortcuts → Voice Commands")));
        QVERIFY(!engaged());

        // The key put there and checked again: command mode starts.
        {
            QFile env(envFile);
            QVERIFY(env.open(QIODevice::WriteOnly));
            env.write("OTHER=1\nTALLYFORM_API_KEY=tf-test-key\n");
        }
        again->click();
        QTRY_COMPARE(status->text(), QStringLiteral("Ready: the Tallyform key was found."));
        QVERIFY(side.routingAvailable());
        delegate.statusMenuActions().toggleCommandMode();
        QTRY_VERIFY(engaged());
        delegate.statusMenuActions().toggleCommandMode();
        QTRY_VERIFY(!engaged());

        // Switched off in the section: refused again, and the section says why.
        vm->showToastMessage(QString(), ToastType::Info, 0);
        QTRY_VERIFY(vm->toastMessage().isEmpty());
        toggle->switchButton()->click();
        QVERIFY(!settings.orvelRoutingEnabled());
        QTRY_COMPARE(status->text(), QStringLiteral("Voice commands are off."));
        delegate.statusMenuActions().toggleCommandMode();
        QTRY_COMPARE(vm->toastMessage(), CommandModeController::commandModeNeedsSetupMessage());
        QVERIFY(!engaged());
    }

    // "What can I say here?" through the program's own wiring: the panel
    // lists the menus of the application in front, read through the
    // accessibility layer, with their shortcuts and the built-in group.
    void whatCanISayHereListsTheMenusInFront()
    {
        RunningTray app;
        SimulatedDesktop &desktop = testsupport::installSimulatedDesktop(app.services);
        app.desktop = &desktop;
        QVERIFY(app.start());
        constexpr qint64 kNotes = 4712;
        desktop.applications().launch(
            RunningApplication{kNotes, QStringLiteral("Notes"), QStringLiteral("notes"), {}, 3});
        desktop.applications().setFrontmost(kNotes);
        auto window = desktop.tree().addWindow(kNotes, {{QStringLiteral("AXTitle"), QStringLiteral("Groceries")}});
        auto bar = MemoryAccessibleTree::addChild(window, {{QStringLiteral("AXRole"), QStringLiteral("AXMenuBar")}});
        auto file = MemoryAccessibleTree::addChild(bar,
                                                   {{QStringLiteral("AXRole"), QStringLiteral("AXMenuItem")},
                                                    {QStringLiteral("AXTitle"), QStringLiteral("File")}});
        auto menu = MemoryAccessibleTree::addChild(file, {{QStringLiteral("AXRole"), QStringLiteral("AXMenu")}});
        MemoryAccessibleTree::addChild(menu,
                                       {{QStringLiteral("AXRole"), QStringLiteral("AXMenuItem")},
                                        {QStringLiteral("AXTitle"), QStringLiteral("New Note")},
                                        {QStringLiteral("AXKeyShortcut"), QStringLiteral("<Control>n")}});

        app.tray->delegate().statusMenuActions().showActionsPanel();
        const QString sep = QString::fromUtf8(" \u203A ");
        ActionsPanelView *panel = nullptr;
        QTRY_VERIFY((panel = [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<ActionsPanelView *>(w); p && p->isVisible())
                    return p;
            return static_cast<ActionsPanelView *>(nullptr);
        }()));
        QTRY_VERIFY2(panel->shownLines().contains(QStringLiteral("New Note  [Ctrl+N]")),
                     qPrintable(panel->shownLines().join('\n')));
        const QStringList lines = panel->shownLines();
        QCOMPARE(
            lines.mid(0, 2),
            (QStringList{QStringLiteral("Say it in Notes"), QStringLiteral("Notes") + sep + QStringLiteral("File")}));
        QVERIFY(lines.contains(QStringLiteral("Always available")));
        QTest::keyClick(panel, Qt::Key_Escape);
        QVERIFY(!panel->isVisible());
        desktop.tree().clear();
        desktop.applications().quit(kNotes);
    }

    void secondStartHandsTheSignInLinkOver()
    {
        RunningTray app;
        QVERIFY(app.start());
        app.service.state().webLoginEmail = QStringLiteral("hana@example.com");
        wiring::DictationShell &d = app.pipeline();
        QVERIFY(d.viewModel->userEmail().isEmpty());

        d.account->browserSignIn().startBrowserSignIn(QStringLiteral("google"));
        QTRY_VERIFY(!app.opener.opened.isEmpty());
        const QString link = locationOf(app.opener.opened.first());
        QVERIFY2(link.startsWith(QStringLiteral("vantorix://connect?connect_token=")), qPrintable(link));

        app.services.socket().setLiteMode(true);
        QCOMPARE(app.secondStart(link), 0);
        QTRY_COMPARE(d.viewModel->userEmail(), QStringLiteral("hana@example.com"));
        QVERIFY(!app.services.socket().isLiteMode()); // the socket reconnects in full mode
        QCOMPARE(
            app.service.state().requestsTo(QStringLiteral("POST"), QStringLiteral("/vantorix/connect-device")).size(),
            1);
        const std::optional<QString> token = app.services.credentials().loadAccessToken();
        QVERIFY(token && !token->isEmpty());
        QCOMPARE(app.services.defaults().object(QStringLiteral("contactsUploaded")), QVariant(false));
        QTRY_COMPARE(d.viewModel->toastMessage(), QStringLiteral("✅ Successfully connected to hana@example.com"));

        QCOMPARE(app.secondStart(link), 0);
        QTRY_VERIFY(d.account->signInCallback().hasHeldLink());
        QTRY_VERIFY(d.accountWindows->connectPrompt() && d.accountWindows->connectPrompt()->isVisible());
        QCOMPARE(
            app.service.state().requestsTo(QStringLiteral("POST"), QStringLiteral("/vantorix/connect-device")).size(),
            1);
        // The link's token never reaches the log.
        filelog::flush();
        QFile log(filelog::logFileURL());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(!log.readAll().contains("connect_token"));
    }

    // The clipboard feature through the program's own wiring: with the
    // history on, the shell's actions open and close the history panel, and
    // the settings page gets the feature's section.
    void clipboardPanelsThroughTheShell()
    {
        RunningTray app;
        // The program's settings object lives as long as its services.
        app.services.settings().setClipboardHistoryEnabled(true);
        QVERIFY(app.start());
        QTRY_VERIFY(verboseLines().contains(QStringLiteral("[AppDelegate] Launch: clipboard feature")));
        // The history keeps as many items as the user chose.
        QCOMPARE(HoldwellConfig::maxHistoryItems(), 100);
        app.services.settings().setMaxHistoryItems(25);
        QCOMPARE(HoldwellConfig::maxHistoryItems(), 25);
        app.services.settings().setMaxHistoryItems(100);
        const auto historyPanelShown = [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->windowTitle() == QLatin1String("Clipboard History") && w->isVisible())
                    return true;
            return false;
        };
        AppDelegate &delegate = app.tray->delegate();
        QVERIFY(!delegate.clipboardOperation(QStringLiteral("showPanel")));
        QTRY_VERIFY(historyPanelShown()); // after the history's first read
        QVERIFY(!delegate.clipboardOperation(QStringLiteral("closePanels")));
        QTRY_VERIFY(!historyPanelShown());

        std::unique_ptr<QWidget> section(app.services.settingsSections().make(SettingsSlot::Clipboard));
        QVERIFY(section);
        QStringList texts;
        for (QLabel *label : section->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY(texts.contains(QStringLiteral("Enable Clipboard History")));
        app.services.settings().setClipboardHistoryEnabled(false);
    }
    // Ask AI through the running program: the answer is typed into the
    // application that was in front when the panel opened; when that was one
    // of the program's own windows (its settings), nothing is typed into the
    // program and the answer stays on the clipboard with a notice.
    void askAIAnswersIntoTheApplicationInFront_data()
    {
        QTest::addColumn<bool>("ownWindowInFront");
        QTest::newRow("another application") << false;
        QTest::newRow("the program's own window") << true;
    }
    void askAIAnswersIntoTheApplicationInFront()
    {
        QFETCH(bool, ownWindowInFront);
        RunningTray app;
        SimulatedDesktop &desktop = testsupport::installSimulatedDesktop(app.services);
        app.desktop = &desktop;
        app.services.settings().setClipboardHistoryEnabled(true);
        const auto historyOff = qScopeGuard([&app] { app.services.settings().setClipboardHistoryEnabled(false); });
        QVERIFY(app.start());
        QTRY_VERIFY(verboseLines().contains(QStringLiteral("[AppDelegate] Launch: clipboard feature")));
        constexpr qint64 kEditor = 4713;
        desktop.applications().launch(
            RunningApplication{kEditor, QStringLiteral("Editor"), QStringLiteral("editor"), {}, 3});
        const int field = desktop.addField({.pid = kEditor});
        desktop.focusField(field);
        const qint64 own = QCoreApplication::applicationPid();
        if (ownWindowInFront) {
            desktop.applications().launch(
                RunningApplication{own, QStringLiteral("Vantorix"), QStringLiteral("vantorix"), {}, 3});
            desktop.applications().setFrontmost(own);
        }
        const auto cleanUp = qScopeGuard([&desktop, own] {
            desktop.applications().quit(kEditor);
            desktop.applications().quit(own);
            desktop.reset();
        });

        AppDelegate &delegate = app.tray->delegate();
        QVERIFY(!delegate.clipboardOperation(QStringLiteral("showAIPanel")));
        AIPanel *panel = nullptr;
        QTRY_VERIFY((panel = [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = w->findChild<AIPanel *>(); p && p->isVisible())
                    return p;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<AIPanel *>(w); p && p->isVisible())
                    return p;
            return static_cast<AIPanel *>(nullptr);
        }()));
        const QPointer<AIPanel> shown(panel);
        QTest::keyClicks(panel->field(), QStringLiteral("summarize my clipboard"));
        QCOMPARE(panel->model().inputText(), QStringLiteral("summarize my clipboard"));
        QTest::keyClick(panel->field(), Qt::Key_Return);
        QTRY_VERIFY2(verboseLines().contains(QStringLiteral("[AIChatService] question sent (22 characters)")),
                     qPrintable(verboseLines().join(QLatin1Char('\n')).right(3000)));

        const QString answer = QStringLiteral("Hello world");
        if (!ownWindowInFront) {
            QTRY_COMPARE_WITH_TIMEOUT(desktop.field(field).value, answer, 15000);
            return;
        }
        // Nothing lands in the program's own window or the panel's field.
        QTRY_COMPARE_WITH_TIMEOUT(desktop.clipboardText().value_or(QString()), answer, 15000);
        QTRY_VERIFY(verboseLines().contains(
            QStringLiteral("[AIChatService] answer left on the clipboard: no application to type into")));
        QCOMPARE(desktop.field(field).value, QString());
        // The panel says where the answer went.
        QVERIFY(shown);
        QVERIFY(shown->field()->text() != answer);
        QTRY_COMPARE(shown->model().refusalText(), AIChatService::noTargetMessage());
    }

    // The AI Employee tab: an employee picked in the sidebar, a typed
    // question sent to the service's chat, the answer rendered in the thread
    // and kept on disk, and a refusal shown on the page.
    void employeeChatThroughTheDesktopWindow()
    {
        RunningTray app;
        devservice::AgentStandIn::install(app.service);
        const auto switcherOff = signedInWithTheWorkspaceSwitcher(app);
        QVERIFY(app.start());
        wiring::DictationShell &d = app.pipeline();
        QVERIFY(d.chat);
        EmployeeChatStore &store = *d.chat->store;
        QVERIFY(store.employees().size() >= 2);
        d.accountWindows->showDesktopWindow();
        DesktopWindow &window = d.accountWindows->desktopWindow();
        QTRY_COMPARE(window.layer(), DesktopWindow::Layer::Main);
        window.select(AppTab::AIEmployee);
        const AIEmployee employee = store.employees().at(1);
        // The sidebar's employee row, as the chat views draw it.
        QWidget *row = window.sidebar()->findChild<QWidget *>("employee-" + employee.id);
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton);
        EmployeeChatPage *page = nullptr;
        QTRY_VERIFY((page = qobject_cast<EmployeeChatPage *>(window.currentPage())));
        QTRY_COMPARE(page->employeeId().value_or(QString()), employee.id);

        // The employee's page answers with an agent run on the stand-in with
        // the employee's model: the message and the reply that grows from it
        // join the thread, the turn reaches the stand-in, and the employee is
        // no longer working. The launch renews the session while the turn
        // starts: a turn whose token the renewal replaced goes once more
        // with the new one, and the answer arrives.
        QTest::keyClicks(page->composer(), QStringLiteral("How do we launch?"));
        QTest::keyClick(page->composer(), Qt::Key_Return);
        QTRY_COMPARE(store.messages(employee.id).size(), 2);
        QCOMPARE(store.messages(employee.id).first().content, QStringLiteral("How do we launch?"));
        QCOMPARE(store.messages(employee.id).last().role, QStringLiteral("assistant"));
        QVERIFY(page->composer()->toPlainText().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(store.selectedEmployee()->status != EmployeeStatus::Working, 15000);
        const QString answer = QStringLiteral("It is 10:30. Anything else?");
        QCOMPARE(store.messages(employee.id).size(), 2);
        QCOMPARE(store.messages(employee.id).last().content, answer);
        QCOMPARE(store.selectedEmployee()->status, EmployeeStatus::Idle);
        const auto asked = app.service.state().requestsTo(QStringLiteral("POST"),
                                                          QStringLiteral("/vantorix/team-agent/stream"));
        QVERIFY(asked.size() == 1 || asked.size() == 2);
        for (const auto &request : asked)
            QVERIFY(QString::fromUtf8(request.body).contains(QStringLiteral("How do we launch?")));
        QCOMPARE(asked.last().status, 200);
        if (asked.size() == 2) {
            QCOMPARE(asked.first().status, 401);
            QVERIFY(asked.first().header("Authorization") != asked.last().header("Authorization"));
        }
        // The page takes the reply's text at its next pass: until then its
        // last bubble is still the empty placeholder's.
        MarkdownContentView *reply = nullptr;
        QTRY_VERIFY(page->bubbles().size() == 2
                    && (reply = page->bubbles().last()->findChild<MarkdownContentView *>()));
        QTRY_COMPARE(reply->drawnTexts(), QStringList{answer});
        QCOMPARE(page->bubbles().size(), 2);
        // The thread is on disk when the program quits.
        store.flush();
        QFile thread(store.threadFilePath(employee.id));
        QVERIFY(thread.open(QIODevice::ReadOnly));
        const QByteArray kept = thread.readAll();
        QVERIFY2(kept.contains("How do we launch?"), kept.constData());
        QVERIFY2(kept.contains(answer.toUtf8()), kept.constData());
    }

    // Rows of engines that cannot run here, as the running program shows them:
    // the status menu greys the recognition engines the settings grey, with
    // the same text, and the settings' voice row greys Kokoro and Piper.
    void rowsThatCannotRunHereSayWhyEverywhere()
    {
        RunningTray app;
        app.signedIn = true;
        app.beforeLaunch = [&app] { app.services.defaults().setBool("has_completed_onboarding", true); };
        QVERIFY(app.start());
        StatusMenu *menu = app.tray->statusMenu();
        QVERIFY(menu);
        const StatusMenuState state = menu->currentState();
        QVERIFY(state.signedIn);
        QVERIFY(state.enginesUnavailable.contains(QStringLiteral("moonshine")));
        QVERIFY(state.enginesUnavailable.contains(QStringLiteral("whisperKit")));
        QVERIFY(!state.enginesUnavailable.contains(QStringLiteral("server")));
        std::unique_ptr<QMenu> built(menu->makeMenu());
        QMenu *engines = nullptr;
        for (QAction *a : built->actions())
            if (a->text().startsWith(QLatin1String("Transcription\t")))
                engines = a->menu();
        QVERIFY(engines);
        QStringList greyedInMenu;
        for (QAction *a : engines->actions())
            if (!a->isEnabled())
                greyedInMenu << a->text();

        wiring::DictationShell &d = app.pipeline();
        app.services.defaults().setString("vantorix.settingsPane", "language");
        d.navigation->open(AppTab::Settings, SettingsRequest{SettingsPane::Language});
        DesktopWindow &window = d.accountWindows->desktopWindow();
        QTRY_COMPARE(window.model().selectedTab(), AppTab::Settings);
        auto *settings = qobject_cast<SettingsPage *>(window.currentPage());
        QVERIFY(settings);
        QTRY_COMPARE(settings->pane(), SettingsPane::Language);
        auto *recognition = settings->paneBody()->findChild<SettingsPickerRowWithLabels *>("settings-local-engine");
        QVERIFY(recognition);
        QStringList greyedInSettings;
        auto *picker = recognition->findChild<QComboBox *>();
        QVERIFY(picker);
        for (const auto &option : recognition->options())
            if (!recognition->isOptionEnabled(option.first) && state.enginesUnavailable.contains(option.first))
                greyedInSettings << picker->itemText(picker->findData(option.first));
        QCOMPARE(greyedInMenu, greyedInSettings);
        QVERIFY(greyedInMenu.size() >= 2);

        auto *voices = settings->paneBody()->findChild<SettingsPickerRowWithLabels *>("settings-answer-voice");
        QVERIFY(voices);
        QVERIFY(!voices->isOptionEnabled("kokoro"));
        QVERIFY(!voices->isOptionEnabled("piper"));
        QVERIFY(voices->isOptionEnabled("native"));
        auto *voicePicker = voices->findChild<QComboBox *>();
        QVERIFY(voicePicker);
        QVERIFY(voicePicker->itemText(voicePicker->findData("kokoro")).contains("Not available on this computer: "));
        QCOMPARE(voices->selection(), QStringLiteral("kokoro")); // the stored default, shown as it is
    }

    // The settings page's model section: the on-device model's card (nothing
    // installed in the test's data folder) and the benchmark's row, whose
    // button opens the one benchmark window.
    void localModelsInTheSettingsPage()
    {
        RunningTray app;
        QVERIFY(app.start());
        std::unique_ptr<QWidget> card(app.services.settingsSections().make(SettingsSlot::OnDeviceModel));
        QVERIFY(card);
        QStringList texts;
        for (QLabel *label : card->findChildren<QLabel *>())
            texts << label->text();
        QCOMPARE(card->objectName(), QStringLiteral("local-llm-card"));
        QVERIFY(texts.contains(QStringLiteral("~2.4 GB · runs on this computer")));

        std::unique_ptr<QWidget> row(app.services.settingsSections().make(SettingsSlot::RecognitionBenchmark));
        QVERIFY(row);
        auto *open = row->findChild<QPushButton *>();
        QVERIFY(open);
        QCOMPARE(open->text(), QStringLiteral("Open Voice Recognition Optimization Window"));
        const auto benchmarkWindows = [] {
            int shown = 0;
            for (QWidget *w : QApplication::topLevelWidgets())
                shown += w->windowTitle() == QLatin1String("Voice Recognition Optimization") && w->isVisible();
            return shown;
        };
        open->click();
        QTRY_COMPARE(benchmarkWindows(), 1);
        open->click();
        QCOMPARE(benchmarkWindows(), 1);
    }

    // An employee on the on-device chat model is answered by this computer,
    // never by the service: with the model missing the answer says so; with
    // the stand-in hub's model in place (its runtime packages stood in for)
    // the model's daemon gives the words.
    void onDeviceEmployeeChatThroughTheDesktopWindow()
    {
        RunningTray app;
        const auto switcherOff = signedInWithTheWorkspaceSwitcher(app);
        QVERIFY(app.start());
        wiring::DictationShell &d = app.pipeline();
        EmployeeChatStore &store = *d.chat->store;
        QList<AIEmployee> employees = store.employees();
        QVERIFY(!employees.isEmpty());
        employees[0].defaultModel = QStringLiteral("local-gemma-4-e2b");
        store.setEmployees(employees);
        const QString id = employees[0].id;
        store.setMessages({}, id);
        d.accountWindows->showDesktopWindow();
        DesktopWindow &window = d.accountWindows->desktopWindow();
        QTRY_COMPARE(window.layer(), DesktopWindow::Layer::Main);
        window.select(AppTab::AIEmployee);
        QWidget *row = window.sidebar()->findChild<QWidget *>("employee-" + id);
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton);
        EmployeeChatPage *page = nullptr;
        QTRY_VERIFY((page = qobject_cast<EmployeeChatPage *>(window.currentPage())));
        QTRY_COMPARE(page->employeeId().value_or(QString()), id);
        const auto answerShown = [&]() -> QString {
            const auto *bubble = static_cast<ChatBubble *>(page->bubbles().constLast());
            if (auto *markdown = qobject_cast<MarkdownContentView *>(bubble->content()))
                return markdown->drawnTexts().join(' ');
            return QString();
        };

        QTest::keyClicks(page->composer(), QStringLiteral("What can you do?"));
        QTest::keyClick(page->composer(), Qt::Key_Return);
        QTRY_COMPARE(page->bubbles().size(), 2);
        QTRY_COMPARE(store.messages(id).constLast().content,
                     QStringLiteral("Couldn't run the on-device model: The on-device model isn't downloaded yet. "
                                    "Open Settings → On-device model to download it."));
        QTRY_VERIFY(answerShown().contains(QStringLiteral("isn't downloaded yet")));
        QCOMPARE(store.employees().at(0).status, EmployeeStatus::Error);

        // The hub's tiny model in the model folder and Debian's interpreter,
        // which runs it on torch.
        if (QProcess::execute("/usr/bin/python3", {"-c", "import torch, sentencepiece"}) != 0)
            QSKIP("python3-torch and python3-sentencepiece are not installed");
        LocalLLMService &llm = app.services.localChatModel();
        const auto cleanUp = qScopeGuard([&llm] { QDir(llm.root()).removeRecursively(); });
        const QList<devservice::ModelHubStandIn::Entry> files = devservice::ModelHubStandIn::tinyModel("chat");
        QVERIFY(!files.isEmpty());
        for (const auto &entry : files) {
            const QString path = QDir(llm.modelFolder()).filePath(entry.path);
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(entry.bytes);
        }
        QFile marker(QDir(llm.modelFolder()).filePath(".download_complete"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        QVERIFY(QDir().mkpath(QFileInfo(llm.pythonPath()).absolutePath()));
        QVERIFY(QFile::link(QStringLiteral("/usr/bin/python3"), llm.pythonPath()));
        QVERIFY(llm.isAvailable());

        // The answer is the tiny model's words: whatever they are, they come
        // from the model, not from an error.
        QTest::keyClicks(page->composer(), QStringLiteral("Who are you?"));
        QTest::keyClick(page->composer(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(store.employees().at(0).status, EmployeeStatus::Idle, 180000);
        QTRY_COMPARE(page->bubbles().size(), 4);
        const QString answer = store.messages(id).constLast().content;
        QVERIFY2(!answer.trimmed().isEmpty() && !answer.startsWith(QStringLiteral("Couldn't")), qPrintable(answer));
        QTRY_VERIFY(answerShown().contains(answer.trimmed().left(3)));
        QVERIFY(app.service.state().requestsTo(QStringLiteral("POST"), QStringLiteral("/vantorix/chat")).isEmpty());
    }
};

VANTORIX_TEST(TrayApplicationTest)
#include "tst_TrayApplication.moc"

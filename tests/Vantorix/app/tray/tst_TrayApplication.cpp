// The tray application as main() builds it (headless services, offscreen
// windows): what its launch leaves "not available", the desktop window and
// Chat Hub without title bars, moved by their background, the onboarding, and a
// sign-in link that a second vantorix process hands over to the running one.

#include "TrayRig.h"

// Signed in, time tracking on, Notes in front of a simulated desktop; then
// whatever else the test sets before the launch.
SimulatedDesktop &trackingTimeInFrontOfNotes(RunningTray &app, std::function<void()> alsoBeforeLaunch)
{
    app.signedIn = true;
    SimulatedDesktop &desktop = testsupport::installSimulatedDesktop(app.services);
    app.desktop = &desktop;
    app.beforeLaunch = [&desktop, &app, alsoBeforeLaunch = std::move(alsoBeforeLaunch)] {
        app.services.defaults().setBool("timeAnalyticsEnabled", true);
        desktop.reset();
        desktop.applications().launch({4321, QStringLiteral("Notes"), QStringLiteral("notes"), {}, 7});
        desktop.applications().setFrontmost(4321);
        alsoBeforeLaunch();
    };
    return desktop;
}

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
        SimulatedDesktop &desktop = trackingTimeInFrontOfNotes(app, [&app] {
            // The account records its time: the launch's read of the
            // service's switches keeps the tracker on.
            devservice::DevServiceState &state = app.service.state();
            state.data(state.userForEmail(QStringLiteral("ona@example.com")).id)
                .timeSettings.insert(QStringLiteral("enabled"), true);
            HoldwellConfig::reset();
        });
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
                                               "[AppDelegate] Launch: view model callbacks",
                                               "[AppDelegate] Launch: hotkeys",
                                               "[AppDelegate] Launch: floating bar",
                                               "[AppDelegate] Launch: desktop window",
                                               "[AppDelegate] ✅ Vantorix successfully initialized!",
                                               "[AppDelegate] Launch: audio engine",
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

    // The launch never waits for the keyring. While the start-up's read of the
    // token is under way the program gets ready; the time tracker, which asks
    // whether the user is signed in as it starts, starts once the read is over.
    void timeTrackerStartsOnceTheKeyringIsRead()
    {
        RunningTray app;
        SimulatedDesktop &desktop = trackingTimeInFrontOfNotes(app, [&app] { app.services.tokenReadAhead().begin(); });
        QVERIFY(app.start());
        const QString recording = QStringLiteral("[AppTimeTracker] Recording app time");
        QVERIFY(verboseLines().contains(QStringLiteral("[AppDelegate] Launch: time tracking")));
        QVERIFY(!verboseLines().contains(recording));
        app.services.tokenReadAhead().finish();
        QTRY_VERIFY(verboseLines().contains(recording));
        desktop.reset();
    }

    // The desktop window and the Chat Hub have no title bar, yet are ordinary
    // windows that take the keyboard; only the desktop window has a minimum
    // size; their background is translucent where transparent pixels blend
    // (never on X11); a press on the background moves the window (here, without a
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
        QCOMPARE(window->testAttribute(Qt::WA_TranslucentBackground), d.surfaces->surfaces->blendsTransparentPixels());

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

    // The browser sign-in's return link, given to a second `vantorix`
    // process, signs the running application in; the same link again (no
    // sign-in pending any more) only asks.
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
};

VANTORIX_TEST(TrayApplicationTest)
#include "tst_TrayApplication.moc"

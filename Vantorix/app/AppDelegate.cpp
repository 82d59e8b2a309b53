#include "app/AppDelegate.h"

#include "shell/ShellSettings.h"
#include "shell/UpdaterDelegate.h"

#include "account/AccountSettings.h"
#include "account/PlanStore.h"
#include "insertion/AppSettings.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"
#include "pipeline/ContentViewModel.h"
#include "pipeline/TakeControl.h"
#include "pipeline/TranscriptRouter.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace {
AppDelegate *s_shared = nullptr;

QString log(const QString &text)
{
    return QStringLiteral("[AppDelegate] ") + text;
}
}

AppDelegate::AppDelegate(Roles roles, Hooks hooks, Environment environment, QObject *parent)
    : QObject(parent), m_roles(roles), m_hooks(std::move(hooks)), m_env(std::move(environment))
{
    if (!m_roles.statusItem)
        m_roles.statusItem = (m_noStatusItem = std::make_unique<shellroles::NoStatusItem>()).get();
    if (!m_roles.popover)
        m_roles.popover = (m_noPopover = std::make_unique<shellroles::NoPopover>()).get();
    if (!m_roles.outsideClicks)
        m_roles.outsideClicks = (m_noMonitor = std::make_unique<shellroles::NoOutsideClickMonitor>()).get();
    if (!m_roles.floatingBar)
        m_roles.floatingBar = (m_noBar = std::make_unique<shellroles::NoFloatingBar>()).get();
    if (!m_roles.cards)
        m_roles.cards = (m_noCards = std::make_unique<shellroles::NoNotificationCards>()).get();
    if (!m_roles.windowManager)
        m_roles.windowManager = (m_noWindows = std::make_unique<shellroles::NoWindowManager>()).get();
    if (!m_roles.hotkeys)
        m_roles.hotkeys = (m_noHotkeys = std::make_unique<shellroles::NoHotkeys>()).get();
    if (!m_env.defaults)
        m_env.defaults = &UserDefaults::standard();
    if (!m_env.notifications)
        m_env.notifications = &NotificationCenter::defaultCenter();
    if (!m_env.scheduler)
        m_env.scheduler = &Scheduler::shared();
    m_isRunningTests = isRunningTests(m_env.environmentKeys);
}

AppDelegate::~AppDelegate()
{
    for (const auto &c : std::as_const(m_observers))
        QObject::disconnect(c);
    if (s_shared == this)
        s_shared = nullptr;
}

AppDelegate *AppDelegate::shared()
{
    return s_shared;
}

bool AppDelegate::isRunningTests(const QStringList &environmentKeys)
{
    for (const QString &key : environmentKeys)
        if (key.startsWith(QLatin1String("XCTest")))
            return true;
    return false;
}

ContentViewModel *AppDelegate::viewModel() const
{
    return m_dictation ? m_dictation->viewModel.get() : nullptr;
}

void AppDelegate::step(const QString &name, bool available, const std::function<void()> &run)
{
    if (!available) {
        shellroles::logNotAvailable(name);
        return;
    }
    verboseLog(log(QStringLiteral("Launch: ") + name));
    run();
}

void AppDelegate::later(qint64 ms, std::function<void()> fn)
{
    QPointer<AppDelegate> self(this);
    m_env.scheduler->schedule(ms, this, [self, fn = std::move(fn)] {
        if (self)
            fn();
    });
}

// ---- launch -----------------------------------------------------------------------

void AppDelegate::applicationDidFinishLaunching()
{
    if (m_isRunningTests)
        return;
    if (m_hooks.refreshActiveAutoEnterTarget)
        m_hooks.refreshActiveAutoEnterTarget();
    else
        shellroles::logNotAvailable(QStringLiteral("active Auto Enter target"));
    verboseLog(log(QStringLiteral("Application launching...")));
    if (m_isInitialized) {
        verboseLog(log(QStringLiteral("Already initialized, preventing duplicate launch")));
        return;
    }
    s_shared = this;
    installUpdaterQuestions();

    step(QStringLiteral("purge old takes"), bool(m_hooks.purgeOldTakes), [this] { m_hooks.purgeOldTakes(); });
    step(QStringLiteral("notification service"), bool(m_hooks.configureNotificationService),
         [this] { m_hooks.configureNotificationService(); });
    step(QStringLiteral("clipboard package"), bool(m_hooks.configureClipboardPackage),
         [this] { m_hooks.configureClipboardPackage(); });
    // Task A runs once the launch sequence has returned to the event loop.
    later(0, [this] {
        step(QStringLiteral("recent media shelf"), bool(m_hooks.startRecentMediaShelf),
             [this] { m_hooks.startRecentMediaShelf(); });
        step(QStringLiteral("projects hub"), bool(m_hooks.bindProjectsHub), [this] { m_hooks.bindProjectsHub(); });
    });
    // The activation policy has no counterpart on Linux: the tray application has no dock entry.
    step(QStringLiteral("URL handler"), bool(m_hooks.registerURLHandler), [this] { m_hooks.registerURLHandler(); });

    verboseLog(log(QStringLiteral("Creating status item...")));
    m_statusItemCreated = m_roles.statusItem->create();
    if (!m_statusItemCreated)
        verboseLog(log(QStringLiteral("❌ Failed to create status item or button")));
    else
        verboseLog(log(QStringLiteral("✅ Status item configured successfully")));

    step(QStringLiteral("view model"), bool(m_hooks.makeDictation), [this] { m_dictation = m_hooks.makeDictation(); });
    ContentViewModel *vm = viewModel();
    auto withViewModel = [vm](const std::function<void(ContentViewModel &)> &hook) {
        return [vm, &hook] {
            if (vm)
                hook(*vm);
        };
    };
    step(QStringLiteral("notch island"), bool(m_hooks.attachNotchIsland), withViewModel(m_hooks.attachNotchIsland));
    step(QStringLiteral("screen glow"), bool(m_hooks.attachScreenGlow), withViewModel(m_hooks.attachScreenGlow));
    step(QStringLiteral("paste controller"), bool(m_hooks.configurePasteController),
         withViewModel(m_hooks.configurePasteController));
    step(QStringLiteral("agent and command mode"), bool(m_hooks.attachAgentAndCommandMode),
         withViewModel(m_hooks.attachAgentAndCommandMode));
    step(QStringLiteral("screen reader"), bool(m_hooks.startScreenReader), [this] { m_hooks.startScreenReader(); });
    step(QStringLiteral("time tracking"), bool(m_hooks.startTimeTracking), [this] { m_hooks.startTimeTracking(); });
    step(QStringLiteral("audio engine"), bool(m_hooks.prewarmAudioEngine), withViewModel(m_hooks.prewarmAudioEngine));

    // Task B: the session check, then what depends on it.
    later(0, [this] { runTaskB(); });

    if (m_dictation) {
        verboseLog(log(QStringLiteral("Launch: view model callbacks")));
        m_dictation->connectHooks();
    }
    step(QStringLiteral("screen context"), bool(m_hooks.createScreenContextManagers),
         [this] { m_hooks.createScreenContextManagers(); });

    QPointer<AppDelegate> self(this);
    if (m_roles.cards->followsToasts()) {
        verboseLog(log(QStringLiteral("Launch: toast cards follow the toasts by themselves")));
    } else {
        m_observers << m_env.notifications->observe(QStringLiteral("ToastStateChanged"), this,
                                                    [self](const Notification &) {
                                                        if (self)
                                                            self->updateToastCard();
                                                    });
    }
    m_observers << m_env.notifications->observe(QStringLiteral("ShowUpgradeWindow"), this,
                                                [self](const Notification &n) {
                                                    if (self)
                                                        self->handleUpgradeNotice(n.userInfo);
                                                });
    verboseLog(log(QStringLiteral("Launch: toast and limit notices")));

    verboseLog(log(QStringLiteral("Launch: hotkeys")));
    shellroles::Hotkeys::Callbacks keys;
    keys.onStartRecording = [self] {
        if (self && self->m_dictation)
            self->m_dictation->takeControl->handleHotkeyPress();
    };
    keys.onStopRecording = [self](std::optional<double> releasedAt) {
        if (self && self->m_dictation)
            self->m_dictation->takeControl->stopRecordingAndTranscribe(releasedAt);
    };
    keys.onCancelRecording = [self] {
        if (self && self->m_dictation)
            self->m_dictation->takeControl->cancelRecording();
    };
    keys.onRecordingModeChange = [](bool chat) {
        verboseLog(log(QStringLiteral("Recording mode changed to: %1")
                           .arg(chat ? QStringLiteral("chatCompletion") : QStringLiteral("transcription"))));
    };
    m_roles.hotkeys->start(std::move(keys));
    m_hotkeysStarted = true;

    // Task C
    later(0, [this] {
        step(QStringLiteral("clipboard feature"), bool(m_hooks.startClipboardFeature),
             [this] { m_hooks.startClipboardFeature(); });
    });

    verboseLog(log(QStringLiteral("Launch: floating bar")));
    showFloatingBar();

    const std::optional<QString> token = m_hooks.loadAccessToken ? m_hooks.loadAccessToken() : std::nullopt;
    const bool onboarded = settings::read(*m_env.defaults, foundationsettings::kHasCompletedOnboarding);
    if (!token || token->trimmed().isEmpty() || !onboarded) {
        verboseLog(log(QStringLiteral("Launch: desktop window")));
        m_roles.windowManager->showMainWindow();
    }
    step(QStringLiteral("updater"), bool(m_hooks.startUpdater), [this] { m_hooks.startUpdater(); });

    m_isInitialized = true;
    verboseLog(log(QStringLiteral("✅ Vantorix successfully initialized!")));
    Q_EMIT initialized();
}

void AppDelegate::runTaskB()
{
    QPointer<AppDelegate> self(this);
    auto rest = [self] {
        if (!self)
            return;
        self->later(0, [self] {
            if (self && self->viewModel())
                self->step(QStringLiteral("contacts permission"), bool(self->m_hooks.checkContactsPermission),
                           [self] { self->m_hooks.checkContactsPermission(*self->viewModel()); });
        });
        self->step(QStringLiteral("voice commands"), bool(self->m_hooks.loadVoiceCommands),
                   [self] { self->m_hooks.loadVoiceCommands(); });
        self->step(QStringLiteral("runtime configuration"), bool(self->m_hooks.refreshRuntimeConfig),
                   [self] { self->m_hooks.refreshRuntimeConfig(); });
        self->step(QStringLiteral("projects availability"), bool(self->m_hooks.updateProjectsAvailability),
                   [self] { self->m_hooks.updateProjectsAvailability(); });
        self->step(QStringLiteral("meetings"), bool(self->m_hooks.startMeetings),
                   [self] { self->m_hooks.startMeetings(); });
    };
    if (m_hooks.verifyExistingSession) {
        verboseLog(log(QStringLiteral("Launch: session check")));
        m_hooks.verifyExistingSession(rest);
    } else {
        shellroles::logNotAvailable(QStringLiteral("session check"));
        rest();
    }
}

void AppDelegate::installUpdaterQuestions()
{
    if (!m_env.updater)
        return;
    QPointer<AppDelegate> self(this);
    m_env.updater->isRecording = [self] { return self && self->updaterIsRecording(); };
    m_env.updater->isBusy = [self] { return self && self->updaterIsBusy(); };
}

bool AppDelegate::updaterIsRecording() const
{
    if (ContentViewModel *vm = viewModel()) {
        if (vm->isRecording() || vm->take().isStartingRecording || vm->isTranscribing()
            || !vm->take().queuedPasteResults.isEmpty())
            return true;
    }
    return ask(m_hooks.callRecording) || ask(m_hooks.meetingUploadSending);
}

bool AppDelegate::updaterIsBusy() const
{
    return updaterIsRecording() || ask(m_hooks.agentActive) || ask(m_hooks.agentLoopRunning)
        || ask(m_hooks.commandModeActive) || ask(m_hooks.clipboardAIStreaming) || ask(m_hooks.speechSpeaking)
        || ask(m_hooks.localTTSSpeaking) || ask(m_hooks.screenReaderReading) || ask(m_hooks.applicationActive);
}

// ---- termination ------------------------------------------------------------------

bool AppDelegate::applicationShouldTerminate()
{
    prepareForTermination();
    return true;
}

bool AppDelegate::applicationShouldHandleReopen()
{
    m_roles.windowManager->showMainWindow();
    return true;
}

void AppDelegate::cleanupEventMonitors()
{
    if (m_hotkeysStarted) {
        m_roles.hotkeys->stopMonitoring();
        m_roles.hotkeys->unregisterHotKeys();
        m_roles.hotkeys->resetTakeState();
    }
    verboseLog(log(QStringLiteral("Cleaned up event monitors and reset Fn key state")));
}

void AppDelegate::prepareForTermination()
{
    if (m_isTerminating)
        return;
    m_isTerminating = true;
    cleanupEventMonitors();
    m_roles.outsideClicks->stop();
    m_monitorRunning = false;
    m_roles.popover->close(false);
    if (m_roles.floatingBar->exists())
        m_roles.floatingBar->close();
    if (m_roles.statusItem->exists())
        m_roles.statusItem->remove();
    m_roles.popover->hideEverything();
}

void AppDelegate::applicationWillTerminate()
{
    if (m_isRunningTests || m_cleanedUp)
        return;
    m_cleanedUp = true;
    verboseLog(log(QStringLiteral("Application terminating - cleaning up...")));
    prepareForTermination();
    auto quitStep = [](const QString &name, const std::function<void()> &hook) {
        if (!hook) {
            shellroles::logNotAvailable(name);
            return;
        }
        verboseLog(log(QStringLiteral("Quit: ") + name));
        hook();
    };
    if (!m_hooks.timeTrackerRecording)
        shellroles::logNotAvailable(QStringLiteral("time tracking"));
    else if (m_hooks.timeTrackerRecording())
        quitStep(QStringLiteral("time tracking"), m_hooks.closeTimeTrackerSession);
    quitStep(QStringLiteral("browser bridge"), m_hooks.stopBrowserBridge);
    if (ContentViewModel *vm = viewModel()) {
        std::function<void()> keep;
        if (m_hooks.keepAwaitedTake)
            keep = [this, vm] { m_hooks.keepAwaitedTake(*vm); };
        quitStep(QStringLiteral("unsent recordings"), keep);
        vm->cancelRecording();
    }
    quitStep(QStringLiteral("call recording"), m_hooks.stopCallRecording);
    quitStep(QStringLiteral("transcription socket"), m_hooks.disconnectSocket);
    if (m_toastNotificationID) {
        m_roles.cards->dismiss(*m_toastNotificationID);
        m_toastNotificationID.reset();
    }
    for (const auto &c : std::as_const(m_observers))
        QObject::disconnect(c);
    m_observers.clear();
    quitStep(QStringLiteral("clipboard AI chat"), m_hooks.cancelClipboardAIChat);
    quitStep(QStringLiteral("clipboard hotkeys"), m_hooks.stopClipboardHotkeys);
    quitStep(QStringLiteral("clipboard monitor"), m_hooks.stopClipboardMonitor);
    // The history is cleared only when the user asked for it; only then is a
    // missing clipboard store worth a line.
    if (ask(m_hooks.clearHistoryOnQuit))
        quitStep(QStringLiteral("clipboard history"), m_hooks.clearClipboardHistory);
    m_dictation.reset();
    verboseLog(log(QStringLiteral("✅ Cleanup completed")));
}

void AppDelegate::restartApp()
{
    verboseLog(log(QStringLiteral("Restarting application...")));
    cleanupEventMonitors();
    if (m_roles.statusItem->exists())
        m_roles.statusItem->remove();
    m_roles.floatingBar->close();
    const QString program = m_env.executable;
    const QStringList arguments{QStringLiteral("--wait-for-pid"), QString::number(m_env.pid)};
    later(500, [this, program, arguments] {
        // The new instance waits for this one to end before it takes over the
        // single-instance socket, so it never hands over to a dying process.
        if (m_env.startDetached && m_env.startDetached(program, arguments)) {
            if (m_env.terminate)
                m_env.terminate();
        } else {
            verboseLog(log(QStringLiteral("Failed to restart: ")) + QStringLiteral("cannot start ") + program);
        }
    });
}

// ---- status item and popover ------------------------------------------------------

bool AppDelegate::hasStatusItem() const
{
    return m_roles.statusItem->exists();
}

void AppDelegate::togglePopover(Click click)
{
    if (click == Click::Right) {
        if (m_roles.popover->isShown())
            closePopover();
        showStatusMenu();
        return;
    }
    if (m_roles.popover->isShown())
        closePopover();
    else
        showPopover();
}

void AppDelegate::showPopover()
{
    if (m_hooks.refreshActiveAutoEnterTarget)
        m_hooks.refreshActiveAutoEnterTarget();
    // The monitor of clicks elsewhere runs before the popover is on screen:
    // a click made as soon as it appears closes it too.
    QPointer<AppDelegate> self(this);
    m_roles.outsideClicks->stop();
    m_roles.outsideClicks->start([self] {
        if (self)
            self->closePopoverOnOutsideClick();
    });
    m_monitorRunning = true;
    m_roles.popover->show();
}

void AppDelegate::closePopoverOnOutsideClick()
{
    if (m_roles.popover->isShown())
        closePopover();
}

void AppDelegate::closePopover()
{
    m_roles.popover->close(true);
    m_roles.outsideClicks->stop();
    m_monitorRunning = false;
}

void AppDelegate::popoverDidClose()
{
    m_roles.outsideClicks->stop();
    m_monitorRunning = false;
}

void AppDelegate::showStatusMenu()
{
    m_roles.statusItem->popUpMenu();
}

void AppDelegate::setStatusItemBadge(bool on)
{
    if (!m_roles.statusItem->exists())
        return;
    m_badgeOn = on;
    m_roles.statusItem->setBadge(on);
}

// ---- toasts and notices -------------------------------------------------------------

QString AppDelegate::toastCardText(const QString &message)
{
    QString text = message;
    text.remove(QString::fromUtf8("✅ "));
    text.remove(QString::fromUtf8("❌ "));
    text.remove(QString::fromUtf8("⚠️ "));
    return text;
}

void AppDelegate::updateToastCard()
{
    QPointer<AppDelegate> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self || !self->viewModel())
                return;
            if (self->m_toastNotificationID) {
                self->m_roles.cards->dismiss(*self->m_toastNotificationID);
                self->m_toastNotificationID.reset();
            }
            ContentViewModel *vm = self->viewModel();
            if (!vm->showToast())
                return;
            self->m_toastNotificationID = self->m_roles.cards->post(toastCardText(vm->toastMessage()));
        },
        Qt::QueuedConnection);
}

void AppDelegate::handleUpgradeNotice(const QVariantMap &userInfo)
{
    QPointer<AppDelegate> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, userInfo] {
            if (!self)
                return;
            const QVariant message = userInfo.value(QStringLiteral("message"));
            if (message.typeId() != QMetaType::QString)
                return;
            const QVariant upgrade = userInfo.value(QStringLiteral("upgradeUrl"));
            const QString address = upgrade.typeId() == QMetaType::QString ? upgrade.toString()
                                                                           : QStringLiteral("/vantorix/pricing");
            if (address.contains(QLatin1String("connect"))) {
                self->showSignInPrompt(message.toString());
                return;
            }
            verboseLog(log(QStringLiteral("Limit reached (%1), shown in the floating bar").arg(message.toString())));
            self->m_roles.floatingBar->flashLimitReached();
            if (self->m_hooks.refreshPlanStore)
                self->m_hooks.refreshPlanStore();
            else
                shellroles::logNotAvailable(QStringLiteral("plan store"));
        },
        Qt::QueuedConnection);
}

namespace {
QString signInHeadline(const std::optional<QString> &context)
{
    if (!context || context->isEmpty())
        return QStringLiteral("Sign in to dictate in any app.");
    if (context->contains(QLatin1String("chat"), Qt::CaseInsensitive))
        return QStringLiteral("Sign in to use chat.");
    return QStringLiteral("Sign in to keep dictating.");
}
}

void AppDelegate::showSignInPrompt(const std::optional<QString> &context)
{
    if (m_roles.windowManager->isMainWindowVisible()) {
        m_roles.windowManager->showMainWindow();
        return;
    }
    QPointer<AppDelegate> self(this);
    m_roles.windowManager->showCompactSignIn(signInHeadline(context),
                                             [self](const VantorixConnectSession &session, const QString &email) {
                                                 if (self && self->m_hooks.handleSignedIn)
                                                     self->m_hooks.handleSignedIn(session, email);
                                             });
}

// ---- shell actions ------------------------------------------------------------------

StatusMenuActions AppDelegate::statusMenuActions()
{
    QPointer<AppDelegate> self(this);
    StatusMenuActions a;
    a.openApp = [self] {
        if (self)
            self->m_roles.windowManager->showMainWindow();
    };
    a.openChatHub = [self] {
        if (self)
            self->m_roles.windowManager->showChatHub();
    };
    a.openPanel = [self] {
        if (self)
            self->showPopoverFromMenu();
    };
    a.restart = [self] {
        if (self)
            self->restartApp();
    };
    a.quit = [self] {
        if (self && self->m_env.terminate)
            self->m_env.terminate();
    };
    a.checkForUpdates = [self] {
        if (self)
            self->checkForUpdates();
    };
    a.toggleCommandMode = [self] {
        if (!self)
            return;
        if (self->ask(self->m_hooks.commandModeActive)) {
            if (self->m_hooks.stopCommandMode)
                self->m_hooks.stopCommandMode(QStringLiteral("Command mode off"));
        } else if (self->m_hooks.startCommandMode) {
            self->m_hooks.startCommandMode();
        } else {
            shellroles::logNotAvailable(QStringLiteral("command mode"));
        }
    };
    a.toggleAgent = [self] {
        if (self)
            self->toggleAgentFromMenu();
    };
    a.showActionsPanel = [self] {
        if (!self)
            return;
        if (self->m_hooks.showActionsPanel)
            self->m_hooks.showActionsPanel();
        else
            shellroles::logNotAvailable(QStringLiteral("actions panel"));
    };
    return a;
}

void AppDelegate::showPopoverFromMenu()
{
    later(50, [this] { showPopover(); });
}

void AppDelegate::toggleAgentFromMenu()
{
    AppSettings &settings = AppSettings::shared();
    const bool on = !settings.agentCommandEnabled();
    settings.setAgentCommandEnabled(on);
    settings.save();
    if (!on && ask(m_hooks.agentActive) && m_hooks.deactivateAgent) {
        QPointer<AppDelegate> self(this);
        later(0, [self] {
            if (self)
                self->m_hooks.deactivateAgent();
        });
    }
    if (ContentViewModel *vm = viewModel())
        vm->showToastMessage(on ? QStringLiteral("Voice agent on")
                                : QString::fromUtf8("Voice agent off — “agent …” and questions are typed as text"),
                             ToastType::Info, 2.5);
}

void AppDelegate::checkForUpdates()
{
    verboseLog(log(QStringLiteral("Checking for updates")));
    if (!m_hooks.checkForUpdates) {
        shellroles::logNotAvailable(QStringLiteral("updater"));
        return;
    }
    QPointer<AppDelegate> self(this);
    m_hooks.checkForUpdates([self](const QString &sentence) {
        if (self && self->viewModel() && !sentence.isEmpty())
            self->viewModel()->showToastMessage(sentence, ToastType::Info, 5);
    });
}

void AppDelegate::showFloatingBar()
{
    if (m_isTerminating)
        return;
    m_floatingBarCreated = true;
    m_roles.floatingBar->showBar();
}

void AppDelegate::openPermissionsSettings()
{
    if (settings::read(*m_env.defaults, foundationsettings::kHasCompletedOnboarding)) {
        shellsettings::write(*m_env.defaults, shellsettings::settingsPane, QStringLiteral("permissions"));
        m_roles.windowManager->showMainWindow();
        m_env.notifications->post(QStringLiteral("OpenSettingsTab"));
        return;
    }
    m_roles.windowManager->showMainWindow();
}

void AppDelegate::openDesktopWindow()
{
    closePopover();
    m_roles.windowManager->showMainWindow();
}

void AppDelegate::openUpgradePage()
{
    // The request outlives the creation of the desktop window, which clears it.
    PlanStore::setUpgradePageRequested(true);
    m_roles.windowManager->showMainWindow();
    m_env.notifications->post(accountsettings::kOpenUpgradePageNotification);
}

void AppDelegate::showMicrophonePermissionPrompt()
{
    m_roles.windowManager->showMicrophonePermissionPrompt();
}

void AppDelegate::showSettings()
{
    m_roles.windowManager->showMainWindow();
    m_env.notifications->post(QStringLiteral("OpenSettingsTab"));
}

std::optional<AppDelegate::DictionaryRequest> &AppDelegate::pendingDictionaryRequest()
{
    static std::optional<DictionaryRequest> request;
    return request;
}

void AppDelegate::openDictionaryPage(DictionaryAction action)
{
    using Open = std::function<void(QPointer<AppDelegate>, DictionaryAction, std::optional<QString>)>;
    Open open = [](QPointer<AppDelegate> self, DictionaryAction action, std::optional<QString> prefill) {
        if (!self)
            return;
        pendingDictionaryRequest() = DictionaryRequest{action, prefill};
        self->m_roles.windowManager->showMainWindow();
        self->m_env.notifications->post(QStringLiteral("VantorixOpenDictionaryPage"));
    };
    if (action == DictionaryAction::Open || !m_hooks.selectedTextForDictionary) {
        open(this, action, std::nullopt);
        return;
    }
    // Reading another application's selection never blocks the main thread:
    // the page opens once the answer is there.
    auto run = [](QPointer<AppDelegate> self, DictionaryAction action,
                  std::function<QCoro::Task<std::optional<QString>>()> read, Open open) -> QCoro::Task<void> {
        const std::optional<QString> selection = co_await read();
        std::optional<QString> prefill;
        if (selection) {
            const QString text = action == DictionaryAction::AddShortcut ? selection->trimmed()
                                                                         : selection->simplified();
            if (!text.isEmpty()) {
                verboseLog(log(QStringLiteral("Dictionary add prefilled from selection (%1 chars)").arg(text.size())));
                prefill = text;
            }
        }
        open(self, action, prefill);
    };
    startDetached(run(this, action, m_hooks.selectedTextForDictionary, open), log(QStringLiteral("Dictionary page")));
}

namespace {
bool clipboardOnMain(const QString &operation)
{
    AppDelegate *d = AppDelegate::shared();
    return !d || d->clipboardOperation(operation);
}
}

bool AppDelegate::clipboardOperation(const QString &operation)
{
    if (!m_hooks.clipboardOperation) {
        shellroles::logNotAvailable(QStringLiteral("clipboard feature"));
        return true;
    }
    return m_hooks.clipboardOperation(operation);
}

bool AppDelegate::showClipboardHistoryOnMain()
{
    return clipboardOnMain(QStringLiteral("showPanel"));
}
bool AppDelegate::showClipboardAIPanelOnMain()
{
    return clipboardOnMain(QStringLiteral("showAIPanel"));
}
bool AppDelegate::closeClipboardPanelsOnMain()
{
    return clipboardOnMain(QStringLiteral("closePanels"));
}
bool AppDelegate::hideClipboardHistoryOnMain()
{
    return clipboardOnMain(QStringLiteral("hidePanel"));
}
bool AppDelegate::pasteClipboardSelectionOnMain()
{
    return clipboardOnMain(QStringLiteral("paste"));
}

#include "moc_AppDelegate.cpp"

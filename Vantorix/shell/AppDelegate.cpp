#include "shell/AppDelegate.h"

#include "shell/FeatureRoles.h"
#include "shell/ShellSettings.h"
#include "shell/UpdaterDelegate.h"

#include "settings/pages/SettingsRequest.h"
#include "pages/DictionaryVoiceTrigger.h"
#include "insertion/AppSettings.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"
#include "pipeline/ContentViewModel.h"
#include "pipeline/TakeControl.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace {
QString log(const QString &text)
{
    return QStringLiteral("[AppDelegate] ") + text;
}
}

AppDelegate::AppDelegate(Roles roles, FeatureList features, Environment environment, QObject *parent)
    : QObject(parent), m_roles(roles), m_features(std::move(features)), m_env(std::move(environment))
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
    if (!m_roles.dictation)
        m_roles.dictation = (m_noDictation = std::make_unique<shellroles::NoDictation>()).get();
    if (!m_roles.navigation)
        m_roles.navigation = (m_noNavigation = std::make_unique<shellroles::NoNavigation>()).get();
    Q_ASSERT(m_env.defaults && m_env.notifications && m_env.scheduler);
}

AppDelegate::~AppDelegate()
{
    for (const auto &c : std::as_const(m_observers))
        QObject::disconnect(c);
}

ContentViewModel *AppDelegate::viewModel() const
{
    return m_roles.dictation->viewModel();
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
    m_roles.dictation->refreshActiveAutoEnterTarget();
    verboseLog(log(QStringLiteral("Application launching...")));
    if (m_isInitialized) {
        verboseLog(log(QStringLiteral("Already initialized, preventing duplicate launch")));
        return;
    }
    installUpdaterQuestions();

    m_features.launch(LaunchStep::BeforeStatusItem);
    // The first turn of the event loop: its first steps, the session check
    // (with the steps that wait for it), its last steps.
    later(0, [this] { m_features.launch(LaunchStep::FirstOnTheEventLoop); });
    later(0, [this] { checkSessionThenContinue(); });
    later(0, [this] { m_features.launch(LaunchStep::LastOnTheEventLoop); });
    // The activation policy has no counterpart on Linux: the tray application has no dock entry.

    verboseLog(log(QStringLiteral("Creating status item...")));
    m_statusItemCreated = m_roles.statusItem->create();
    if (!m_statusItemCreated)
        verboseLog(log(QStringLiteral("❌ Failed to create status item or button")));
    else
        verboseLog(log(QStringLiteral("✅ Status item configured successfully")));

    verboseLog(log(QStringLiteral("Launch: view model")));
    m_roles.dictation->make();
    m_features.launch(LaunchStep::WithViewModel);

    if (viewModel()) {
        verboseLog(log(QStringLiteral("Launch: view model callbacks")));
        m_roles.dictation->connectCallbacks();
    }
    m_features.launch(LaunchStep::AfterViewModelCallbacks);

    QPointer<AppDelegate> self(this);
    if (m_roles.cards->followsToasts()) {
        verboseLog(log(QStringLiteral("Launch: toast cards follow the toasts by themselves")));
    } else if (ContentViewModel *vm = viewModel()) {
        m_observers << connect(vm, &ContentViewModel::toastStateChanged, this, [self] {
            if (self)
                self->updateToastCard();
        });
    }
    m_observers << m_env.notifications->observe(kShowUpgradeWindow, this, [self](const UpgradePrompt &prompt) {
        if (self)
            self->handleUpgradeNotice(prompt);
    });
    verboseLog(log(QStringLiteral("Launch: toast and limit notices")));

    verboseLog(log(QStringLiteral("Launch: hotkeys")));
    shellroles::Hotkeys::Callbacks keys;
    keys.onStartRecording = [self] {
        if (TakeControl *take = self ? self->m_roles.dictation->takeControl() : nullptr)
            take->handleHotkeyPress();
    };
    keys.onStopRecording = [self](std::optional<double> releasedAt) {
        if (TakeControl *take = self ? self->m_roles.dictation->takeControl() : nullptr)
            take->stopRecordingAndTranscribe(releasedAt);
    };
    keys.onCancelRecording = [self] {
        if (TakeControl *take = self ? self->m_roles.dictation->takeControl() : nullptr)
            take->cancelRecording();
    };
    keys.onRecordingModeChange = [](bool chat) {
        verboseLog(log(QStringLiteral("Recording mode changed to: %1")
                           .arg(chat ? QStringLiteral("chatCompletion") : QStringLiteral("transcription"))));
    };
    m_roles.hotkeys->start(std::move(keys));
    m_hotkeysStarted = true;

    verboseLog(log(QStringLiteral("Launch: floating bar")));
    showFloatingBar();

    // Without a stored session, or before the onboarding is done, the
    // desktop window shows; the token is the start-up's read of it, so the
    // launch goes on while the keyring still answers.
    auto showDesktopWindowIfNeeded = [self](const std::optional<QString> &token) {
        if (!self)
            return;
        const bool onboarded = settings::read(*self->m_env.defaults, foundationsettings::kHasCompletedOnboarding);
        if (!token || token->trimmed().isEmpty() || !onboarded) {
            verboseLog(log(QStringLiteral("Launch: desktop window")));
            self->m_roles.windowManager->showMainWindow();
        }
    };
    if (shellroles::Account *account = m_features.find<shellroles::Account>())
        account->whenTokenRead(this, showDesktopWindowIfNeeded);
    else
        showDesktopWindowIfNeeded(std::nullopt);
    m_features.launch(LaunchStep::AtTheEnd);

    m_isInitialized = true;
    verboseLog(log(QStringLiteral("✅ Vantorix successfully initialized!")));
    Q_EMIT initialized();
}

void AppDelegate::checkSessionThenContinue()
{
    QPointer<AppDelegate> self(this);
    auto rest = [self] {
        if (!self)
            return;
        self->later(0, [self] {
            if (self && self->viewModel())
                self->m_features.launch(LaunchStep::TurnAfterSessionCheck);
        });
        self->m_features.launch(LaunchStep::AfterSessionCheck);
    };
    if (shellroles::Account *account = m_features.find<shellroles::Account>()) {
        verboseLog(log(QStringLiteral("Launch: session check")));
        account->verifyExistingSession(rest);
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
    return m_features.anyBusy(Feature::Busy::Recording);
}

bool AppDelegate::updaterIsBusy() const
{
    return updaterIsRecording() || m_features.anyBusy(Feature::Busy::Busy);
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
    verboseLog(log(QStringLiteral("Cleaned up event monitors and released the dictation keys")));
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
    if (m_cleanedUp)
        return;
    m_cleanedUp = true;
    verboseLog(log(QStringLiteral("Application terminating - cleaning up...")));
    prepareForTermination();
    m_features.quit(QuitStep::BeforeTheTake);
    if (ContentViewModel *vm = viewModel()) {
        m_features.quit(QuitStep::TheTake);
        vm->cancelRecording();
    }
    m_features.quit(QuitStep::AfterTheTake);
    if (m_toastNotificationID) {
        m_roles.cards->dismiss(*m_toastNotificationID);
        m_toastNotificationID.reset();
    }
    for (const auto &c : std::as_const(m_observers))
        QObject::disconnect(c);
    m_observers.clear();
    m_features.quit(QuitStep::AfterTheNotices);
    m_roles.dictation->release();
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
    const QStringList arguments = QStringList{QStringLiteral("--wait-for-pid"), QString::number(m_env.pid)}
        + m_env.runArguments;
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
    m_roles.dictation->refreshActiveAutoEnterTarget();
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

void AppDelegate::handleUpgradeNotice(const UpgradePrompt &prompt)
{
    QPointer<AppDelegate> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, prompt] {
            if (!self || prompt.message.isEmpty())
                return;
            const QString address = prompt.upgradeUrl.isEmpty() ? QStringLiteral("/vantorix/pricing")
                                                                : prompt.upgradeUrl;
            if (address.contains(QLatin1String("connect"))) {
                self->showSignInPrompt(prompt.message);
                return;
            }
            verboseLog(log(QStringLiteral("Limit reached (%1), shown in the floating bar").arg(prompt.message)));
            self->m_roles.floatingBar->flashLimitReached();
            if (shellroles::Account *account = self->m_features.find<shellroles::Account>())
                account->refreshPlan();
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
                                                 if (!self)
                                                     return;
                                                 if (auto *account = self->m_features.find<shellroles::Account>())
                                                     account->handleSignedIn(session, email);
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
        shellroles::CommandMode *mode = self->m_features.find<shellroles::CommandMode>();
        if (mode && mode->isCommandModeActive()) {
            mode->stopCommandMode(QStringLiteral("Command mode off"));
        } else if (mode) {
            mode->startCommandMode();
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
        if (shellroles::ActionsPanel *panel = self->m_features.find<shellroles::ActionsPanel>())
            panel->showActionsPanel();
        else
            shellroles::logNotAvailable(QStringLiteral("actions panel"));
    };
    a.toggleHoverInspector = [self] {
        if (self)
            self->m_env.notifications->post(shellroles::kToggleHoverInspector);
    };
    return a;
}

void AppDelegate::showPopoverFromMenu()
{
    later(50, [this] { showPopover(); });
}

void AppDelegate::toggleAgentFromMenu()
{
    if (!m_env.settings) {
        shellroles::logNotAvailable(QStringLiteral("agent setting"));
        return;
    }
    AppSettings &settings = *m_env.settings;
    const bool on = !settings.agentCommandEnabled();
    settings.setAgentCommandEnabled(on);
    settings.save();
    shellroles::Agent *agent = m_features.find<shellroles::Agent>();
    if (!on && agent && agent->isAgentActive()) {
        QPointer<AppDelegate> self(this);
        later(0, [self, agent] {
            if (self)
                agent->deactivateAgent();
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
    shellroles::UpdateCheck *updates = m_features.find<shellroles::UpdateCheck>();
    if (!updates) {
        shellroles::logNotAvailable(QStringLiteral("updater"));
        return;
    }
    QPointer<AppDelegate> self(this);
    updates->checkForUpdates([self](const QString &sentence) {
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
        m_roles.navigation->open(AppTab::Settings, SettingsRequest{SettingsPane::Permissions});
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
    m_roles.navigation->open(AppTab::Upgrade);
}

void AppDelegate::showMicrophonePermissionPrompt()
{
    m_roles.windowManager->showMicrophonePermissionPrompt();
}

void AppDelegate::showSettings()
{
    m_roles.navigation->open(AppTab::Settings);
}

void AppDelegate::openDictionaryPage(DictionaryAction action)
{
    using Open = std::function<void(QPointer<AppDelegate>, DictionaryAction, std::optional<QString>)>;
    Open open = [](QPointer<AppDelegate> self, DictionaryAction action, std::optional<QString> prefill) {
        if (!self)
            return;
        self->m_roles.navigation->open(AppTab::Dictionary, DictionaryRequest{action, std::move(prefill)});
    };
    shellroles::FocusedSelection *selection = m_features.find<shellroles::FocusedSelection>();
    if (action == DictionaryAction::Open || !selection) {
        open(this, action, std::nullopt);
        return;
    }
    // Reading another application's selection never blocks the main thread:
    // the page opens once the answer is there.
    auto run = [](QPointer<AppDelegate> self, DictionaryAction action, shellroles::FocusedSelection *read,
                  Open open) -> QCoro::Task<void> {
        const std::optional<QString> selection = co_await read->selectedText();
        const std::optional<QString> prefill = dictionaryvoicetrigger::prefill(selection, action);
        if (prefill)
            verboseLog(log(QStringLiteral("Dictionary add prefilled from selection (%1 chars)").arg(prefill->size())));
        open(self, action, prefill);
    };
    startDetached(run(this, action, selection, open), log(QStringLiteral("Dictionary page")));
}

bool AppDelegate::clipboardOperation(const QString &operation)
{
    shellroles::ClipboardPanels *panels = m_features.find<shellroles::ClipboardPanels>();
    if (!panels) {
        shellroles::logNotAvailable(QStringLiteral("clipboard feature"));
        return true;
    }
    return panels->clipboardOperation(operation);
}

#include "moc_AppDelegate.cpp"

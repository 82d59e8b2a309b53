#include "app/TrayApplication.h"

#include "app/CallsWiring.h"

#include "shell/views/AppDeactivationMonitor.h"
#include "shell/views/MenuBarView.h"
#include "shell/views/PopoverWindow.h"
#include "shell/views/QuickSettingsView.h"
#include "shell/views/StatusMenu.h"
#include "shell/views/TrayStatusItem.h"

#include "app/AccountWindows.h"
#include "app/AppServices.h"
#include "app/RunningDelegate.h"
#include "app/AccountWiring.h"
#include "shell/AppInfo.h"
#include "app/DictationHotkeys.h"
#include "app/ChatWiring.h"
#include "app/ClipboardStoreWiring.h"
#include "Holdwell/store/ClipboardUsageTracker.h"
#include "chat/EmployeeChatStore.h"
#include "app/FeatureContext.h"
#include "app/ClipboardStoreWiring.h"
#include "app/TimeTrackingWiring.h"
#include "app/Features.h"
#include "shell/InstallLayout.h"
#include "shell/OutsideClickEventMonitor.h"
#include "app/PipelineCards.h"
#include "app/PipelineFloatingBar.h"
#include "app/PipelineNavigation.h"
#include "app/PipelineWindowManager.h"
#include "app/LocalModelsWiring.h"
#include "localmodels/ASREngine.h"
#include "localmodels/LocalASRService.h"
#include "localmodels/LocalSpeech.h"
#include "localmodels/LocalTTSService.h"
#include "app/ServiceWiring.h"
#include "shell/ShellSettings.h"
#include "shell/SingleInstance.h"
#include "app/TrayWiring.h"
#include "shell/UpdateEngine.h"
#include "shell/UpdatePackage.h"
#include "shell/UpdaterDelegate.h"
#include "shell/UrlSchemeRegistration.h"

#include "app/InsertionWiring.h"
#include "insertion/AppSettings.h"
#include "foundation/FileLog.h"
#include "hotkeys/VoiceHotkeyStore.h"
#include "hotkeys/views/ShortcutKeyEditor.h"
#include "hotkeys/ViewModelTakeModel.h"
#include "hotkeys/views/VoiceHotkeysSettingsSection.h"
#include "foundation/FoundationSettings.h"
#include "foundation/SessionCredentialStore.h"
#include "pipeline/ContentViewModel.h"
#include "transcription/DictationLanguages.h"
#include "transcription/WebSocketService.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QProcess>
#include <QSslConfiguration>
#include <QThreadPool>
#include <QTimer>

namespace {

// The popover exists once the view model does (the launch's "view model"
// step); until then the role answers as a closed popover.
class LazyPopover : public shellroles::Popover {
public:
    PopoverWindow *window = nullptr;
    bool isShown() const override { return window && window->isShown(); }
    void show() override
    {
        if (window)
            window->show();
        else
            shellroles::logNotAvailable(QStringLiteral("popover"));
    }
    void close(bool animated) override
    {
        if (window)
            window->close(animated);
    }
    void hideEverything() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            w->hide();
    }
};

// The updater waits while a window of the application is in front.
class ApplicationInFront : public Feature {
public:
    QString name() const override { return QStringLiteral("application in front"); }
    Busy busy() const override
    {
        return QGuiApplication::applicationState() == Qt::ApplicationActive ? Busy::Busy : Busy::No;
    }
};

} // namespace

// The desktop entry for "vantorix:" links is checked, written and registered
// off the main thread once the launch is over; the links themselves arrive
// over the single-instance socket connected here.
class TrayUrlHandler : public Feature {
public:
    explicit TrayUrlHandler(TrayApplication &tray) : m_tray(tray) {}
    QString name() const override { return QStringLiteral("URL handler"); }
    void start() override { m_tray.registerUrlHandler(); }

private:
    TrayApplication &m_tray;
};

struct TrayPopoverHolder : QObject {
    LazyPopover popover;
};

TrayApplication::TrayApplication(AppServices &app, Options options, QObject *parent)
    : QObject(parent), m_app(app), m_options(std::move(options)),
      m_running(std::make_unique<wiring::RunningDelegate>()), m_statusItem(std::make_unique<TrayStatusItem>()),
      m_outsideClicks(wiring::makeOutsideClickMonitor(app.clock(), std::make_unique<AppDeactivationMonitor>(),
                                                      m_options.openClickEvents))
{
    auto *holder = new TrayPopoverHolder;
    holder->setParent(this);
    LazyPopover *popoverRole = &holder->popover;

    // Updates
    AppInfo::setCurrent(AppInfo::load(m_options.executableDir));
    UpdateEngine::Config config;
    config.feedURL = UpdaterDelegate::productionFeedURL(AppInfo::current().value(QStringLiteral("SUFeedURL")),
                                                        AppInfo::builtInFeedURL());
    config.currentVersion = AppInfo::current().shortVersion();
    config.publicKey = updatepackage::builtInPublicKey();
    config.layout = InstallLayout::ofExecutable(m_options.executableDir);
    config.startDetached = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };
    config.quit = [this] { terminate(); };
    m_updates = new UpdateEngine(config, app.updater(), &app.network(), this);

    m_dictation = std::make_unique<wiring::TrayDictation>([this, popoverRole] {
        std::unique_ptr<wiring::DictationShell> dictation = wiring::makeTrayDictationShell(m_app, *m_dictation,
                                                                                           *m_running);
        ContentViewModel *vm = dictation->viewModel.get();
        // The account's windows: the desktop window, the sign-in panel, the prompts.
        wiring::AccountWindows::Options windows;
        VoiceHotkeyStore *store = dictation->hotkeys->store.get();
        windows.keycapLabels = [store] { return store->dictation().keycapLabels(); };
        windows.hotkeys = store;
        // The onboarding's try step changes the dictation shortcut in place.
        windows.makeShortcutEditor = [store](std::function<void()> onDone) -> QWidget * {
            auto *editor = new ShortcutKeyEditor(VoiceHotkeyTarget::Dictation, std::nullopt, *store);
            QObject::connect(editor, &ShortcutKeyEditor::done, editor, [onDone] {
                if (onDone)
                    onDone();
            });
            return editor;
        };
        // The settings page's actions of the application, and its voice shortcuts.
        QPointer<TrayApplication> tray(this);
        windows.settingsPage.restartApplication = [tray] {
            if (tray)
                tray->m_delegate->restartApp();
        };
        windows.settingsPage.checkForUpdates = [tray] {
            if (tray)
                tray->m_delegate->checkForUpdates();
        };
        windows.settingsPage.quit = [tray] {
            if (tray && tray->m_running->get())
                tray->terminate();
        };
        windows.settingsPage.versionString = [] { return AppInfo::current().versionString(); };
        ViewModelTakeModel *takeModel = dictation->hotkeys->takeModel.get();
        windows.settingsPage.makeShortcutsSection = [store, takeModel]() -> QWidget * {
            return new VoiceHotkeysSettingsSection(*store, *takeModel);
        };
        // The dictionary's clipboard suggestions, from the history the
        // clipboard's features share (the windows keep it while they live);
        // the tracker is made once the package step configured it.
        if (auto *shared = m_delegate->features().find<wiring::SharedClipboardStore>()) {
            std::shared_ptr<wiring::ClipboardStoreParts> clipboardStore = shared->clipboardStore();
            windows.clipboardSuggestions = [clipboardStore](const QList<DictionaryPhrase> &excluding, int limit) {
                QList<DictionaryEntryTexts> existing;
                for (const DictionaryPhrase &phrase : excluding)
                    existing.append(DictionaryEntryTexts{phrase.word, phrase.shortcut});
                return clipboardStore->usageTracker().suggestions(existing, limit);
            };
            windows.hideClipboardSuggestions = [clipboardStore](const QStringList &texts) {
                clipboardStore->usageTracker().hideSuggestions(texts);
            };
        }
        windows.employees = dictation->chat ? dictation->chat->store.get() : nullptr;
        windows.employeeChat = dictation->chat ? dictation->chat->employeeChat.get() : nullptr;
        windows.employeeAvatars = dictation->chat ? dictation->chat->avatars.get() : nullptr;
        wiring::OnDeviceDictation *onDevice = dictation->onDeviceDictation.get();
        // An engine that can run here can be chosen; choosing it makes what it
        // lacks (its environment, its model) before its first take.
        windows.settingsPage.isEngineUsable = [onDevice](const QString &code) {
            const ASREngine &engine = ASREngine::named(code);
            return onDevice && engine.usesDaemon() && !onDevice->service().unavailableReason(engine);
        };
        windows.settingsPage.engineUnavailableReason = [onDevice](const QString &code) {
            if (!onDevice)
                return QString();
            return onDevice->service().unavailableReason(ASREngine::named(code)).value_or(QString());
        };
        // The voices of spoken answers; Kokoro and Piper cannot run here and say why.
        LocalTTSService *synthesis = &m_app.localVoice().speech().synthesis();
        windows.settingsPage.voices = [] {
            QList<QPair<QString, QString>> voices;
            for (LocalTTSService::Engine engine : LocalTTSService::all())
                voices.append({LocalTTSService::rawValue(engine), LocalTTSService::displayName(engine)});
            return voices;
        };
        windows.settingsPage.voiceUnavailableReason = [synthesis](const QString &code) {
            const std::optional<LocalTTSService::Engine> engine = LocalTTSService::engineNamed(code);
            return engine ? synthesis->unavailableReason(*engine).value_or(QString()) : QString();
        };
        windows.navigation = dictation->navigation.get();
        if (auto *tracking = m_delegate->features().find<wiring::TimeTrackerSource>())
            windows.timeTracker = &tracking->timeTracker();
        windows.features = &m_delegate->features();
        windows.contacts = dictation->contacts.get();
        windows.pasteController = &dictation->insertion->controller();
        dictation->accountWindows = std::make_unique<wiring::AccountWindows>(*dictation->account, windows);
        // The popover and its content, and the status menu.
        QPointer<TrayApplication> self(this);
        m_menuBarView = new MenuBarView(vm, m_app.defaults(), m_app.scheduler(), [self] {
            if (self)
                self->m_delegate->openDesktopWindow();
        });
        m_menuBarView->isSignedIn = [self] { return self && self->isSignedIn(); };
        m_menuBarView->hotkeys = store;
        // The tray icon's tooltip names the key the user holds, as stored now.
        auto showKeys = [self, store] {
            if (self)
                self->m_statusItem->setDictationKeys(store->dictation().displayString());
        };
        showKeys();
        connect(store, &VoiceHotkeyStore::dictationChanged, this, showKeys);
        m_menuBarView->versionString = AppInfo::current().shortVersion();
        connect(m_menuBarView, &MenuBarView::quitRequested, this, [this] {
            if (m_running->get())
                terminate();
        });
        m_menuBarView->configureQuickSettings = [](QuickSettingsView *quick) {
            quick->userLanguages = [] {
                return normalizedLanguageCodes(QLocale::system().uiLanguages()) + keyboardInputSourceLanguages();
            };
            quick->screenHasNotch = [] { return false; };
        };
        m_popover = new PopoverWindow(m_menuBarView);
        m_popover->anchor = [self] { return self ? self->m_statusItem->geometry() : QRect(); };
        connect(m_popover, &PopoverWindow::closed, this, [this] {
            m_menuBarView->stopEditingKeys();
            m_delegate->popoverDidClose();
        });
        popoverRole->window = m_popover;
        dictation->insertion->attachAutoEnterPanel(m_popover, [self] {
            if (self)
                self->m_delegate->closePopover();
        });
        auto *settings = new QAction(QStringLiteral("Settings…"), m_popover);
        settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
        settings->setShortcutContext(Qt::ApplicationShortcut);
        connect(settings, &QAction::triggered, this, [self] {
            if (self)
                self->m_delegate->showSettings();
        });
        auto *quit = new QAction(QStringLiteral("Quit Vantorix"), m_popover);
        quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
        quit->setShortcutContext(Qt::ApplicationShortcut);
        connect(quit, &QAction::triggered, this, [self] {
            if (self)
                self->terminate();
        });
        m_popover->addActions({settings, quit});
        m_statusMenu = new StatusMenu(vm, m_delegate->statusMenuActions(),
                                      StatusMenu::Services{m_app.transcriptionServices(), m_app.unsent()}, this);
        m_statusMenu->isSignedIn = [self] { return self && self->isSignedIn(); };
        // The socket is kept connected while signed in; not connected means
        // the service cannot be reached at the moment.
        m_statusMenu->serviceUnreachable = [self] { return self && !self->m_app.socket().isConnected(); };
        m_statusMenu->hotkeys = store;
        // The same engines greyed, with the same reasons, as in the settings.
        m_statusMenu->engineUnavailableReason = windows.settingsPage.engineUnavailableReason;
        m_statusMenu->updatesOffReason = [self]() -> std::optional<QString> {
            return self ? self->m_updates->offReason() : std::nullopt;
        };
        if (auto *calls = m_delegate->features().find<wiring::CallRecordingControl>()) {
            m_statusMenu->callSeconds = [calls] { return calls->callSeconds(); };
            m_statusMenu->stopCallRecording = [calls] { calls->stopCallRecording(); };
        }
        m_statusItem->makeMenu = [self] { return self ? self->m_statusMenu->makeMenu() : nullptr; };
        return dictation;
    });

    m_hotkeys = std::make_unique<DictationHotkeys>([this]() -> wiring::HotkeyWiring * {
        wiring::DictationShell *d = m_dictation->shell();
        return d ? d->hotkeys.get() : nullptr;
    });
    // The pipeline's own surfaces and window manager, once the launch has made them.
    auto pipeline = [this]() -> wiring::DictationShell * { return m_dictation->shell(); };
    m_floatingBar = std::make_unique<PipelineFloatingBar>(pipeline);
    m_cards = std::make_unique<PipelineCards>(pipeline);
    m_windows = std::make_unique<PipelineWindowManager>(pipeline);
    m_navigation = std::make_unique<PipelineNavigation>(pipeline);
    AppDelegate::Roles roles;
    roles.hotkeys = m_hotkeys.get();
    roles.floatingBar = m_floatingBar.get();
    roles.cards = m_cards.get();
    roles.windowManager = m_windows.get();
    roles.navigation = m_navigation.get();
    roles.statusItem = m_statusItem.get();
    roles.popover = popoverRole;
    roles.outsideClicks = m_outsideClicks.get();
    roles.dictation = m_dictation.get();
    AppDelegate::Environment env;
    env.defaults = &m_app.defaults();
    env.notifications = &m_app.notifications();
    env.scheduler = &app.scheduler();
    env.updater = &app.updater();
    env.settings = &app.settings();
    env.terminate = [this] { terminate(); };
    env.startDetached = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };
    env.executable = m_options.executable;
    env.runArguments = m_options.runArguments;
    env.pid = m_options.pid;
    const wiring::FeatureContext context{app, *m_dictation, *m_navigation, app.settings(), app.scheduler()};
    wiring::TrayFeatures tray;
    wiring::RunningDelegate *running = m_running.get();
    tray.commandModeBadge = [running](bool on) {
        if (AppDelegate *d = running->get())
            d->setStatusItemBadge(on);
    };
    tray.updates = m_updates;
    tray.urlHandler = std::make_unique<TrayUrlHandler>(*this);
    tray.applicationInFront = std::make_unique<ApplicationInFront>();
    FeatureList features = wiring::applicationFeatures(context, std::move(tray));
    m_delegate = std::make_unique<AppDelegate>(roles, std::move(features), std::move(env));

    connect(m_statusItem.get(), &TrayStatusItem::leftClicked, this,
            [this] { m_delegate->togglePopover(AppDelegate::Click::Left); });
    connect(m_statusItem.get(), &TrayStatusItem::rightClicked, this,
            [this] { m_delegate->togglePopover(AppDelegate::Click::Right); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_delegate->applicationWillTerminate(); });
}

TrayApplication::~TrayApplication()
{
    delete m_popover;
}

void TrayApplication::launch()
{
    // The settings the launch changes are written once, at its end: each
    // write of the file is flushed to disk, which costs milliseconds.
    const UserDefaults::Batch settingsWrittenOnce(m_app.defaults());
    m_running->set(m_delegate.get());
    m_delegate->applicationDidFinishLaunching();
    // A signed-in launch opens the transcription socket a moment later, and
    // making the socket sets up the TLS library (loading it and listing its
    // ciphers: some 40 million instructions). Done meanwhile on a worker, the
    // GUI thread does not stall for it; not during the launch, whose own
    // library loads would wait for it.
    if (!m_options.headless && m_app.defaults().boolValue(foundationsettings::kIsConnectedToWebapp.name))
        QThreadPool::globalInstance()->start([] { QSslConfiguration::defaultConfiguration(); });
}

void TrayApplication::terminate()
{
    if (m_quitting)
        return;
    m_quitting = true;
    if (m_delegate->applicationShouldTerminate()) {
        m_delegate->applicationWillTerminate();
        QCoreApplication::quit();
    }
}

wiring::DictationShell *TrayApplication::dictation() const
{
    return m_dictation->shell();
}

void TrayApplication::registerUrlHandler()
{
    if (!m_options.headless) {
        const QString program = m_options.executable;
        QTimer::singleShot(0, this, [program] {
            QThreadPool::globalInstance()->start([program] { urlschemes::registerHandler(program); });
        });
    }
    if (!m_options.singleInstance)
        return;
    connect(m_options.singleInstance, &SingleInstance::reopenRequested, this,
            [this] { m_delegate->applicationShouldHandleReopen(); });
    // A link handed over by a second process (or given to this one) goes
    // to the account's sign-in callback, which never logs its query.
    connect(m_options.singleInstance, &SingleInstance::urlReceived, this, [this](const QUrl &url) {
        if (wiring::DictationShell *d = m_dictation->shell())
            d->account->handleURLEvent(url.toString(QUrl::FullyEncoded));
        else
            shellroles::logNotAvailable(QStringLiteral("URL events (%1)").arg(url.scheme()));
    });
}

bool TrayApplication::isSignedIn() const
{
    ContentViewModel *vm = m_delegate->viewModel();
    if (!vm || vm->userEmail().isEmpty())
        return false;
    if (!settings::read(m_app.defaults(), foundationsettings::kIsConnectedToWebapp))
        return false;
    const auto token = m_app.credentials().loadAccessToken();
    return token && !token->isEmpty();
}

#include "moc_TrayApplication.cpp"

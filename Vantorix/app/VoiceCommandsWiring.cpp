#include "app/VoiceCommandsWiring.h"

#include "agent/core/AgentModeController.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"
#include "pipeline/ContentViewModel.h"
#include "pipeline/InsertionTarget.h"
#include "app/AgentWiring.h"
#include "app/CommandModeWiring.h"
#include "app/ServiceWiring.h"
#include "app/TrayWiring.h"
#include "shell/FeatureRoles.h"
#include "voicecommands/ActionsPanelController.h"
#include "voicecommands/AppMenuActions.h"
#include "voicecommands/CommandModeHUDState.h"
#include "voicecommands/CommandModePrediction.h"
#include "voicecommands/CommandModeListener.h"
#include "voicecommands/views/ActionsPanelView.h"
#include "app/HotkeyWiring.h"
#include "platform/LaunchGate.h"
#include "platform/hotkeys/HotkeyGrabber.h"
#include "voicecommands/views/CommandModeHUD.h"
#include "voicecommands/views/VoiceCommandsSection.h"
#include "voicecommands/VoiceCommandsSetup.h"
#include "settings/core/SettingsSectionSlots.h"
#include "app/AppServices.h"
#include "app/FeatureContext.h"
#include "voicecommands/OrvelBrowserBridge.h"
#include "voicecommands/OrvelIntentRouter.h"
#include "voicecommands/RoutingDispatcher.h"
#include "voicecommands/VoiceActionExecutor.h"
#include "voicecommands/VoiceActionOutcome.h"
#include "voicecommands/VoiceShortcutRunner.h"
#include "voicecommands/ShortcutScripts.h"
#include "voicecommands/AIAppLauncher.h"
#include "voicecommands/core/VoiceShortcutList.h"
#include "foundation/RecordingMode.h"
#include "api/APIService.h"
#include "voicecommands/core/CommandModeController.h"
#include "voicecommands/core/VoiceCommandsSettings.h"

#include "platform/Clock.h"
#include "platform/FrontmostApplication.h"
#include "platform/Paths.h"
#include "platform/linux/ProcLoopbackListeners.h"
#include "platform/SecretStore.h"
#include "platform/SystemControl.h"
#include "platform/UrlOpener.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/linux/DBusExportedMenus.h"
#include "platform/desktop/Pasteboard.h"

#include <QApplication>
#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QDir>
#include <QProcessEnvironment>

#include <utility>

namespace wiring {

namespace {
const QColor kRoutingBlue(0, 122, 255);
} // namespace

QUrl intentRouterBase(const UserDefaults &defaults)
{
    const QString local = settings::read(defaults, voicecommandssettings::kLocalRouterURL);
    if (!local.isEmpty())
        return QUrl(local, QUrl::StrictMode);
    return QUrl(QStringLiteral("https://api.tallyform.com"), QUrl::StrictMode);
}

QString shortcutFolder()
{
    return QDir(Paths::applicationSupport()).filePath(QStringLiteral("Shortcuts"));
}

void useLocalRouter(UserDefaults &defaults, const QString &origin)
{
    settings::write(defaults, voicecommandssettings::kLocalRouterURL, origin);
}

VoiceCommandsSide::VoiceCommandsSide(AppServices &app, UserDefaults &defaults, Clock &clock, Scheduler &scheduler,
                                     VoiceShortcutList &shortcuts, APIService &api)
    : m_exportedMenus(std::make_unique<DBusExportedMenus>()),
      m_scripts(std::make_unique<ShortcutScripts>(shortcutFolder())), m_shortcuts(shortcuts),
      m_hud(std::make_unique<CommandModeHUDState>())
{
    m_scripts->ensureFolder();
    m_menus = std::make_unique<AppMenuActions>(
        AppMenuActions::Services{app.accessibility(), clock, QCoreApplication::applicationPid(),
                                 [&app] { return app.frontmostApplication().frontmost(); }, m_exportedMenus.get()});
    AppMenuActions *menus = m_menus.get();
    auto frontmostMenu = [menus, &app]() { return menus->actionsAsync(app.frontmostApplication().frontmost()); };
    OrvelIntentRouter::Services rs{
        defaults,
        clock,
        scheduler,
        app.systemControl(),
        app.secrets(),
        intentRouterBase(defaults),
        [d = &defaults] {
            return QDir(OrvelBrowserBridge::projectPath(*d, QDir::homePath())).filePath(QStringLiteral(".env"));
        },
        {},
        {},
        {}};
    // The clipboard is read where the classification's answer arrives: the GUI thread.
    rs.clipboard = [&app] { return app.pasteboard().plainText(); };
    rs.frontmostMenu = frontmostMenu;
    rs.shortcutNames = [scripts = m_scripts.get()] { return scripts->names(); };
    rs.network = &app.network();
    m_router = std::make_unique<OrvelIntentRouter>(std::move(rs));
    m_listeners = std::make_unique<ProcLoopbackListeners>();
    m_bridge = std::make_unique<OrvelBrowserBridge>(OrvelBrowserBridge::Services{
        defaults, clock, scheduler, *m_listeners, QDir::homePath(), QProcessEnvironment::systemEnvironment(),
        OrvelBrowserBridge::kDefaultPort, Paths::caches() + QStringLiteral("/browser-bridge-server")});

    VoiceActionExecutor::Services es{
        *m_router, app.systemControl(), clock, scheduler, {}, {}, {}, {}, {}, {}, {}, {}, nullptr, {}};
    es.activateAgent = [this](const QString &question) {
        if (activateAgent) {
            activateAgent(question);
            return;
        }
        verboseLog(QStringLiteral("[AppDelegate] agent: not available"));
        if (m_vm)
            m_vm->showToastMessage(QStringLiteral("The agent is not available"), ToastType::Warning, 3);
    };
    es.openUrl = [&app](const QUrl &url) { return app.urlOpener().open(url); };
    // A web request's page through the desktop's launcher, which says whether
    // a browser took it: a browser that did not start is reported, not
    // taken for an open page.
    es.openPage = [&app](QUrl url) -> QCoro::Task<bool> {
        auto promise = std::make_shared<QPromise<bool>>();
        QFuture<bool> answer = promise->future();
        promise->start();
        app.urlOpener().openAndTell(url, qApp, [promise, url](bool opened) {
            if (!opened)
                verboseLog(QStringLiteral("[VoiceActionExecutor] no browser opened %1").arg(url.host()));
            promise->addResult(opened);
            promise->finish();
        });
        co_return co_await answer;
    };
    es.frontmostMenu = frontmostMenu;
    es.clearMenuCache = [menus] { menus->clearCache(); };
    es.pressMenu = [menus](AppMenuAction action) { return menus->pressAsync(std::move(action)); };
    // Without the automation server installed, a browser task opens the
    // named site or a web search.
    es.browserTask = [this](QString goal) {
        return m_bridge->runForVoice(goal, [this, goal] { return m_executor->openWebRequest(goal); });
    };
    es.shortcuts = m_scripts.get();
    es.actionsPanel = [this](bool show) {
        if (actionsPanel)
            actionsPanel(show);
        else
            verboseLog(QStringLiteral("[AppDelegate] actions panel: not available"));
    };
    m_executor = std::make_unique<VoiceActionExecutor>(std::move(es));

    RoutingDispatcher::Services ds{*m_router, defaults, scheduler, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    VoiceActionExecutor *executor = m_executor.get();
    ds.execute = [executor](VoiceRouteDecision d) { return executor->execute(std::move(d)); };
    ds.paste = [this](const QString &text) {
        if (m_insertion)
            m_insertion->paste(text);
    };
    ds.showToast = [this](const QString &message, ToastType type, double seconds) {
        if (m_vm)
            m_vm->showToastMessage(message, type, seconds);
    };
    // Every executed action's outcome (the agent's and "Showing actions"
    // too) is the card's last result while command mode is on.
    ds.recordResult = [this](const VoiceActionOutcome &outcome) {
        if (commandModeEngaged())
            m_hud->setLastResult(outcome.message, outcome.success);
    };
    ds.flash = [this](const QString &icon, double seconds) {
        if (m_vm)
            m_vm->flashExecutedCommand(icon, kRoutingBlue, std::nullopt, seconds);
    };
    ds.commandModeEngaged = [this] { return commandModeEngaged(); };
    ds.agentEngaged = [this] { return agentMode && agentMode->isActive(); };
    ds.speculativeRoutingAllowed = [this] { return m_vm && m_vm->take().orvelConsultable; };
    ds.frontmost = [&app] { return app.frontmostApplication().frontmost(); };
    m_dispatcher = std::make_unique<RoutingDispatcher>(std::move(ds));

    CommandModeListener::Services ls{clock, scheduler, {}, {}, {}, {}, {}};
    ls.startTake = [this] {
        if (!m_vm)
            return;
        if (!m_vm->isRecording()) {
            m_vm->prepareTake(RecordingMode::Transcription);
            m_vm->startRecording();
            return;
        }
        // A take thrown away is still winding down: the next one starts as
        // soon as it has ended. Any other open take goes on.
        if (m_takeCancelled)
            m_startAfterCancel = true;
    };
    ls.stopTakeAndTranscribe = [this] {
        if (m_vm && m_vm->isRecording())
            m_vm->stopRecordingAndTranscribe();
    };
    ls.cancelTake = [this] {
        if (m_vm && m_vm->isRecording()) {
            m_takeCancelled = true;
            m_vm->cancelRecording();
        }
    };
    ls.route = [this](const QString &text, std::function<void()> done) {
        // The guess made while the user spoke is carried out when the final
        // transcript is the text it was made for; else the utterance is classified.
        std::optional<VoiceRouteDecision> predicted = m_prediction->matching(text);
        if (!predicted)
            m_prediction->routing(text);
        startDetached(
            [](RoutingDispatcher *dispatcher, QString text, std::optional<VoiceRouteDecision> predicted,
               std::function<void()> done) -> QCoro::Task<> {
                QPointer<RoutingDispatcher> guard(dispatcher);
                if (predicted) {
                    auto execute = dispatcher->executeDecision(*predicted, predicted->utterance);
                    co_await std::move(execute);
                } else {
                    auto route = dispatcher->routeWithOrvel(text);
                    co_await std::move(route);
                }
                if (guard)
                    done();
            }(m_dispatcher.get(), text, std::move(predicted), std::move(done)),
            QStringLiteral("[CommandModeListener] route"));
    };
    ls.endMode = [this](const QString &reason) {
        if (endCommandMode)
            endCommandMode(reason);
        else
            endCommandModeListening();
    };
    m_listener = std::make_unique<CommandModeListener>(std::move(ls));
    CommandModeHUDState *hud = m_hud.get();
    QObject::connect(m_listener.get(), &CommandModeListener::stateChanged, hud,
                     [hud](CommandModeListener::State state) {
                         hud->setListening(state == CommandModeListener::State::Listening
                                           || state == CommandModeListener::State::Off);
                     });

    OrvelIntentRouter *router = m_router.get();
    CommandModePrediction::Services ps{scheduler, {}, {}};
    ps.classify = [dispatcher = m_dispatcher.get()](QString text, ClassificationCancelHandle cancel) {
        return dispatcher->classifyForRouting(std::move(text), std::move(cancel));
    };
    ps.label = [router](const VoiceRouteDecision &decision) {
        return CommandModeHUDState::label(decision, router->actionThreshold(), router->agentCommandEnabled());
    };
    m_prediction = std::make_unique<CommandModePrediction>(std::move(ps));
    CommandModePrediction *prediction = m_prediction.get();
    QObject::connect(prediction, &CommandModePrediction::changed, hud, [hud, prediction] {
        hud->setLiveText(prediction->liveText());
        hud->setPrediction(prediction->label());
    });
    // Each new listening starts without a guess, and reads the menus of the
    // application then in front.
    QObject::connect(m_listener.get(), &CommandModeListener::stateChanged, prediction,
                     [prediction, menus](CommandModeListener::State state) {
                         if (state != CommandModeListener::State::Listening && state != CommandModeListener::State::Off)
                             return;
                         prediction->reset();
                         if (state == CommandModeListener::State::Listening) {
                             menus->clearCache();
                             menus->prewarm();
                         }
                     });

    ActionsPanelController::Services aps;
    aps.frontmost = [&app] { return app.frontmostApplication().frontmost(); };
    aps.menuCommands = [menus](std::optional<RunningApplication> app) { return menus->actionsAsync(std::move(app)); };
    m_actionsPanel = std::make_unique<ActionsPanelController>(std::move(aps));

    VoiceShortcutRunner::Services vs{app.systemControl(), {}, {}, {}, {}};
    vs.match = [&shortcuts](const QString &text) { return shortcuts.match(text); };
    vs.runOnService = [&api](QString id, QString transcript) {
        return api.executeVoiceCommand(std::move(id), std::move(transcript));
    };
    vs.openUrl = [&app](const QUrl &url) { return app.urlOpener().open(url); };
    vs.webOrigin = [&api] { return api.webOrigin(); };
    m_shortcutRunner = std::make_unique<VoiceShortcutRunner>(std::move(vs));

    AIAppLauncher::Services as{app.systemControl(), app.accessibility(), clock, scheduler, {}, {}};
    as.openUrl = [&app](const QUrl &url) { return app.urlOpener().open(url); };
    as.copyPrompt = [&app](const QString &prompt) { app.pasteboard().writeTypedText(prompt); };
    m_launcher = std::make_unique<AIAppLauncher>(std::move(as));
    // The key and the catalogue are read once, in the background, when the
    // launch is over: the reads open the keyring's library and GIO on their
    // workers, which would hold up the threads the launch starts.
    launchgate::afterLaunch([router = QPointer<OrvelIntentRouter>(m_router.get())] {
        if (router)
            router->warmUp();
    });
}

VoiceCommandsSide::~VoiceCommandsSide() = default;

bool VoiceCommandsSide::commandModeEngaged() const
{
    return commandMode && commandMode->isActive();
}

void VoiceCommandsSide::prewarmMenuActions()
{
    m_menus->prewarm();
}

bool VoiceCommandsSide::routingAvailable()
{
    return m_router->isRoutingAvailable();
}

void VoiceCommandsSide::warmUpIntentRouter()
{
    m_router->warmUp();
}

QCoro::Task<std::optional<TranscriptOutcome>> VoiceCommandsSide::openWebPage(VoiceCommand command, QString context)
{
    auto open = m_shortcutRunner->openWebPage(std::move(command), std::move(context));
    const VoiceCommandExecuteResult result = co_await std::move(open);
    co_return TranscriptOutcome{result.success, result.result};
}

void VoiceCommandsSide::attach(ContentViewModel &viewModel, InsertionTarget &insertion)
{
    m_vm = &viewModel;
    m_insertion = &insertion;
    RoutingDispatcher *dispatcher = m_dispatcher.get();
    QObject::connect(&viewModel, &ContentViewModel::isRecordingChanged, dispatcher, [dispatcher, vm = &viewModel] {
        if (vm->isRecording())
            dispatcher->takeStarted();
    });
    CommandModeListener *listener = m_listener.get();
    QObject::connect(&viewModel, &ContentViewModel::audioLevelChanged, listener,
                     [listener, vm = &viewModel] { listener->levelChanged(vm->audioLevel()); });
    QObject::connect(&viewModel, &ContentViewModel::isRecordingChanged, listener, [this, listener, vm = &viewModel] {
        if (vm->isRecording())
            return;
        m_takeCancelled = false;
        if (std::exchange(m_startAfterCancel, false) && listener->state() == CommandModeListener::State::Listening) {
            verboseLog(QStringLiteral("[VoiceCommandsWiring] command mode: the next take starts"));
            vm->prepareTake(RecordingMode::Transcription);
            vm->startRecording();
        }
    });
}

void VoiceCommandsSide::beginCommandMode()
{
    m_router->warmUp();
    m_bridge->prewarm();
    m_listener->begin();
}

void VoiceCommandsSide::endCommandModeListening()
{
    m_listener->end();
    if (m_vm && m_vm->isRecording())
        m_vm->cancelRecording();
}

// Command mode as the router reaches it: the listener takes each utterance's
// end, the card shows it, partial ones are classified ahead.
class VoiceCommandsSide::RouterCommandMode : public TranscriptRouter::CommandModeInput {
public:
    explicit RouterCommandMode(VoiceCommandsSide &side) : m_side(side) {}
    bool isRunning() const override { return m_side.commandModeEngaged(); }
    void handleTranscript(const QString &text) override
    {
        if (!text.isEmpty())
            m_side.m_hud->setLiveText(text);
        m_side.m_listener->handleTranscript(text);
    }
    void handlePartial(const QString &partial) override
    {
        if (m_side.m_listener->state() == CommandModeListener::State::Listening)
            m_side.m_prediction->partial(partial);
    }
    void start() override
    {
        if (m_side.startCommandMode)
            m_side.startCommandMode();
        else if (m_side.m_vm)
            m_side.m_vm->showToastMessage(QStringLiteral("Command mode is not available here"), ToastType::Warning, 3);
    }

private:
    VoiceCommandsSide &m_side;
};

// The intent router and its dispatcher as the router reaches them.
class VoiceCommandsSide::RouterIntents : public TranscriptRouter::IntentRouterInput {
public:
    explicit RouterIntents(VoiceCommandsSide &side) : m_side(side) {}
    bool isAvailable() const override { return m_side.m_router->isRoutingAvailable(); }
    bool passesPrefilter(const QString &text) const override { return m_side.m_router->passesPrefilter(text); }
    void route(const QString &text) override
    {
        startDetached(m_side.m_dispatcher->routeWithOrvel(text), QStringLiteral("[RoutingDispatcher] route"));
    }
    void speculate(const QString &partial) override { m_side.m_dispatcher->speculate(partial); }

private:
    VoiceCommandsSide &m_side;
};

TranscriptRouter::Roles VoiceCommandsSide::routerRoles(TranscriptRouter::Roles roles)
{
    if (!m_routerCommandMode)
        m_routerCommandMode = std::make_unique<RouterCommandMode>(*this);
    if (!m_routerIntents)
        m_routerIntents = std::make_unique<RouterIntents>(*this);
    roles.commandMode = m_routerCommandMode.get();
    roles.intentRouter = m_routerIntents.get();
    return roles;
}

TranscriptRouter::Hooks VoiceCommandsSide::routerHooks(TranscriptRouter::Hooks hooks)
{
    AIAppLauncher *launcher = m_launcher.get();
    hooks.sendToApp = [launcher](const QString &prompt, AIAppVoiceTrigger::Target target,
                                 std::function<void(TranscriptRouter::Outcome)> done) {
        startDetached(
            [](QPointer<AIAppLauncher> launcher, QString prompt, AIAppVoiceTrigger::Target target,
               std::function<void(TranscriptRouter::Outcome)> done) -> QCoro::Task<> {
                auto send = launcher->send(prompt, target);
                const AIAppLauncher::Outcome outcome = co_await std::move(send);
                if (launcher)
                    done(TranscriptRouter::Outcome{outcome.sent, outcome.message});
            }(launcher, prompt, target, std::move(done)),
            QStringLiteral("[AIAppLauncher] send"));
    };
    VoiceShortcutList *shortcuts = &m_shortcuts;
    hooks.matchVoiceCommand = [shortcuts](const QString &text) -> std::optional<TranscriptRouter::VoiceCommandMatch> {
        const std::optional<VoiceShortcutMatch> found = shortcuts->match(text);
        if (!found)
            return std::nullopt;
        return TranscriptRouter::VoiceCommandMatch{found->command, found->remainingText};
    };
    VoiceShortcutRunner *runner = m_shortcutRunner.get();
    hooks.executeVoiceCommand = [runner](const VoiceCommand &command, const QString &transcript,
                                         std::function<void(TranscriptRouter::Outcome)> done) {
        startDetached(
            [](QPointer<VoiceShortcutRunner> runner, VoiceCommand command, QString transcript,
               std::function<void(TranscriptRouter::Outcome)> done) -> QCoro::Task<> {
                auto run = runner->execute(command, transcript);
                const std::optional<VoiceCommandExecuteResult> result = co_await std::move(run);
                if (!runner)
                    co_return;
                TranscriptRouter::Outcome outcome;
                if (result) {
                    outcome.succeeded = result->success;
                    outcome.message = result->result;
                }
                done(outcome);
            }(runner, command, transcript, std::move(done)),
            QStringLiteral("[VoiceCommandManager] execute"));
    };
    return hooks;
}

namespace {

class VoiceCommandMode : public Feature, public shellroles::ActionsPanel, public CommandModeListening {
public:
    VoiceCommandMode(AppServices &app, std::shared_ptr<CommandMode> commandMode, TrayDictation &dictation)
        : m_app(app), m_commandMode(std::move(commandMode)), m_dictation(dictation)
    {
        m_commandMode->offerListening(this);
    }
    ~VoiceCommandMode() override
    {
        m_commandMode->withdrawListening(this);
        m_app.settingsSections().set(SettingsSlot::VoiceCommands, {});
        m_setup.reset();
    }
    QString name() const override { return QStringLiteral("command mode listening"); }
    void start() override
    {
        DictationShell *shell = m_dictation.shell();
        if (!shell)
            return;
        // The settings section where the user turns voice commands on and
        // gives the Tallyform key that command mode needs.
        m_setup = std::make_unique<VoiceCommandsSetup>(
            VoiceCommandsSetup::Services{m_app.settings(), shell->voiceCommands->router(), QDir::homePath()});
        VoiceCommandsSetup *setup = m_setup.get();
        m_app.settingsSections().set(SettingsSlot::VoiceCommands,
                                     [setup]() -> QWidget * { return new VoiceCommandsSection(*setup); });
        CommandModeController *mode = &m_commandMode->controller();
        // The card shows while command mode is on; it never takes the focus.
        CommandModeHUDState *hud = &shell->voiceCommands->hud();
        const bool widgets = qobject_cast<QApplication *>(QCoreApplication::instance());
        // The card's window is made the first time it shows, and follows
        // the state from then on: at the launch command mode is off.
        if (widgets)
            QObject::connect(hud, &CommandModeHUDState::changed, &m_surfaces, [this, hud] {
                if (!m_hud && hud->visible())
                    m_hud = std::make_unique<CommandModeHUD>(*hud);
            });
        else
            verboseLog(QStringLiteral("[AppDelegate] command mode card: not available"));
        QObject::connect(mode, &CommandModeController::isActiveChanged, hud,
                         [hud](bool active) { hud->setVisible(active); });
        shell->voiceCommands->commandMode = mode;
        shell->voiceCommands->agentMode = &m_app.voiceAgent().controller();
        // The pipeline may outlive the feature that owns the mode with it.
        QPointer<CommandModeController> live(mode);
        shell->voiceCommands->endCommandMode = [live](const QString &reason) {
            if (live)
                live->stop(reason);
        };
        shell->voiceCommands->startCommandMode = [live] {
            if (live)
                live->start();
        };
        ActionsPanelController *panel = &shell->voiceCommands->actionsPanelController();
        // The panel's window is made when the panel first shows: made before
        // the controller presents it, it is placed and raised like a kept one.
        if (widgets) {
            HotkeyGrabber *keys = shell->hotkeys && shell->hotkeys->grabber ? shell->hotkeys->grabber.get() : nullptr;
            QObject::connect(panel, &ActionsPanelController::shownChanged, &m_surfaces,
                             [this, panel, keys](bool shown) {
                                 if (shown && !m_panel)
                                     m_panel = std::make_unique<ActionsPanelView>(*panel, keys);
                             });
        } else
            verboseLog(QStringLiteral("[AppDelegate] actions panel: not available"));
        shell->voiceCommands->actionsPanel = [panel](bool show) {
            if (show)
                panel->show();
            else
                panel->hide();
        };
    }
    void showActionsPanel() override
    {
        if (DictationShell *shell = m_dictation.shell())
            shell->voiceCommands->actionsPanelController().show();
    }
    bool isRoutingAvailable() const override
    {
        VoiceCommandsSide *s = side();
        return s && s->routingAvailable();
    }
    void begin() override
    {
        if (VoiceCommandsSide *s = side())
            s->beginCommandMode();
    }
    void end() override
    {
        if (VoiceCommandsSide *s = side())
            s->endCommandModeListening();
    }

private:
    VoiceCommandsSide *side() const
    {
        DictationShell *shell = m_dictation.shell();
        return shell ? shell->voiceCommands.get() : nullptr;
    }

    AppServices &m_app;
    std::shared_ptr<CommandMode> m_commandMode;
    TrayDictation &m_dictation;
    std::unique_ptr<VoiceCommandsSetup> m_setup;
    std::unique_ptr<CommandModeHUD> m_hud;
    std::unique_ptr<ActionsPanelView> m_panel;
    QObject m_surfaces; // the context of the connections that make the two windows
};

} // namespace

std::unique_ptr<Feature> voiceCommandModeFeature(const FeatureContext &context,
                                                 std::shared_ptr<CommandMode> commandMode)
{
    return std::make_unique<VoiceCommandMode>(context.services, std::move(commandMode), context.dictation);
}

namespace {
class BrowserBridgeFeature : public Feature {
public:
    explicit BrowserBridgeFeature(TrayDictation &dictation) : m_dictation(dictation) {}
    QString name() const override { return QStringLiteral("browser bridge"); }
    void stop() override
    {
        if (DictationShell *shell = m_dictation.shell())
            shell->voiceCommands->browserBridge().stop();
    }

private:
    TrayDictation &m_dictation;
};
} // namespace

std::unique_ptr<Feature> browserBridgeFeature(const FeatureContext &context)
{
    return std::make_unique<BrowserBridgeFeature>(context.dictation);
}

} // namespace wiring

#pragma once
// Voice commands in the program: the intent router over the classification
// service, the dispatcher of routed transcripts and the executor over the
// desktop's controls, given to the view model as its intent router and to the
// transcript router as its steps; and command mode's feature (the tray's
// "Command Mode (hands-free)" and "What can I say here?").

#include "pipeline/DictationRoles.h"
#include "pipeline/TranscriptRouter.h"

#include <QPointer>
#include <QUrl>
#include <memory>

class AgentModeController;
class AppServices;
class CommandModeController;
class Clock;
class Scheduler;
class UserDefaults;
class ContentViewModel;
class Feature;
class CommandModeListener;
class InsertionTarget;
class OrvelIntentRouter;
class RoutingDispatcher;
class VoiceActionExecutor;
class VoiceShortcutList;
class VoiceShortcutRunner;
class AIAppLauncher;
class CommandModeHUDState;
class CommandModePrediction;
class AppMenuActions;
class ExportedMenus;
class ShortcutScripts;
class ActionsPanelController;
class APIService;
class LoopbackListeners;
class OrvelBrowserBridge;

namespace wiring {

struct FeatureContext;
class CommandMode;
class TrayDictation;

// The classification service's address: the local stand-in's when the setting
// names one (--local-router), else the hosted service.
QUrl intentRouterBase(const UserDefaults &defaults);
void useLocalRouter(UserDefaults &defaults, const QString &origin);
// The folder of the user's shortcut files, under the program's data folder.
QString shortcutFolder();

class VoiceCommandsSide : public IntentRouting, public WebPageOpener {
public:
    // The user's voice shortcuts (as last fetched) are matched here and run
    // over the service's API.
    VoiceCommandsSide(AppServices &app, UserDefaults &defaults, Clock &clock, Scheduler &scheduler,
                      VoiceShortcutList &shortcuts, APIService &api);
    ~VoiceCommandsSide() override;

    bool routingAvailable() override;
    void warmUpIntentRouter() override;
    // Reads the frontmost application's menus ahead, on a worker.
    void prewarmMenuActions() override;

    // The inline input's page of a shortcut that needs the rest of the utterance.
    QCoro::Task<std::optional<TranscriptOutcome>> openWebPage(VoiceCommand command, QString context) override;

    // Once the view model and the insertion side exist: typing, toasts, the
    // bar's flash, and the take's start.
    void attach(ContentViewModel &viewModel, InsertionTarget &insertion);
    // The transcript router's roles of this side (command mode and the
    // intent router; they live with it), added to the given ones.
    TranscriptRouter::Roles routerRoles(TranscriptRouter::Roles roles);
    // The transcript router's steps of this side, added to the given ones.
    TranscriptRouter::Hooks routerHooks(TranscriptRouter::Hooks hooks);

    // Opens the agent with a question; set by the program where an agent exists.
    std::function<void(const QString &)> activateAgent;
    // Shows or hides the actions panel; set by the feature that offers it.
    std::function<void(bool)> actionsPanel;
    // Starts command mode; set by command mode's feature.
    std::function<void()> startCommandMode;
    // Ends command mode with the reason shown; set by command mode's feature.
    std::function<void(const QString &)> endCommandMode;

    // The program's command mode and agent, read for whether either is open;
    // set by command mode's feature (none: both closed).
    QPointer<CommandModeController> commandMode;
    QPointer<AgentModeController> agentMode;

    // Command mode's listening cycle (a take per utterance).
    void beginCommandMode();
    void endCommandModeListening();

    // What the command mode card shows.
    CommandModeHUDState &hud() { return *m_hud; }
    // Command mode's listening cycle, as the view model's takes and level drive it.
    CommandModeListener &commandModeListener() { return *m_listener; }
    // The frontmost application's menu commands.
    AppMenuActions &menus() { return *m_menus; }
    // The user's shortcut files ("run my backup").
    ShortcutScripts &shortcutScripts() { return *m_scripts; }
    // "What can I say here?".
    ActionsPanelController &actionsPanelController() { return *m_actionsPanel; }

    OrvelIntentRouter &router() { return *m_router; }
    // The browser-automation server's bridge: browser tasks, command mode's
    // background start, ended when the program quits.
    OrvelBrowserBridge &browserBridge() { return *m_bridge; }
    RoutingDispatcher &dispatcher() { return *m_dispatcher; }

private:
    class RouterCommandMode;
    class RouterIntents;
    // The menus windows export over the session bus (outlives the reader).
    std::unique_ptr<ExportedMenus> m_exportedMenus;
    std::unique_ptr<ShortcutScripts> m_scripts;
    std::unique_ptr<AppMenuActions> m_menus;
    std::unique_ptr<OrvelIntentRouter> m_router;
    std::unique_ptr<LoopbackListeners> m_listeners;
    std::unique_ptr<OrvelBrowserBridge> m_bridge;
    std::unique_ptr<VoiceActionExecutor> m_executor;
    std::unique_ptr<RoutingDispatcher> m_dispatcher;
    std::unique_ptr<CommandModeListener> m_listener;
    VoiceShortcutList &m_shortcuts;
    std::unique_ptr<VoiceShortcutRunner> m_shortcutRunner;
    std::unique_ptr<AIAppLauncher> m_launcher;
    std::unique_ptr<CommandModeHUDState> m_hud;
    std::unique_ptr<CommandModePrediction> m_prediction;
    std::unique_ptr<ActionsPanelController> m_actionsPanel;
    std::unique_ptr<RouterCommandMode> m_routerCommandMode;
    std::unique_ptr<RouterIntents> m_routerIntents;
    QPointer<ContentViewModel> m_vm;
    InsertionTarget *m_insertion = nullptr;

    bool commandModeEngaged() const;
    // Command mode threw its take away and the view model still records it;
    // the next take is wanted once it has ended.
    bool m_takeCancelled = false;
    bool m_startAfterCancel = false;
};

// Command mode's listening and the tray's "What can I say here?": fills the
// command mode controller's routing question and listening cycle.
std::unique_ptr<Feature> voiceCommandModeFeature(const FeatureContext &context,
                                                 std::shared_ptr<CommandMode> commandMode);
// Ends the browser-automation server when the program quits.
std::unique_ptr<Feature> browserBridgeFeature(const FeatureContext &context);

} // namespace wiring

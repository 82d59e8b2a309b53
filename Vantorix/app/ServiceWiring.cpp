#include "app/ServiceWiring.h"

#include "contacts/DictationContacts.h"
#include "shell/ShellRoles.h"
#include "app/AgentWiring.h"
#include "app/InsertionWiring.h"

#include "app/AccountWindows.h"
#include "app/AppServices.h"

#include "desktop/DesktopNavigation.h"
#include "app/AccountWiring.h"
#include "app/ChatWiring.h"
#include "app/ChatViewsWiring.h"
#include "app/RecordingModesWiring.h"
#include "app/LocalModelsWiring.h"
#include "app/LoggingWiring.h"
#include "app/PipelineRoles.h"
#include "app/PipelineWiring.h"
#include "app/VoiceCommandsWiring.h"

#include "api/APILogging.h"
#include "api/APIService.h"
#include "api/APISettings.h"
#include "api/TrustedAuthorities.h"
#include "foundation/FileLog.h"
#include "audio/DictationSounds.h"
#include "audio/UnsentRecordings.h"
#include "audio/UnsentResender.h"
#include "foundation/FoundationSettings.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/VantorixSessionManager.h"
#include "floatingbar/FloatingBarStatus.h"
#include "floatingbar/FloatingChatController.h"
#include "pipeline/ContentViewModel.h"
#include "shell/ShellRoles.h"
#include "pipeline/DictationPreferences.h"
#include "pipeline/LoginItem.h"
#include "pipeline/TakeControl.h"
#include "pipeline/TakeFileLocks.h"
#include "pipeline/TakeFiles.h"
#include "pipeline/TranscriptRouter.h"
#include "shell/ShellRoles.h"
#include "voicecommands/core/VoiceShortcutList.h"
#include "app/FloatingBarWiring.h"
#include "shell/ShellRoles.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Permissions.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QThreadPool>
#include <QString>

namespace wiring {

void installServices(AppServices &services, bool headless)
{
    if (headless) {
        // Nothing of a headless run outlives it: its settings cannot say
        // whether launch at login was ever chosen, so none is registered.
        services.runWithoutTraces();
    } else {
        services.tokenReadAhead().begin();
    }
    followVerboseLoggingSetting(services.defaultsShared());
    trustConfiguredAuthorities(services.defaults());
    services.watchKeysOnX11(!headless);
    installDesktopServices(services, headless);
    if (!headless) {
        // The first read of the access token waits on the keyring: done here
        // in the background, what needs the token learns it when the read is
        // over (TokenReadAhead), and the account is mostly known by the
        // launch's end. It starts after the desktop's services, whose worker
        // threads would otherwise wait to start while it opens the keyring's
        // library (no thread starts while the loader maps a library).
        SessionCredentialStore *credentials = &services.credentials();
        TokenReadAhead *readAhead = &services.tokenReadAhead();
        QThreadPool::globalInstance()->start([credentials, readAhead] {
            credentials->loadAccessToken();
            readAhead->finish();
        });
    }
}

void useLocalServer(UserDefaults &defaults, const QString &origin, const QString &webOrigin)
{
    defaults.setBool(foundationsettings::kUseLocalServer.name, true);
    if (!origin.isEmpty())
        defaults.setString(foundationsettings::kLocalNodeURL.name, origin);
    if (!webOrigin.isEmpty())
        defaults.setString(foundationsettings::kLocalWebURL.name, webOrigin);
    else
        defaults.remove(foundationsettings::kLocalWebURL.name);
}

void trustConfiguredAuthorities(const UserDefaults &defaults)
{
    const QString file = settings::read(defaults, apisettings::kTrustedAuthoritiesFile);
    QString error;
    if (!trustedauthorities::trustFile(file, &error))
        qCWarning(lcApi).noquote() << "[ServiceWiring]" << error;
    else if (!file.isEmpty())
        verboseLog(QStringLiteral("[ServiceWiring] Trusting the certificate authorities of %1").arg(file));
}

void purgeOldTakes(AppServices &app)
{
    const QString folder = takes::takesDirectory();
    // A take whose run was killed is sent again like any other kept take
    // (a short one is left to the purge).
    for (const takes::OrphanedTake &orphan : takes::recoverOrphanedTakes(folder))
        app.unsent().keep(orphan.path, QStringLiteral("interrupted"), orphan.seconds, std::nullopt, orphan.owner);
    takes::purgeOldTakes(folder, 86400, QDateTime::currentDateTime());
}

DictationShell::DictationShell(AppServices &app) : DictationShell(app, ContentViewModel::Services{}) {}

DictationShell::DictationShell(AppServices &app, ContentViewModel::Services services)
    : DictationShell(app, std::move(services), TakeControl::Hooks{})
{
    connectHooks();
}

void DictationShell::connectHooks()
{
    if (m_hooksConnected)
        return;
    m_hooksConnected = true;
    connectDictationShell(*viewModel, *router, app.notifications(), [] {});
    insertion->connectPipeline(*viewModel);
}

DictationShell::DictationShell(AppServices &app, ContentViewModel::Services services, TakeControl::Hooks takeHooks,
                               FloatingSurfaceHooks surfaceHooks, Permissions *permissions)
    : app(app)
{
    services = withApplicationServices(app, std::move(services));
    // The view model's collaborators first: the user's voice shortcuts
    // (fetched at take start, spelled by the dictionary), the insertion side
    // (the focused field), the start cue and the permissions.
    voiceShortcuts = std::make_unique<VoiceShortcutList>([&app] { return app.api().fetchVoiceCommands(); },
                                                         *services.clock);
    voiceShortcuts->setCatalogFetch([&app] { return app.api().fetchActionsCatalog(); });
    m_dictionary = std::make_unique<SettingsDictionarySource>(*services.defaults, *voiceShortcuts);
    m_startCue = std::make_unique<SoundsStartCue>(app.sounds(), app.defaults());
    if (permissions)
        m_permissions = std::make_unique<PlatformDictationPermissions>(*permissions);
    m_microphone = std::make_unique<AudioMicrophoneSetup>(services.audioInput, permissions);
    m_storedSession = std::make_unique<ManagedStoredSession>(app.sessionManager());
    insertion = std::make_unique<InsertionSide>(app);
    voiceCommands = std::make_unique<VoiceCommandsSide>(app, *services.defaults, *services.clock, *services.scheduler,
                                                        *voiceShortcuts, app.api());
    DictationRoles &roles = services.roles;
    if (!roles.intentRouting)
        roles.intentRouting = voiceCommands.get();
    if (!roles.webPages)
        roles.webPages = voiceCommands.get();
    if (!roles.dictionary)
        roles.dictionary = m_dictionary.get();
    if (!roles.startCue)
        roles.startCue = m_startCue.get();
    if (!roles.permissions)
        roles.permissions = m_permissions.get();
    if (!roles.focusedField)
        roles.focusedField = insertion.get();
    if (!roles.microphoneSetup)
        roles.microphoneSetup = m_microphone.get();
    if (!roles.storedSession)
        roles.storedSession = m_storedSession.get();
    chat = std::make_unique<ChatServices>(app, services);
    if (!roles.recordingModes)
        roles.recordingModes = chat->recordingModes.get();
    onDeviceDictation = std::make_unique<OnDeviceDictation>(app);
    if (!roles.onDeviceRecognition)
        roles.onDeviceRecognition = onDeviceDictation.get();
    contacts = std::make_unique<DictationContacts>(*services.contacts, app.contactUploads(), app.uriLauncher());
    if (!roles.contactsSync)
        roles.contactsSync = contacts.get();

    viewModel = std::make_unique<ContentViewModel>(std::move(services));
    contacts->attach(*viewModel);
    insertion->attach(*viewModel);
    m_microphone->attach(*viewModel);
    chat->attach(*viewModel);
    voiceCommands->attach(*viewModel, insertion->target());
    router = std::make_unique<TranscriptRouter>(*viewModel, insertion->target(), voiceCommands->routerRoles({}),
                                                voiceCommands->routerHooks(insertionRouterHooks()));
    app.voiceAgent().attach(*viewModel, *router, &onDeviceDictation->service());
    // A spoken "ask the agent" command opens the agent as "agent, …" does.
    if (TranscriptRouter::AgentInput *agent = router->roles().agent) {
        voiceCommands->activateAgent = [agent](const QString &question) { agent->activate(question); };
        // An employee's "Voice call" (the employee's page, its row, the
        // floating chat) is a spoken conversation: the voice agent opens and
        // listens, as when it is called without a question.
        app.notifications().observe(
            FloatingChatController::kStartEmployeeVoiceCall, viewModel.get(), [agent](const EmployeeVoiceCall &call) {
                verboseLog(QStringLiteral("[AppDelegate] voice call with employee %1").arg(call.employeeId));
                agent->activate(QString());
            });
    }
    takeControl = std::make_unique<TakeControl>(viewModel.get(), std::move(takeHooks));

    ContentViewModel *vm = viewModel.get();
    UnsentResender::Hooks hooks;
    hooks.isSignedIn = [&app] { return app.api().hasConnectedSession(); };
    hooks.settings = [vm] {
        UnsentResender::Settings s;
        s.selectedModel = vm->selectedModel();
        s.selectedLanguage = vm->selectedLanguage();
        s.dictationLanguages = vm->dictationLanguages();
        s.keepFillerWords = vm->keepFillerWords();
        s.prompt = vm->preferences().transcriptionPrompt();
        s.dictionary = vm->preferences().dictionaryJSONString();
        return s;
    };
    hooks.showSuccessToast = [vm](const QString &message, double seconds) {
        vm->showToastMessage(message, ToastType::Success, seconds);
    };
    hooks.showNotice = [vm](const QString &message, double seconds) {
        vm->showToastMessage(message, ToastType::Info, seconds);
    };
    hooks.sendClientEvent = [vm](const QString &event, const QString &step, const QString &status,
                                 const QString &transport, qint64 durationMs, const QVariantMap &extra) {
        vm->sendClientEvent(event, step, status, std::nullopt, transport, double(durationMs), std::nullopt, extra);
    };
    resender = std::make_unique<UnsentResender>(app.api(), app.sessionManager(), app.clock(), app.scheduler(),
                                                std::move(hooks));
    resender->install(app.unsent());
    hotkeys = std::make_unique<HotkeyWiring>(app, viewModel.get(), takeControl.get());
    account = std::make_unique<AccountShell>(*viewModel, app);
    surfaceHooks.permissions = m_permissions.get();
    surfaceHooks.employees = chat->selection.get();
    surfaceHooks.makeChatHubContent = chatHubContent(app, *chat);
    surfaceHooks.makeFloatingConversation = floatingConversation(app, *chat);
    if (!surfaceHooks.stopActiveRecordingMode)
        surfaceHooks.stopActiveRecordingMode = chat->recordingModes->stopActiveRecordingMode();
    surfaces = std::make_unique<FloatingSurfaces>(*viewModel, app, std::move(surfaceHooks));
    chat->recordingModes->activeRecording().setAskToRecord(recordingOfferOnCards(*surfaces));
    // The bar's prompts follow the permissions' answers, the first one too.
    if (permissions)
        QObject::connect(permissions, &Permissions::changed, surfaces->status.get(), &FloatingBarStatus::refresh);
    // The window manager opens the account's windows once the application sets them.
    surfaces->attachAccount(*account, [this] { return accountWindows.get(); });
    FloatingSurfaces *shown = surfaces.get();
    navigation = std::make_unique<DesktopNavigation>([shown] { shown->windowManagerRole().showMainWindow(); });
    surfaces->setNavigation(*navigation);
    surfaces->followKeyRelease(hotkeys->manager.get());
    insertion->connectShell(*surfaces, *account, [this] { return accountWindows.get(); });
}

const AudioMicrophoneSetup &DictationShell::microphoneSetup() const
{
    return *m_microphone;
}

// Those that use the view model go first, then the insertion side and the view
// model; the roles the shell gave the view model go last.
DictationShell::~DictationShell()
{
    accountWindows.reset();
    navigation.reset();
    surfaces.reset();
    account.reset();
    hotkeys.reset();
    resender.reset();
    takeControl.reset();
    router.reset();
    insertion.reset();
    viewModel.reset();
    chat.reset();
    onDeviceDictation.reset();
    voiceCommands.reset();
    voiceShortcuts.reset();
}

bool DictationShell::keepAwaitedTakeAndCancel()
{
    const bool kept = viewModel->keepAwaitedTakeOnQuit();
    viewModel->cancelRecording();
    return kept;
}

}

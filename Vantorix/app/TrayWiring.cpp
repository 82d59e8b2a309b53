#include "app/TrayWiring.h"

#include "app/AccountWiring.h"
#include "app/FloatingBarWiring.h"
#include "app/HotkeyWiring.h"
#include "app/InsertionWiring.h"
#include "shell/UpdateEngine.h"
#include "shell/UpdaterDelegate.h"

#include "account/PlanStore.h"
#include "account/SignInCallback.h"
#include "api/RuntimeConfigManager.h"
#include "clipboard/core/ProjectsStore.h"
#include "floatingbar/NotchIslandController.h"
#include "floatingbar/ScreenGlowController.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"
#include "foundation/SessionCredentialStore.h"
#include "hotkeys/HotkeyHandler.h"
#include "insertion/DictationPasteController.h"
#include "pipeline/ContentViewModel.h"
#include "transcription/WebSocketService.h"
#include "voicecommands/core/VoiceShortcutList.h"

#include "platform/Permissions.h"
#include "platform/desktop/Accessibility.h"

#include <QPointer>

namespace wiring {

namespace {

// The running pipeline, once the launch has made it.
DictationShell *pipeline()
{
    AppDelegate *d = AppDelegate::shared();
    return d ? d->dictation() : nullptr;
}

TakeControl::MicrophoneAccess microphoneAccess(Permissions::Status status)
{
    switch (status) {
    case Permissions::Status::Authorized:
    case Permissions::Status::Limited:
        return TakeControl::MicrophoneAccess::Authorized;
    case Permissions::Status::NotDetermined:
        return TakeControl::MicrophoneAccess::NotDetermined;
    case Permissions::Status::Denied:
        return TakeControl::MicrophoneAccess::Denied;
    case Permissions::Status::Restricted:
        return TakeControl::MicrophoneAccess::Restricted;
    }
    return TakeControl::MicrophoneAccess::NotDetermined;
}

// The selected text of the focused field of another application: none
// without Accessibility trust, without a focused element within half a
// second, or in a password field.
QCoro::Task<std::optional<QString>> selectedTextOfFocusedField()
{
    DictationShell *d = pipeline();
    if (!d || !Accessibility::shared().isTrusted())
        co_return std::nullopt;
    QPointer<DictationPasteController> controller(&d->insertion->controller());
    const std::optional<DictationPasteController::Focused> focused = co_await controller->focusedElement(500);
    if (!focused || !controller)
        co_return std::nullopt;
    const ElementState state = co_await Accessibility::shared().state(focused->element, ElementState::Detail::Text,
                                                                      500);
    if (!state.exists || state.secure || !controller)
        co_return std::nullopt;
    co_return co_await controller->selectedText(focused->element);
}

} // namespace

AppDelegate::Hooks trayApplicationHooks(UpdateEngine *updates)
{
    AppDelegate::Hooks h;
    // The insertion side's record of the application in front: read when the
    // pipeline is made and again whenever the popover opens.
    h.refreshActiveAutoEnterTarget = [] {
        if (DictationShell *d = pipeline())
            d->insertion->refreshActiveAutoEnterTarget();
    };
    h.purgeOldTakes = [] { wiring::purgeOldTakes(); };
    h.bindProjectsHub = [] { ProjectsStore::shared().updateAvailability(); };
    h.makeDictation = [] {
        TakeControl::Hooks take;
        take.showFloatingBar = [] {
            if (AppDelegate *d = AppDelegate::shared())
                d->showFloatingBar();
        };
        take.isTerminating = [] {
            AppDelegate *d = AppDelegate::shared();
            return d && d->isTerminating();
        };
        // The microphone's permission, as the account's permissions report it.
        take.microphoneAccess = [] {
            DictationShell *d = pipeline();
            return d ? microphoneAccess(d->account->permissions().microphoneStatus())
                     : TakeControl::MicrophoneAccess::Authorized;
        };
        take.requestMicrophoneAccess = [](std::function<void(bool)> done) {
            if (DictationShell *d = pipeline())
                d->account->permissions().requestMicrophoneAccess(std::move(done));
            else
                done(false);
        };
        take.showMicrophonePermissionWindow = [] {
            if (AppDelegate *d = AppDelegate::shared())
                d->showMicrophonePermissionPrompt();
        };
        // The surfaces' clicks lead to the delegate's windows.
        FloatingSurfaceHooks surfaces;
        surfaces.showSignInPrompt = [] {
            if (AppDelegate *d = AppDelegate::shared())
                d->showSignInPrompt(std::nullopt);
        };
        surfaces.openPermissionsSettings = [] {
            if (AppDelegate *d = AppDelegate::shared())
                d->openPermissionsSettings();
        };
        surfaces.openUpgradePage = [] {
            if (AppDelegate *d = AppDelegate::shared())
                d->openUpgradePage();
        };
        // The take and the surfaces ask the platform's permissions, as the account does.
        auto dictation = std::make_unique<DictationShell>(ContentViewModel::Services{}, std::move(take),
                                                          std::move(surfaces), &Permissions::shared());
        AccountShell *account = dictation->account.get();
        // The accessibility bus is asked in the background; its answer reaches
        // the view model (and through it the bar and the menu) when it changes.
        ContentViewModel *vm = dictation->viewModel.get();
        QObject::connect(&account->permissions(), &Permissions::changed, vm,
                         [vm] { vm->refreshAccessibilityStatus(); });
        account->permissions().refresh();
        return dictation;
    };
    // The island, the glow and the paste controller belong to the pipeline;
    // these steps connect them to its view model (again: each connects once).
    h.attachNotchIsland = [](ContentViewModel &vm) {
        if (DictationShell *d = pipeline())
            d->surfaces->island->attach(&vm);
    };
    h.attachScreenGlow = [](ContentViewModel &vm) {
        if (DictationShell *d = pipeline())
            d->surfaces->glow->attach(&vm);
    };
    h.configurePasteController = [](ContentViewModel &) {
        DictationShell *d = pipeline();
        if (d && !d->insertion->controller().isTracking())
            d->insertion->controller().startTracking();
    };
    h.prewarmAudioEngine = [](ContentViewModel &vm) { vm.prewarmAudioEngine(); };
    h.verifyExistingSession = [](std::function<void()> done) {
        DictationShell *d = pipeline();
        if (!d) {
            done();
            return;
        }
        auto run = [](AccountShell *account, std::function<void()> done) -> QCoro::Task<void> {
            co_await account->verifyExistingSession();
            done();
        };
        startDetached(run(d->account.get(), std::move(done)), QStringLiteral("[AppDelegate] session check"));
    };
    h.checkContactsPermission = [](ContentViewModel &vm) { vm.checkContactsPermission(); };
    h.loadVoiceCommands = [] {
        if (DictationShell *d = pipeline())
            d->voiceShortcuts->loadIfNeeded();
    };
    h.refreshRuntimeConfig = [] { RuntimeConfigManager::shared().refreshIfStale(); };
    h.updateProjectsAvailability = [] { ProjectsStore::shared().updateAvailability(); };
    h.loadAccessToken = [] { return SessionCredentialStore::shared().loadAccessToken(); };
    h.keepAwaitedTake = [](ContentViewModel &vm) { vm.keepAwaitedTakeOnQuit(); };
    h.disconnectSocket = [] { WebSocketService::shared().disconnect(); };
    // The clipboard panels' keys (their feature starts them) are given up at quit.
    h.stopClipboardHotkeys = [] {
        if (DictationShell *d = pipeline())
            d->hotkeys->clipboardKeys->stopListening();
    };
    h.refreshPlanStore = [] {
        if (DictationShell *d = pipeline())
            startDetached(d->account->planStore().refresh(true), QStringLiteral("[AppDelegate] plan refresh"));
    };
    h.handleSignedIn = [](const VantorixConnectSession &session, const QString &email) {
        if (DictationShell *d = pipeline())
            d->account->signInCallback().handleSignedIn(session, email);
    };
    h.selectedTextForDictionary = [] { return selectedTextOfFocusedField(); };
    if (updates) {
        QPointer<UpdateEngine> engine(updates);
        h.checkForUpdates = [engine](std::function<void(const QString &)> tell) {
            if (!engine)
                return;
            auto run = [](QPointer<UpdateEngine> engine,
                          std::function<void(const QString &)> tell) -> QCoro::Task<void> {
                const UpdateEngine::CheckResult result = co_await engine->check();
                tell(result.message);
            };
            startDetached(run(engine, std::move(tell)), QStringLiteral("[Updater] check"));
        };
        h.startUpdater = [engine] {
            if (!engine)
                return;
            if (const auto reason = engine->offReason()) {
                verboseLog(QStringLiteral("[Updater] %1").arg(*reason));
                return;
            }
            auto run = [](QPointer<UpdateEngine> engine) -> QCoro::Task<void> {
                if (engine)
                    co_await engine->check();
            };
            startDetached(run(engine), QStringLiteral("[Updater] check"));
        };
    }
    return h;
}

} // namespace wiring

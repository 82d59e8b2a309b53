#include "shell/TrayWiring.h"

#include "shell/UpdateEngine.h"
#include "shell/UpdaterDelegate.h"

#include "api/RuntimeConfigManager.h"
#include "clipboard/core/ProjectsStore.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"
#include "foundation/SessionCredentialStore.h"
#include "pipeline/ContentViewModel.h"
#include "transcription/WebSocketService.h"

#include <QPointer>

namespace wiring {

AppDelegate::Hooks trayApplicationHooks(UpdateEngine *updates)
{
    AppDelegate::Hooks h;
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
        return std::make_unique<DictationShell>(ContentViewModel::Services{}, std::move(take));
    };
    h.prewarmAudioEngine = [](ContentViewModel &vm) {
        if (vm.prewarmAudioEngine)
            vm.prewarmAudioEngine();
    };
    h.checkContactsPermission = [](ContentViewModel &vm) { vm.checkContactsPermission(); };
    h.refreshRuntimeConfig = [] { RuntimeConfigManager::shared().refreshIfStale(); };
    h.updateProjectsAvailability = [] { ProjectsStore::shared().updateAvailability(); };
    h.loadAccessToken = [] { return SessionCredentialStore::loadAccessToken(); };
    h.keepAwaitedTake = [](ContentViewModel &vm) { vm.keepAwaitedTakeOnQuit(); };
    h.disconnectSocket = [] { WebSocketService::shared().disconnect(); };
    if (updates) {
        QPointer<UpdateEngine> engine(updates);
        h.checkForUpdates = [engine](std::function<void(const QString &)> tell) {
            if (!engine)
                return;
            auto run = [](QPointer<UpdateEngine> engine, std::function<void(const QString &)> tell) -> QCoro::Task<void> {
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

#include "shell/ServiceWiring.h"

#include "api/APIService.h"
#include "audio/DictationSounds.h"
#include "audio/UnsentRecordings.h"
#include "audio/UnsentResender.h"
#include "clipboard/core/ProjectsStore.h"
#include "foundation/VantorixSessionManager.h"
#include "pipeline/ContentViewModel.h"
#include "pipeline/TakeControl.h"
#include "pipeline/TakeFiles.h"
#include "pipeline/TranscriptRouter.h"

#include "NotificationCenter.h"
#include "Platform.h"
#include "UserDefaults.h"

#include <QDateTime>
#include <QString>

namespace wiring {

void installServices(bool headless)
{
    if (headless)
        platform::installMemoryServices();
    else
        platform::installLinuxServices();
    useX11Hotkeys(!headless);

    VantorixSessionManager::setProjectsAvailabilityRefresher(
        [] { ProjectsStore::shared().updateAvailability(); });
    VantorixSessionManager::setContactsUploader(
        [](QList<ContactInfo> contacts) { return APIService::shared().uploadContacts(std::move(contacts)); });
}

void useLocalServer(const QString &origin)
{
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setBool("useLocalServer", true);
    if (!origin.isEmpty())
        defaults.setString("localNodeURL", origin);
}

void purgeOldTakes()
{
    takes::purgeOldTakes(takes::takesDirectory(), 86400, QDateTime::currentDateTime());
}

DictationShell::DictationShell() : DictationShell(ContentViewModel::Services{}) {}

DictationShell::DictationShell(ContentViewModel::Services services)
    : DictationShell(std::move(services), TakeControl::Hooks{})
{
    connectHooks();
}

void DictationShell::connectHooks()
{
    if (m_hooksConnected)
        return;
    m_hooksConnected = true;
    // No deferred pastes exist while the insertion side is the memory target.
    connectDictationShell(*viewModel, *router, NotificationCenter::defaultCenter(), [] {});
}

DictationShell::DictationShell(ContentViewModel::Services services, TakeControl::Hooks takeHooks)
    : viewModel(std::make_unique<ContentViewModel>(std::move(services))),
      router(std::make_unique<TranscriptRouter>(*viewModel, insertion, TranscriptRouter::Hooks{})),
      takeControl(std::make_unique<TakeControl>(viewModel.get(), std::move(takeHooks)))
{
    viewModel->playStartCue = [] { DictationSounds::shared().playStart(); };

    ContentViewModel *vm = viewModel.get();
    UnsentResender::Hooks hooks;
    hooks.isSignedIn = [] { return APIService::hasConnectedSession(); };
    hooks.settings = [vm] {
        UnsentResender::Settings s;
        s.selectedModel = vm->selectedModel();
        s.selectedLanguage = vm->selectedLanguage();
        s.dictationLanguages = vm->dictationLanguages();
        s.keepFillerWords = vm->keepFillerWords();
        return s;
    };
    hooks.showSuccessToast = [vm](const QString &message, double) {
        vm->setToastMessage(message);
        vm->setShowToast(true);
    };
    resender = std::make_unique<UnsentResender>(APIService::shared(), std::move(hooks));
    resender->install(UnsentRecordings::shared());
    hotkeys = std::make_unique<HotkeyWiring>(viewModel.get(), takeControl.get());
}

DictationShell::~DictationShell() = default;

}

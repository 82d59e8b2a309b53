#include "app/SettingsWiring.h"

#include "app/AccountWiring.h"
#include "app/AppServices.h"

#include "api/APIService.h"
#include "api/NetworkAccess.h"
#include "audio/UnsentRecordings.h"
#include "audio/views/AudioQualitySettingsSection.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"
#include "pipeline/ContentViewModel.h"
#include "pipeline/DictationPreferences.h"
#include "pipeline/LoginItem.h"
#include "settings/core/AccountProfileStore.h"
#include "settings/pages/views/SettingsPageView.h"
#include "transcription/DictationLanguages.h"
#include "transcription/views/OpenRouterSettingsSection.h"
#include "transcription/views/TranscriptionModelPicker.h"

#include <QCoroTask>
#include <QLocale>

namespace wiring {

namespace {

QCoro::Task<void> disconnectFromSettings(APIService *api)
{
    co_await api->disconnectDevice();
}

} // namespace

void signOutFromSettings(AccountShell &account)
{
    verboseLog(QStringLiteral("[SettingsWiring] Signing out from the settings page"));
    startDetached(disconnectFromSettings(&account.api()), QStringLiteral("[SettingsWiring] disconnect"));
    // The view model lets go of the e-mail and the socket, then ends the stored session.
    account.viewModel().invalidateSession(QStringLiteral("signed out from the settings page"), true, true);
    account.app().accountProfile().update(std::nullopt, std::nullopt, std::nullopt);
}

QWidget *makeSettingsPage(AccountShell &account, const SettingsPageActions &actions,
                          std::function<void()> closeSettings, std::function<void()> resetOnboarding,
                          std::function<QWidget *()> makePermissionsSection)
{
    AccountShell *a = &account;
    AppServices *app = &account.app();
    ContentViewModel *vm = &account.viewModel();
    SettingsPageContext c;
    c.defaults = &account.defaults();
    c.viewModel = vm;
    c.settings = &app->settings();
    c.notifications = &account.notifications();
    c.plan = &account.planStore();
    c.opener = &account.opener();
    c.webSite = account.webSite();
    c.slots = &app->settingsSections();

    c.makeShortcutsSection = actions.makeShortcutsSection;
    c.makePermissionsSection = std::move(makePermissionsSection);
    const TranscriptionServices services = app->transcriptionServices();
    c.makeModelPicker = [vm, services]() -> QWidget * {
        auto *model = new TranscriptionModelPickerModel(services);
        model->setModels(vm->preferences().catalog().availableModels());
        model->setSelection(vm->selectedModel());
        QObject::connect(model, &TranscriptionModelPickerModel::selectionChanged, vm, [vm](const QString &code) {
            if (code != vm->selectedModel())
                vm->preferences().setSelectedModel(code);
        });
        auto *picker = new TranscriptionModelPickerWidget(model);
        model->setParent(picker);
        return picker;
    };
    c.makeOpenRouterSection = [vm, services]() -> QWidget * {
        auto *model = new OpenRouterSettingsSectionModel(services, newNetworkAccessManager(),
                                                         &vm->preferences().catalog());
        auto *section = new OpenRouterSettingsSectionWidget(model);
        model->setParent(section);
        model->network()->setParent(model);
        return section;
    };
    UserDefaults *defaults = c.defaults;
    c.makeAudioQualitySection = [defaults]() -> QWidget * { return new AudioQualitySettingsSection(*defaults); };
    c.systemLanguageTags = [] { return QLocale::system().uiLanguages() + keyboardInputSourceLanguages(); };
    c.startsAtLogin = [] { return XdgAutostartLoginItem().status() == LoginItemService::Status::Enabled; };
    APIService *api = &account.api();
    c.deleteAccount = [api](QString confirm) { return api->deleteAccount(std::move(confirm)); };
    c.removeLocalRecordings = [app] {
        app->unsent().removeAll();
        verboseLog(QStringLiteral("[SettingsWiring] call recordings: not available"));
    };
    c.barPlacementChosen = actions.barPlacementChosen;
    c.onClose = std::move(closeSettings);
    c.signOut = [a] { signOutFromSettings(*a); };
    c.resetOnboarding = std::move(resetOnboarding);
    c.restartApplication = actions.restartApplication;
    c.checkForUpdates = actions.checkForUpdates;
    c.quit = actions.quit;
    c.versionString = actions.versionString;
    return new SettingsPageView(std::move(c));
}

} // namespace wiring

#include "app/SettingsWiring.h"

#include "app/DesktopWiring.h"

#include "app/AccountWiring.h"
#include "app/AppServices.h"
#include "app/Pages.h"
#include "app/VoiceCommandsWiring.h"

#include "api/APIService.h"
#include "api/NetworkAccess.h"
#include "api/RequestDeadline.h"
#include "audio/UnsentRecordings.h"
#include "audio/views/AudioQualitySettingsSection.h"
#include "contacts/ContactUploads.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"
#include "pipeline/ContentViewModel.h"
#include "pipeline/DictationPreferences.h"
#include "pipeline/LoginItem.h"
#include "settings/core/AccountProfileStore.h"
#include "home/core/SiteFavicon.h"
#include "home/core/SiteIconSettings.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/linux/LinuxFaviconDatabases.h"
#include "account/PermissionsSectionModel.h"
#include "settings/pages/SettingsPageModel.h"
#include "settings/pages/SettingsRequest.h"
#include "settings/pages/views/SettingsPage.h"
#include "settings/permissions/views/PermissionsSectionAppView.h"
#include "transcription/DictationLanguages.h"
#include "transcription/views/OpenRouterSettingsSection.h"
#include "transcription/views/TranscriptionModelPicker.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "platform/Paths.h"
#include "platform/UrlOpener.h"

#include <memory>
#include <stdexcept>
#include <QLocale>

namespace wiring {

namespace {

constexpr qint64 kPhotoDeadlineMs = 10000;

struct BoundedAnswer {
    int status = 0;
    QByteArray body;
    QString contentType;
};

// GET of a picture: no credentials, no redirect, within the deadline, the body
// at most `limit` bytes; throws on a transport error or a longer body.
QCoro::Task<BoundedAnswer> fetchBoundedImage(QNetworkAccessManager *network, Scheduler *scheduler, QUrl url,
                                             qint64 limit, const char *what)
{
    QNetworkRequest request(url);
    refuseRedirects(request);
    request.setRawHeader("Accept", "image/*");
    QNetworkReply *raw = network->get(request);
    OwnedReply reply(raw);
    RequestDeadline::arm(raw, kPhotoDeadlineMs, *scheduler);
    // The body is cut once it passes the cap: an endless answer never fills the memory.
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, body, tooLarge, limit] {
        body->append(raw->read(limit + 1 - body->size()));
        if (body->size() > limit) {
            *tooLarge = true;
            raw->abort();
        }
    });
    co_await raw;
    if (!*tooLarge && raw->bytesAvailable())
        body->append(raw->read(limit + 1 - body->size()));
    if (*tooLarge || raw->error() != QNetworkReply::NoError)
        throw std::runtime_error(std::string(what) + " could not be loaded");
    co_return BoundedAnswer{raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), *body,
                            raw->header(QNetworkRequest::ContentTypeHeader).toString()};
}

QCoro::Task<AccountProfileStore::PhotoAnswer> fetchAccountPhoto(QNetworkAccessManager *network, Scheduler *scheduler,
                                                                QUrl url)
{
    const BoundedAnswer answer = co_await fetchBoundedImage(network, scheduler, std::move(url),
                                                            AccountProfileStore::kMaxPhotoBytes, "the account photo");
    co_return AccountProfileStore::PhotoAnswer{answer.status, answer.body};
}

QCoro::Task<SiteFavicon::Answer> fetchFavicon(QNetworkAccessManager *network, Scheduler *scheduler, QUrl url)
{
    // The store makes only https addresses; anything else is refused here too.
    if (url.scheme() != QLatin1String("https"))
        throw std::runtime_error("a site icon is fetched over https only");
    const BoundedAnswer answer = co_await fetchBoundedImage(network, scheduler, std::move(url), SiteFavicon::kMaxBytes,
                                                            "the site icon");
    co_return SiteFavicon::Answer{answer.status, answer.body, answer.contentType};
}

} // namespace

AccountProfileStore::PhotoFetcher accountPhotoFetcher(QNetworkAccessManager &network, Scheduler &scheduler)
{
    QNetworkAccessManager *n = &network;
    Scheduler *s = &scheduler;
    return [n, s](QUrl url) { return fetchAccountPhoto(n, s, std::move(url)); };
}

SiteFavicon::Fetcher siteFaviconFetcher(QNetworkAccessManager &network, Scheduler &scheduler)
{
    QNetworkAccessManager *n = &network;
    Scheduler *s = &scheduler;
    return [n, s](QUrl url) { return fetchFavicon(n, s, std::move(url)); };
}

QString accountPhotoFile()
{
    return Paths::applicationSupport() + QStringLiteral("/account-photo");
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
    c.plan = &account.planStore();
    c.opener = &account.opener();
    c.openAccountPage = [a](const QUrl &url) { openAccountPage(*a, url); };
    c.webSite = account.webSite();
    c.slots = &app->settingsSections();

    c.makeShortcutsSection = actions.makeShortcutsSection;
    // The folder the shortcut runner reads; opened in the desktop's file manager.
    const QString scripts = shortcutFolder();
    c.shortcutScriptsFolder = scripts;
    UrlOpener *opener = c.opener;
    c.openShortcutScriptsFolder = [scripts, opener] {
        QString error;
        if (!Paths::makePrivateFolder(scripts, &error)) {
            verboseLog(QStringLiteral("[SettingsWiring] the shortcut folder could not be made: %1").arg(error));
            return false;
        }
        const bool opened = opener && opener->open(QUrl::fromLocalFile(scripts));
        if (!opened)
            verboseLog(QStringLiteral("[SettingsWiring] the shortcut folder could not be opened"));
        return opened;
    };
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
    QNetworkAccessManager *network = &app->network();
    c.makeOpenRouterSection = [vm, services, network]() -> QWidget * {
        auto *model = new OpenRouterSettingsSectionModel(services, network, &vm->preferences().catalog());
        auto *section = new OpenRouterSettingsSectionWidget(model);
        model->setParent(section);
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
    c.isEngineUsable = actions.isEngineUsable;
    c.engineUnavailableReason = actions.engineUnavailableReason;
    c.voices = actions.voices;
    c.voiceUnavailableReason = actions.voiceUnavailableReason;
    c.onClose = std::move(closeSettings);
    c.signOut = [a] { signOutOfDesktop(*a); };
    c.resetOnboarding = std::move(resetOnboarding);
    c.restartApplication = actions.restartApplication;
    c.checkForUpdates = actions.checkForUpdates;
    c.quit = actions.quit;
    c.versionString = actions.versionString;
    return new SettingsPage(std::move(c));
}

void addSettingsPage(DesktopPages &pages, PageParts &parts)
{
    AccountShell *a = &parts.account;
    const SettingsPageActions pageActions = parts.options.settingsPage;
    DesktopPage page;
    page.make = [a, pageActions](const PageActions &actions) -> QWidget * {
        auto permissions = [a]() -> QWidget * {
            auto *model = new PermissionsSectionModel(a->permissions(), a->notifications(), a->scheduler(),
                                                      [a](PrivacyPane pane) { a->showPermissionHelp(pane); });
            // The contacts card is where the user gives the access that starts
            // the sync: it says what the sync left out.
            ContactUploads &uploads = a->app().contactUploads();
            model->setContactsNotSynced([&uploads] { return uploads.notSynced(); });
            QObject::connect(&uploads, &ContactUploads::notSyncedChanged, model,
                             &PermissionsSectionModel::contactsSyncChanged);
            return new PermissionsSectionAppView(model);
        };
        return makeSettingsPage(*a, pageActions, actions.back, actions.resetOnboarding, permissions);
    };
    // The page is made at each showing from the stored pane.
    UserDefaults *defaults = &a->defaults();
    page.open = [defaults](const PageRequest &request) {
        if (const auto *r = request.as<SettingsRequest>())
            SettingsPageModel::store(*defaults, *r);
    };
    pages.add(AppTab::Settings, std::move(page));
}

} // namespace wiring

AccountProfileStore &AppServices::accountProfile()
{
    return once(m_accountProfile, [this] {
        return new AccountProfileStore(defaults(), wiring::accountPhotoFile(),
                                       wiring::accountPhotoFetcher(network(), scheduler()));
    });
}

SiteFavicon &AppServices::siteFavicons()
{
    return once(m_siteFavicons, [this] {
        FaviconDatabases &databases = once(m_faviconDatabases,
                                           [] { return new LinuxFaviconDatabases(LinuxFaviconDatabases::forUser()); });
        const QUrl service(settings::read(defaults(), siteiconsettings::iconService), QUrl::StrictMode);
        return new SiteFavicon(clock(), wiring::siteFaviconFetcher(network(), scheduler()), &databases,
                               service.scheme() == QLatin1String("https") ? service : QUrl());
    });
}

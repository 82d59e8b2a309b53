#include "app/HomeWiring.h"

#include "home/HistoryRequest.h"

#include "app/AccountWiring.h"
#include "app/AppServices.h"
#include "app/InsertionWiring.h"
#include "app/Pages.h"
#include "app/ServiceWiring.h"
#include "app/TrayWiring.h"
#include "app/FeatureContext.h"

#include "analytics/AnalyticsCache.h"
#include "analytics/TimeRequestBannerModel.h"
#include "analytics/views/TimeRequestBanner.h"
#include "desktop/DesktopNavigation.h"
#include "desktop/DesktopShellModel.h"
#include "desktop/DictionarySync.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"
#include "home/CoachCardModel.h"
#include "home/HistoryPageModel.h"
#include "home/HomeClient.h"
#include "home/HomePageModel.h"
#include "home/TipCardModel.h"
#include "home/TodayCardModel.h"
#include "home/core/PasteIntoLastApp.h"
#include "home/views/HistoryPage.h"
#include "home/views/HomePage.h"
#include "pipeline/ContentViewModel.h"
#include "pipeline/TakeFiles.h"
#include "settings/AppIconLookup.h"
#include "shell/FeatureList.h"

#include "platform/NotificationCenter.h"
#include "platform/SystemControl.h"
#include "platform/audio/linux/MediaAudioUrlPlayer.h"
#include "platform/desktop/Pasteboard.h"

#include <QApplication>
#include <QPointer>

namespace wiring {
namespace {

// What the pages share for the whole run.
class Home : public Feature {
public:
    Home(AppServices &app, TrayDictation &dictation) : m_app(app), m_dictation(dictation) {}
    QString name() const override { return QStringLiteral("home and history pages"); }
    bool hasSomethingToStop() const override { return false; }

    HomeClient &client()
    {
        if (!m_client)
            m_client = std::make_unique<APIHomeClient>(m_app.api());
        return *m_client;
    }
    AudioUrlPlayer &player()
    {
        if (!m_player)
            m_player = std::make_unique<MediaAudioUrlPlayer>(m_app.network());
        return *m_player;
    }
    AppIconLookup &icons()
    {
        if (!m_icons)
            m_icons = std::make_unique<AppIconLookup>(m_app.systemControl());
        return *m_icons;
    }
    SiteFavicon *favicons() { return &m_app.siteFavicons(); }
    Clock &clock() { return m_app.clock(); }
    Scheduler &scheduler() { return m_app.scheduler(); }
    std::optional<QString> &appFilter() { return m_appFilter; }
    ContentViewModel *viewModel() const { return m_dictation.viewModel(); }

    HomePageActions actions()
    {
        HomePageActions a;
        a.copy = [app = &m_app](const QString &text) { app->pasteboard().writeTypedText(text); };
        TrayDictation *dictation = &m_dictation;
        auto toast = [dictation](const QString &message, ToastType type, double seconds) {
            if (ContentViewModel *vm = dictation->viewModel())
                vm->showToastMessage(message, type, seconds);
        };
        a.toast = toast;
        a.paste = [dictation, toast, app = &m_app](const QString &text) {
            DictationShell *shell = dictation->shell();
            if (!shell || !shell->insertion) {
                verboseLog(QStringLiteral("[HomeWiring] paste into the last application: not available"));
                app->pasteboard().writeTypedText(text);
                return;
            }
            pasteTextIntoLastApp(text, shell->insertion->controller(), [toast](const PasteToast &t) {
                toast(t.message, t.kind == PasteToast::Kind::Success ? ToastType::Success : ToastType::Info,
                      t.longestSeconds);
            });
        };
        return a;
    }

private:
    AppServices &m_app;
    TrayDictation &m_dictation;
    std::unique_ptr<HomeClient> m_client;
    std::unique_ptr<AudioUrlPlayer> m_player;
    std::unique_ptr<AppIconLookup> m_icons;
    std::optional<QString> m_appFilter;
};

Home *homeOf(PageParts &parts)
{
    return parts.options.features ? parts.options.features->find<Home>() : nullptr;
}

} // namespace

std::unique_ptr<Feature> homeFeature(const FeatureContext &context)
{
    return std::make_unique<Home>(context.services, context.dictation);
}

void addHistoryPage(DesktopPages &pages, PageParts &parts)
{
    Home *home = homeOf(parts);
    if (!home)
        return;
    AccountShell *account = &parts.account;
    DesktopPage page;
    page.make = [home, account](const PageActions &) -> QWidget * {
        HomePageActions actions = home->actions();
        NotificationCenter *notices = &account->notifications();
        actions.dictionaryChanged = [notices] { notices->post(DesktopShellModel::kDictionaryChanged); };
        auto *model = new HistoryPageModel({home->client(), account->defaults(), home->clock(), home->player(),
                                            home->appFilter(), std::move(actions)});
        auto *view = new HistoryPage(*model, home->icons(), home->favicons());
        model->setParent(view);
        model->load();
        return view;
    };
    // Opened for one application (a row of the analytics page): the page made
    // next lists that application's dictations.
    page.open = [home](const PageRequest &request) {
        if (const auto *r = request.as<HistoryRequest>(); r && !r->application.isEmpty())
            home->appFilter() = r->application;
    };
    pages.add(AppTab::History, std::move(page));
}

void addHomePage(DesktopPages &pages, PageParts &parts, AnalyticsCache *cache, TimeRequestBannerModel *banner)
{
    Home *home = homeOf(parts);
    if (!home)
        return;
    AccountShell *account = &parts.account;
    DesktopNavigation *navigation = parts.options.navigation;
    VoiceHotkeyStore *hotkeys = parts.options.hotkeys;
    DictionarySync *dictionary = &parts.dictionary;
    QPointer<AnalyticsCache> analyticsCache(cache);
    QPointer<TimeRequestBannerModel> bannerModel(banner);
    DesktopPage page;
    page.make = [=](const PageActions &) -> QWidget * {
        auto open = [navigation](AppTab tab) {
            if (navigation)
                navigation->open(tab);
        };
        auto addShortcut = [dictionary](const QString &trigger, const QString &expansion) {
            startDetached(
                [](DictionarySync *d, QString t, QString e) -> QCoro::Task<void> {
                    co_await d->add(t, e, e);
                }(dictionary, trigger, expansion),
                QStringLiteral("[HomeWiring] shortcut"));
        };
        ContentViewModel *vm = home->viewModel();
        std::optional<QString> email;
        if (vm && !vm->userEmail().isEmpty())
            email = vm->userEmail();
        auto *holder = new QObject;
        auto *model = new HomePageModel({home->client(), home->clock(), home->actions(), {}}, email, holder);
        auto *today = new TodayCardModel({home->client(), account->defaults(), home->clock(), analyticsCache.data(),
                                          [analyticsCache, open](std::optional<QDate> day) {
                                              if (analyticsCache)
                                                  analyticsCache->pendingMarkedDay = day;
                                              open(AppTab::Analytics);
                                          }},
                                         holder);
        HomePageActions actions = home->actions();
        auto *tip = new TipCardModel({home->client(), addShortcut, actions.copy}, holder);
        HomePage::Parts p{
            *model,
            *today,
            *tip,
            [home, addShortcut, actions](QObject *parent) {
                return new CoachCardModel({home->client(), home->scheduler(), actions.copy, addShortcut}, parent);
            },
            home->icons(),
            home->favicons(),
            hotkeys,
            {},
            [open] { open(AppTab::Commands); },
            [open] { open(AppTab::History); }};
        if (bannerModel)
            p.makeBanner = [bannerModel, open](QWidget *parent) -> QWidget * {
                return bannerModel ? new TimeRequestBanner(
                           *bannerModel, [open] { open(AppTab::Analytics); }, parent)
                                   : nullptr;
            };
        auto *view = new HomePage(std::move(p));
        holder->setParent(view);
        // The dictation posts this after each take: today's numbers reload.
        account->notifications().observe(takes::kProductivityStatsChanged, holder, [today] { today->load(); });
        today->seed();
        today->load();
        tip->load();
        model->loadRecent();
        return view;
    };
    pages.add(AppTab::Home, std::move(page));
}

} // namespace wiring

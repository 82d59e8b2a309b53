#include "app/MeetingsWiring.h"

#include "app/AccountWiring.h"
#include "app/AppServices.h"
#include "app/Pages.h"
#include "app/FeatureContext.h"

#include "api/APIService.h"
#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"
#include "foundation/ToastType.h"
#include "meetings/MeetingSettingsModel.h"
#include "meetings/MeetingsPageModel.h"
#include "meetings/MeetingsViewServices.h"
#include "meetings/core/MeetingsRequest.h"
#include "meetings/core/MeetingsStore.h"
#include "meetings/views/MeetingSettingsSection.h"
#include "meetings/views/MeetingsPage.h"
#include "pipeline/ContentViewModel.h"
#include "platform/Clock.h"
#include "platform/UrlOpener.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/Pasteboard.h"
#include "transcription/TranscriptionModel.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QPointer>

namespace wiring {
namespace {

// Shows a file selected in the desktop's file manager, else opens its folder.
void showInFileManager(UrlOpener &opener, const QString &path)
{
    const QUrl file = QUrl::fromLocalFile(path);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{file.toString()} << QString();
    // Asked without waiting: the answer (or its absence) arrives later.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 3000));
    const QString folder = QFileInfo(path).absolutePath();
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, folder, &opener] {
        watcher->deleteLater();
        if (!watcher->isError())
            return;
        verboseLog(QStringLiteral("[MeetingsWiring] the file manager did not show the recording (%1); opening its "
                                  "folder")
                       .arg(watcher->error().name()));
        opener.open(QUrl::fromLocalFile(folder));
    });
}

MeetingsViewServices viewServices(AppServices &app, ContentViewModel *viewModel)
{
    QPointer<ContentViewModel> vm(viewModel);
    APIService *api = &app.api();
    return MeetingsViewServices{
        app.meetings(),
        app.api(),
        app.scheduler(),
        [&app]() -> UserDefaults & { return app.defaults(); },
        [&app] { return meetingrules::LabelContext{app.clock().now()}; },
        [&app] { return TranscriptionModel::loadCachedCatalog(app.defaults()); },
        [&app](const QUrl &url) {
            // Only web pages leave for the browser.
            if (!meetingrules::webLink(url.toString()))
                return false;
            return app.urlOpener().open(url);
        },
        [&app] { return app.pasteboard().plainText(); },
        [&app](const QString &text) { app.pasteboard().writeText(text); },
        [api] { return api->webOrigin(); },
        [&app] { return settings::read(app.defaults(), foundationsettings::kConnectedUserEmail); },
        [&app](const QString &path) { showInFileManager(app.urlOpener(), path); },
        [vm](const QString &message) {
            if (vm)
                vm->showToastMessage(message, ToastType::Success, 2.0);
        },
    };
}

// The notetaker card's model, made with each showing of the pane.
struct SettingsCardParts : QObject {
    explicit SettingsCardParts(AppServices &app)
        : model(
            app.meetings(), [&app]() -> UserDefaults & { return app.defaults(); },
            [&app] { return TranscriptionModel::loadCachedCatalog(app.defaults()); }, this)
    {}
    MeetingSettingsModel model;
};

class MeetingsFeature : public Feature {
public:
    explicit MeetingsFeature(AppServices &app) : m_app(app)
    {
        if (!qobject_cast<QApplication *>(qApp))
            return;
        AppServices *services = &app;
        m_app.settingsSections().set(SettingsSlot::Meetings, [services]() -> QWidget * {
            auto *parts = new SettingsCardParts(*services);
            auto *section = new MeetingSettingsSection(parts->model, [services](const QUrl &url) {
                return meetingrules::webLink(url.toString()) && services->urlOpener().open(url);
            });
            parts->setParent(section);
            return section;
        });
    }
    ~MeetingsFeature() override { m_app.settingsSections().set(SettingsSlot::Meetings, {}); }

    QString name() const override { return QStringLiteral("meetings"); }
    bool hasSomethingToStop() const override { return false; }
    void start() override { m_app.meetings().startBackgroundRefresh(); }

private:
    AppServices &m_app;
};

// What the page is made over, kept with the window.
struct MeetingsPageParts : QObject {
    MeetingsPageParts(AccountShell &account, QObject *owner)
        : QObject(owner), services(viewServices(account.app(), &account.viewModel())),
          model(account.app().meetings(), services.toast, this)
    {}
    MeetingsViewServices services;
    MeetingsPageModel model;
};

} // namespace

std::unique_ptr<Feature> meetingsFeature(const FeatureContext &context)
{
    return std::make_unique<MeetingsFeature>(context.services);
}

void addMeetingsPage(DesktopPages &pages, PageParts &parts)
{
    auto *kept = new MeetingsPageParts(parts.account, &parts.owner);
    QPointer<MeetingsPageParts> p(kept);
    DesktopPage page;
    page.make = [p](const PageActions &) -> QWidget * { return p ? new MeetingsPage(p->model, p->services) : nullptr; };
    page.open = [p](const PageRequest &request) {
        if (const auto *r = request.as<MeetingsRequest>(); r && p)
            p->model.open(*r);
    };
    page.kept = true;
    pages.add(AppTab::Meetings, std::move(page));
}

} // namespace wiring

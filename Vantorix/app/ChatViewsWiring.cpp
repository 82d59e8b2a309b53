#include "app/ChatViewsWiring.h"

#include "app/AccountWiring.h"
#include "app/AppServices.h"
#include "app/ChatWiring.h"
#include "app/Pages.h"
#include "app/TrayWiring.h"
#include "app/FeatureContext.h"

#include "api/APIService.h"
#include "pipeline/ContentViewModel.h"
#include "api/NetworkAccess.h"
#include "api/RequestDeadline.h"
#include "chat/AvatarImageCache.h"
#include "chat/EmployeeChatStore.h"
#include "chat/EmployeeTextChat.h"
#include "chatviews/ChatModelList.h"
#include "chatviews/EmployeeChatPageModel.h"
#include "chatviews/EmployeeChatRequest.h"
#include "chatviews/ChatPageModel.h"
#include "chatviews/views/ChatHubView.h"
#include "chatviews/views/ChatPage.h"
#include "chatviews/views/EmployeeChatPage.h"
#include "chatviews/views/NewEmployeeSheet.h"
#include "desktop/EmployeeOrder.h"
#include "desktop/Navigation.h"
#include "desktop/views/DesktopPages.h"
#include "desktop/views/EmployeeEmptyState.h"
#include "floatingbar/views/RestoreFocusFilter.h"
#include "floatingbar/FloatingChatController.h"
#include "foundation/FileLog.h"
#include "foundation/SessionCredentialStore.h"
#include "shell/Feature.h"

#include "platform/NotificationCenter.h"
#include "platform/UrlOpener.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace wiring {

namespace {

// The models list is small; a larger answer is no list.
constexpr qint64 kModelsMaxBytes = 256 * 1024;
constexpr qint64 kModelsDeadlineMs = 30000;

QCoro::Task<ChatModelPicker::FetchResult> fetchChatModels(QNetworkAccessManager &network, QString base,
                                                          Scheduler &scheduler)
{
    ChatModelPicker::FetchResult result;
    const std::optional<QUrl> url = chatmodels::modelsURL(base);
    if (!url) {
        // Plain http goes only to this computer; anything else is no address to ask.
        result.error = QStringLiteral("The models address is not allowed: ") + base;
        co_return result;
    }
    QNetworkRequest request(*url);
    refuseRedirects(request);
    QNetworkReply *raw = network.get(request);
    OwnedReply reply(raw);
    RequestDeadline::arm(raw, kModelsDeadlineMs, scheduler);
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw](qint64 received, qint64 total) {
        if (received > kModelsMaxBytes || total > kModelsMaxBytes)
            raw->abort();
    });
    co_await raw;
    // The status is not looked at: a body that reads as the list is the list.
    const QByteArray body = raw->readAll();
    if (raw->error() != QNetworkReply::NoError && body.isEmpty()) {
        result.error = raw->errorString();
        co_return result;
    }
    result.body = body;
    co_return result;
}

QCoro::Task<std::optional<VantorixContexts>> loadHubContexts(APIService &api)
{
    try {
        VantorixContexts contexts = co_await api.fetchContexts();
        co_return contexts;
    } catch (const std::exception &error) {
        verboseLog(QStringLiteral("[ChatHubView] Failed to load contexts: %1").arg(QString::fromUtf8(error.what())));
        co_return std::nullopt;
    }
}

bool haveWidgets()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

class ChatViewsFeature : public Feature {
public:
    explicit ChatViewsFeature(TrayDictation &dictation) : m_dictation(dictation) {}
    QString name() const override { return QStringLiteral("chat views"); }
    void start() override
    {
        const DictationShell *shell = m_dictation.shell();
        if (!shell || !shell->chat)
            verboseLog(QStringLiteral("[ChatViewsWiring] chat views: not available (no chat services)"));
        else
            verboseLog(QStringLiteral("[ChatViewsWiring] chat views over %1 employees")
                           .arg(shell->chat->store->employees().size()));
    }

private:
    TrayDictation &m_dictation;
};

} // namespace

ChatModelPicker::Fetch chatModelsFetch(APIService &api, UserDefaults &defaults, Scheduler &scheduler)
{
    return [&api, &defaults, &scheduler]() -> QCoro::Task<ChatModelPicker::FetchResult> {
        return fetchChatModels(api.session(), apiBaseURL(defaults), scheduler);
    };
}

void showNewEmployeeSheet(EmployeeChatStore &store, AvatarImageCache &avatars, const QString &avatarBase,
                          Navigation *navigation, QWidget *parent)
{
    if (!haveWidgets())
        return;
    auto *sheet = new NewEmployeeSheet(employeeorder::sortedForDisplay(store.employees()), avatars, avatarBase, parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<EmployeeChatStore> s(&store);
    QObject::connect(sheet, &NewEmployeeSheet::cancelled, sheet, [sheet] {
        verboseLog(QStringLiteral("[ChatViewsWiring] New employee form cancelled"));
        sheet->dismiss();
    });
    QObject::connect(sheet, &NewEmployeeSheet::created, sheet, [sheet, s, navigation](const AIEmployee &employee) {
        if (s) {
            QList<AIEmployee> employees = s->employees();
            employees.append(employee);
            s->setEmployees(employees);
            s->saveEmployees();
            s->setSelectedEmployeeId(employee.id);
            s->markRead(employee.id);
            verboseLog(QStringLiteral("[ChatViewsWiring] New employee %1 added").arg(employee.id));
        }
        sheet->dismiss();
        if (navigation)
            navigation->open(AppTab::AIEmployee, EmployeeChatRequest{employee.id});
    });
    sheet->open();
}

void addEmployeeChatPage(DesktopPages &pages, PageParts &parts)
{
    AccountShell *a = &parts.account;
    EmployeeChatStore *employees = parts.options.employees;
    EmployeeTextChat *employeeChat = parts.options.employeeChat;
    AvatarImageCache *avatars = parts.options.employeeAvatars;
    Navigation *navigation = parts.options.navigation;
    QPointer<EmployeeChatPageModel> model;
    if (employees && employeeChat)
        model = new EmployeeChatPageModel(*employees, *employeeChat, &parts.owner,
                                          chatModelsFetch(a->api(), a->defaults(), a->scheduler()));
    DesktopPage page;
    page.make = [a, employees, employeeChat, avatars, model, navigation](const PageActions &) -> QWidget * {
        if (!model || !model->hasEmployees()) {
            std::function<void()> newAgent;
            if (employees && avatars)
                newAgent = [a, employees, avatars, navigation] {
                    showNewEmployeeSheet(*employees, *avatars, a->api().webOrigin(), navigation,
                                         QApplication::activeWindow());
                };
            return new EmployeeEmptyState(std::move(newAgent));
        }
        if (!avatars)
            return nullptr;
        EmployeeChatPage::Deps d;
        d.store = employees;
        d.chat = employeeChat;
        d.model = model;
        d.avatars = avatars;
        d.avatarBase = a->api().webOrigin();
        d.openLink = [a](const QUrl &url) { a->opener().open(url); };
        NotificationCenter *center = &a->notifications();
        d.onPopOut = [center](const QString &id) {
            center->post(FloatingChatController::kOpenFloatingChat, FloatingChatRequest{id, false});
        };
        d.onStartVoice = [center](const QString &id) {
            center->post(FloatingChatController::kStartEmployeeVoiceCall, EmployeeVoiceCall{id});
        };
        auto *shown = new EmployeeChatPage(std::move(d));
        new RestoreFocusFilter(shown->composer(), QStringLiteral("employeeChat"), a->app().focusedInputs(), a->clock(),
                               a->scheduler());
        return shown;
    };
    page.open = [model](const PageRequest &request) {
        if (const auto *r = request.as<EmployeeChatRequest>(); r && model)
            model->open(*r);
    };
    pages.add(AppTab::AIEmployee, std::move(page));
}

void addChatPage(DesktopPages &pages, PageParts &parts)
{
    AccountShell *a = &parts.account;
    ContentViewModel *vm = &a->viewModel();
    ChatPageModel::Sources s;
    s.chat = parts.options.employeeChat;
    s.history = [vm] { return vm->conversationHistory(); };
    s.setHistory = [vm](const QList<ChatMessage> &history) { vm->setConversationHistory(history); };
    s.clearHistory = [vm] { vm->clearConversation(); };
    s.fetchModels = chatModelsFetch(a->api(), a->defaults(), a->scheduler());
    auto *model = new ChatPageModel(std::move(s), &parts.owner);
    QObject::connect(vm, &ContentViewModel::conversationHistoryChanged, model,
                     [model, vm] { model->historyPublished(vm->conversationHistory()); });
    QPointer<ChatPageModel> m(model);
    DesktopPage page;
    // The replies wear the employee the store has selected.
    QPointer<EmployeeChatStore> employees(parts.options.employees);
    AvatarImageCache *avatars = parts.options.employeeAvatars;
    page.make = [m, employees, avatars, a](const PageActions &) -> QWidget * {
        if (!m)
            return nullptr;
        ChatPage::Speaker speaker;
        speaker.selected = [employees]() -> std::optional<AIEmployee> {
            return employees ? employees->selectedEmployee() : std::nullopt;
        };
        speaker.avatars = avatars;
        speaker.avatarBase = a->api().webOrigin();
        auto *shown = new ChatPage(*m, nullptr, std::move(speaker));
        new RestoreFocusFilter(shown->composer(), QStringLiteral("chat"), a->app().focusedInputs(), a->clock(),
                               a->scheduler());
        return shown;
    };
    page.kept = true;
    pages.add(AppTab::Chat, std::move(page));
}

std::function<ChatHubView *(std::function<void()> onClose, WindowSurfaces *surfaces)> chatHubContent(AppServices &app,
                                                                                                     ChatServices &chat)
{
    return [&app, &chat](std::function<void()> onClose, WindowSurfaces *surfaces) {
        ChatHubView::Deps d;
        d.defaults = &app.defaults();
        d.onClose = std::move(onClose);
        d.surfaces = surfaces;
        d.store = chat.store.get();
        d.chat = chat.employeeChat.get();
        d.avatars = chat.avatars.get();
        d.avatarBase = app.api().webOrigin();
        APIService *api = &app.api();
        d.loadContexts = [api] { return loadHubContexts(*api); };
        d.fetchModels = chatModelsFetch(app.api(), app.defaults(), app.scheduler());
        return new ChatHubView(std::move(d));
    };
}

std::function<QWidget *()> floatingConversation(AppServices &app, ChatServices &chat)
{
    return [&app, &chat]() -> QWidget * {
        if (!chat.store || !chat.employeeChat || !chat.avatars)
            return nullptr;
        EmployeeChatPage::Deps d;
        d.store = chat.store.get();
        d.chat = chat.employeeChat.get();
        d.avatars = chat.avatars.get();
        d.avatarBase = app.api().webOrigin();
        d.transparentBackground = true;
        d.floating = true;
        return new EmployeeChatPage(std::move(d));
    };
}

std::unique_ptr<Feature> chatViewsFeature(const FeatureContext &context)
{
    return std::make_unique<ChatViewsFeature>(context.dictation);
}

} // namespace wiring

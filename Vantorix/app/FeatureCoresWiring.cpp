#include "app/FeatureCoresWiring.h"

#include "app/ServiceWiring.h"
#include "shell/ShellSettings.h"

#include "Holdwell/store/core/HoldwellConfig.h"
#include "agent/core/AgentModeController.h"
#include "agent/core/NotificationService.h"
#include "api/NetworkAccess.h"
#include "api/RequestDeadline.h"
#include "analytics/core/AppTimeTracker.h"
#include "insertion/AppSettings.h"
#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"
#include "foundation/SessionCredentialStore.h"
#include "pipeline/ContentViewModel.h"
#include "transcription/WebSocketService.h"
#include "voicecommands/core/CommandModeController.h"

#include "platform/Clock.h"
#include "platform/FrontmostApplication.h"
#include "platform/UrlOpener.h"
#include "platform/UserDefaults.h"
#include "platform/UserNotificationCenter.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace wiring {

namespace {

ContentViewModel *runningViewModel()
{
    AppDelegate *d = AppDelegate::shared();
    return d ? d->viewModel() : nullptr;
}

bool isSignedIn()
{
    if (!settings::read(UserDefaults::standard(), foundationsettings::kIsConnectedToWebapp))
        return false;
    const std::optional<QString> token = SessionCredentialStore::shared().loadAccessToken();
    return token && !token->isEmpty();
}

} // namespace

namespace {
// A JSON body sent with POST: no redirect, 60 s for the whole answer.
void postJson(QNetworkAccessManager *network, const QUrl &url, const QByteArray &body,
              std::function<void(int, const QString &)> done)
{
    QNetworkRequest request(url);
    refuseRedirects(request);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = network->post(request, body);
    RequestDeadline::arm(reply, 60000, Scheduler::shared());
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid())
            done(status.toInt(), QString());
        else
            done(0, reply->errorString());
    });
}

} // namespace

FeatureCores::FeatureCores()
{
    agentMode = std::make_unique<AgentModeController>();
    CommandModeController::Services command;
    // No intent router in this program: routing is not available, so the mode
    // cannot be entered and says so.
    command.isAgentEngaged = [] { return AgentModeController::isEngaged(); };
    command.setStatusItemBadge = [](bool on) {
        if (AppDelegate *d = AppDelegate::shared())
            d->setStatusItemBadge(on);
    };
    command.showToast = [](const QString &message, ToastType type, double seconds) {
        if (ContentViewModel *vm = runningViewModel())
            vm->showToastMessage(message, type, seconds);
    };
    command.isRecording = [] {
        ContentViewModel *vm = runningViewModel();
        return vm && vm->isRecording();
    };
    command.cancelRecording = [] {
        if (ContentViewModel *vm = runningViewModel())
            vm->cancelRecording();
    };
    commandMode = std::make_unique<CommandModeController>(std::move(command));
    timeTracker = std::make_unique<AppTimeTracker>(
        AppTimeTracker::Services{FrontmostApplication::shared(), UserDefaults::standard(), Clock::shared(),
                                 Scheduler::shared(), isSignedIn, AppTimeTracker::defaultFileName()});
    network.reset(newNetworkAccessManager());
    QNetworkAccessManager *nam = network.get();
    NotificationService::Services ns{UserNotificationCenter::shared(), UserDefaults::standard(), {}, {}, {}, {}, {}};
    ns.openUrl = [](const QUrl &url) { return UrlOpener::shared().open(url); };
    ns.post = [nam](const QUrl &url, const QByteArray &body, std::function<void(int, const QString &)> done) {
        postJson(nam, url, body, std::move(done));
    };
    // The desktop's notification server has no per-application switch, so
    // notifications are never reported as turned off and the alert that says
    // so has no occasion here.
    notifications = std::make_unique<NotificationService>(std::move(ns));
}

FeatureCores::~FeatureCores() = default;

void connectFeatureCores(AppDelegate::Hooks &h, FeatureCores &cores)
{
    h.configureClipboardPackage = [] {
        HoldwellConfig::setStorageFolderName(QStringLiteral("Vantorix/ClipboardHistory"));
        HoldwellConfig::enableSharedHistory(QStringLiteral("vantorix"));
        HoldwellConfig::setShouldDismissRecentOnPaste([] { return AppSettings::shared().dismissRecentOnPaste(); });
    };
    NotificationService *notifications = cores.notifications.get();
    h.configureNotificationService = [notifications] {
        notifications->configure();
        // The service's desktop alerts arrive over the transcription socket,
        // which the view model opens later in the launch; its messages come
        // only once the launch has returned to the event loop, so the socket
        // is not made here, ahead of the status item.
        QTimer::singleShot(0, notifications, [notifications] {
            WebSocketService &socket = WebSocketService::shared();
            QPointer<NotificationService> service(notifications);
            socket.onServerNotification = [service](const QVariantMap &m) {
                if (service)
                    service->showServerNotification(m);
            };
            socket.onHitlPrompt = [](const QVariantMap &) {
                verboseLog(QStringLiteral("[NotificationService] approval card: not available"));
            };
        });
    };
    AgentModeController *agent = cores.agentMode.get();
    CommandModeController *command = cores.commandMode.get();
    AppTimeTracker *tracker = cores.timeTracker.get();
    h.attachAgentAndCommandMode = [agent, command](ContentViewModel &vm) {
        agent->viewModel = &vm;
        command->viewModel = &vm;
    };
    h.startTimeTracking = [tracker] { tracker->start(); };
    h.timeTrackerRecording = [tracker] { return tracker->isRecording(); };
    h.closeTimeTrackerSession = [tracker] {
        tracker->closeCurrentSession(Clock::shared().now());
        tracker->savePending();
        tracker->flush();
    };
    h.clearHistoryOnQuit = [] { return AppSettings::shared().clearHistoryOnQuit(); };
    h.agentActive = [agent] { return agent->isActive(); };
    h.deactivateAgent = [agent] { agent->deactivate(); };
    h.commandModeActive = [command] { return command->isActive(); };
    h.startCommandMode = [command] { command->start(); };
    h.stopCommandMode = [command](const QString &reason) { command->stop(reason); };
}

} // namespace wiring

#include "app/FeatureCoresWiring.h"
#include "app/TimeTrackingWiring.h"

#include "app/ClipboardAIWiring.h"
#include "app/ClipboardStoreWiring.h"

#include "app/AppServices.h"
#include "app/AgentWiring.h"
#include "app/RunningDelegate.h"

#include "shell/AppDelegate.h"
#include "shell/FeatureRoles.h"
#include "app/ServiceWiring.h"
#include "app/FeatureContext.h"
#include "shell/ShellSettings.h"

#include "Holdwell/store/core/HoldwellConfig.h"
#include "agent/core/AgentModeController.h"
#include "agent/core/NotificationService.h"
#include "audio/DictationSounds.h"
#include "api/APIService.h"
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

ContentViewModel *runningViewModel(const RunningDelegate &delegate)
{
    AppDelegate *d = delegate.get();
    return d ? d->viewModel() : nullptr;
}

} // namespace

namespace {
// A JSON body sent with POST: no redirect, 60 s for the whole answer.
void postJson(QNetworkAccessManager *network, Scheduler &scheduler, const QUrl &url, const QByteArray &body,
              std::function<void(int, const QString &)> done)
{
    QNetworkRequest request(url);
    refuseRedirects(request);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = network->post(request, body);
    RequestDeadline::arm(reply, 60000, scheduler);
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

FeatureCores::FeatureCores(AppServices &app, const RunningDelegate &running)
    : app(app), clipboardStore(std::make_unique<ClipboardStoreParts>(app)),
      clipboardAskAI(std::make_unique<ClipboardAskAI>(app, *clipboardStore))
{
    const RunningDelegate *delegate = &running;
    agentMode = &app.voiceAgent().controller();
    CommandModeController::Services command;
    // The intent router and the listening cycle come with the voice commands'
    // feature; without it routing is not available and the mode says so.
    CommandModeListening *const *listening = &commandModeListening;
    command.isRoutingAvailable = [listening] { return *listening && (*listening)->isRoutingAvailable(); };
    command.beginListening = [listening] {
        if (*listening)
            (*listening)->begin();
    };
    command.stopListening = [listening] {
        if (*listening)
            (*listening)->end();
    };
    command.isAgentEngaged = [agent = agentMode] { return agent->isActive(); };
    command.setStatusItemBadge = [delegate](bool on) {
        if (AppDelegate *d = delegate->get())
            d->setStatusItemBadge(on);
    };
    command.showToast = [delegate](const QString &message, ToastType type, double seconds) {
        if (ContentViewModel *vm = runningViewModel(*delegate))
            vm->showToastMessage(message, type, seconds);
    };
    command.isRecording = [delegate] {
        ContentViewModel *vm = runningViewModel(*delegate);
        return vm && vm->isRecording();
    };
    command.cancelRecording = [delegate] {
        if (ContentViewModel *vm = runningViewModel(*delegate))
            vm->cancelRecording();
    };
    commandMode = std::make_unique<CommandModeController>(std::move(command));
    timeTracker = makeTimeTracker(app);
    QNetworkAccessManager *nam = &app.network();
    NotificationService::Services ns{
        app.userNotifications(), UserDefaults::standard(), {}, {}, {}, {}, {}, nullptr, {}, {}};
    ns.openUrl = [&app](const QUrl &url) { return app.urlOpener().open(url); };
    ns.post = [nam, scheduler = &app.scheduler()](const QUrl &url, const QByteArray &body,
                                                  std::function<void(int, const QString &)> done) {
        postJson(nam, *scheduler, url, body, std::move(done));
    };
    approvalCards = std::make_unique<ApprovalCardSlot>(app.windowSurfaces());
    ns.cards = approvalCards.get();
    ns.webOrigin = [&app] { return app.api().webOrigin(); };
    ns.playAlertSound = [&app] { app.sounds().playApprovalAlert(); };
    // The desktop's notification server has no per-application switch, so
    // notifications are never reported as turned off and the alert that says
    // so has no occasion here.
    notifications = std::make_unique<NotificationService>(std::move(ns));
}

FeatureCores::~FeatureCores() = default;

namespace {

class ClipboardPackage : public Feature {
public:
    explicit ClipboardPackage(AppServices &app) : m_app(app) {}
    QString name() const override { return QStringLiteral("clipboard package"); }
    void start() override
    {
        HoldwellConfig::setStorageFolderName(QStringLiteral("Vantorix/ClipboardHistory"));
        HoldwellConfig::enableSharedHistory(QStringLiteral("vantorix"));
        AppServices *app = &m_app;
        HoldwellConfig::setShouldDismissRecentOnPaste([app] { return app->settings().dismissRecentOnPaste(); });
    }

private:
    AppServices &m_app;
};

class Notifications : public Feature {
public:
    Notifications(AppServices &app, NotificationService &service) : m_app(app), m_service(&service) {}
    QString name() const override { return QStringLiteral("notification service"); }
    void start() override
    {
        NotificationService *notifications = m_service;
        notifications->configure();
        // The service's desktop alerts arrive over the transcription socket,
        // which the view model opens later in the launch; its messages come
        // only once the launch has returned to the event loop, so the socket
        // is not made here, ahead of the status item.
        AppServices *app = &m_app;
        QTimer::singleShot(0, notifications, [app, notifications] {
            WebSocketService &socket = app->socket();
            QObject::connect(&socket, &WebSocketService::serverNotificationReceived, notifications,
                             &NotificationService::showServerNotification);
            QObject::connect(&socket, &WebSocketService::hitlPromptReceived, notifications,
                             &NotificationService::handleHitlPrompt);
        });
    }

private:
    AppServices &m_app;
    NotificationService *m_service;
};

class AgentAndCommandMode : public Feature, public shellroles::Agent, public shellroles::CommandMode {
public:
    AgentAndCommandMode(AgentModeController &agent, CommandModeController &command,
                        const shellroles::Dictation &dictation)
        : m_agent(agent), m_command(command), m_dictation(dictation)
    {}
    QString name() const override { return QStringLiteral("agent and command mode"); }
    void start() override
    {
        if (ContentViewModel *vm = m_dictation.viewModel()) {
            m_agent.viewModel = vm;
            m_command.viewModel = vm;
        }
    }
    Busy busy() const override { return m_agent.isActive() || m_command.isActive() ? Busy::Busy : Busy::No; }
    bool isAgentActive() const override { return m_agent.isActive(); }
    void deactivateAgent() override { m_agent.deactivate(); }
    bool isCommandModeActive() const override { return m_command.isActive(); }
    void startCommandMode() override { m_command.start(); }
    void stopCommandMode(const QString &reason) override { m_command.stop(reason); }

private:
    AgentModeController &m_agent;
    CommandModeController &m_command;
    const shellroles::Dictation &m_dictation;
};

} // namespace

std::unique_ptr<Feature> notificationServiceFeature(const FeatureContext &context)
{
    FeatureCores &cores = context.cores;
    return std::make_unique<Notifications>(cores.app, *cores.notifications);
}

std::unique_ptr<Feature> clipboardPackageFeature(const FeatureContext &context)
{
    return std::make_unique<ClipboardPackage>(context.services);
}

std::unique_ptr<Feature> agentAndCommandModeFeature(const FeatureContext &context)
{
    FeatureCores &cores = context.cores;
    const shellroles::Dictation &dictation = context.dictation;
    return std::make_unique<AgentAndCommandMode>(*cores.agentMode, *cores.commandMode, dictation);
}

} // namespace wiring

#include "app/NotificationServiceWiring.h"

#include "app/AgentWiring.h"
#include "app/AppServices.h"
#include "app/FeatureContext.h"

#include "agent/core/NotificationService.h"
#include "api/APIService.h"
#include "api/NetworkAccess.h"
#include "api/RequestDeadline.h"
#include "audio/DictationSounds.h"
#include "transcription/WebSocketService.h"

#include "platform/Clock.h"
#include "platform/UrlOpener.h"
#include "platform/UserDefaults.h"
#include "platform/UserNotificationCenter.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace wiring {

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

class Notifications : public Feature {
public:
    explicit Notifications(AppServices &app)
        : m_app(app), m_approvalCards(std::make_unique<ApprovalCardSlot>(app.windowSurfaces()))
    {
        QNetworkAccessManager *nam = &app.network();
        NotificationService::Services ns{app.userNotifications(), app.defaults(), {}, {}, {}, {}, {}, nullptr, {}, {}};
        ns.openUrl = [&app](const QUrl &url) { return app.urlOpener().open(url); };
        ns.post = [nam, scheduler = &app.scheduler()](const QUrl &url, const QByteArray &body,
                                                      std::function<void(int, const QString &)> done) {
            postJson(nam, *scheduler, url, body, std::move(done));
        };
        ns.cards = m_approvalCards.get();
        ns.webOrigin = [&app] { return app.api().webOrigin(); };
        ns.playAlertSound = [&app] { app.sounds().playApprovalAlert(); };
        // The desktop's notification server has no per-application switch, so
        // notifications are never reported as turned off and the alert that says
        // so has no occasion here.
        m_service = std::make_unique<NotificationService>(std::move(ns));
    }
    QString name() const override { return QStringLiteral("notification service"); }
    void start() override
    {
        NotificationService *notifications = m_service.get();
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
    std::unique_ptr<ApprovalCardSlot> m_approvalCards;
    std::unique_ptr<NotificationService> m_service;
};

} // namespace

std::unique_ptr<Feature> notificationServiceFeature(const FeatureContext &context)
{
    return std::make_unique<Notifications>(context.services);
}

} // namespace wiring

#pragma once
// The application's desktop notifications: at launch it becomes the handler
// of the notification centre's responses, registers the notification
// categories and checks that notifications can be shown (asking when that is
// not determined, and telling the user once when they are turned off). It
// posts the service's desktop alerts, opens a clicked alert's link and sends
// the answers of approval notifications.
//
// Links are opened only when they are http(s); an answer goes only to an
// https address (http only on this machine), since it carries the approval's
// token. Main thread.

#include "agent/core/ApprovalPrompt.h"
#include "foundation/ToastType.h"

#include "platform/UserNotificationCenter.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>

class UserDefaults;

class NotificationService : public QObject {
    Q_OBJECT
public:
    struct Services {
        UserNotificationCenter &center;
        UserDefaults &defaults;
        // Opens a link in the default browser; false when it could not.
        std::function<bool(const QUrl &)> openUrl;
        // Sends a JSON body with POST (60 s time-out); the answer's HTTP status,
        // or the error's description.
        std::function<void(const QUrl &, const QByteArray &body,
                           std::function<void(int status, const QString &error)> done)>
            post;
        // The alert that notifications are off, with its "Open Settings" choice.
        std::function<void()> showNotificationsOffAlert;
        // Brings the application to the front.
        std::function<void()> activateApplication;
        // A fresh identifier in its upper-case text form.
        std::function<QString()> makeUUID;
        // The approval card; none: prompts are not shown ("not available").
        ApprovalCards *cards = nullptr;
        // The service's web origin at this moment (the default resume address's).
        std::function<QString()> webOrigin;
        // Plays the "Glass" sound that announces a new approval card; none: silent.
        std::function<void()> playAlertSound;
    };

    static inline const QString kAnswerFailed = QStringLiteral("Couldn't send your answer. Try again.");

    explicit NotificationService(Services services, QObject *parent = nullptr);

    // The categories, each with its actions, that configure() registers.
    static QList<NotificationCategory> categories();

    void configure();
    // A "notification" message of the service: shown as a desktop notification.
    void showServerNotification(const QVariantMap &message);
    // What the user did with one of our notifications.
    void handleNotificationResponse(const NotificationResponse &response);
    // A "hitl_prompt" message of the service: shown as the approval card.
    void handleHitlPrompt(const QVariantMap &message);
    // The answer to an approval prompt; returns at once. `failed` runs when it
    // did not arrive (no answer, or one that is not 2xx).
    void sendHitlResponse(const QString &respondURL, const QString &token, const QString &kind,
                          const std::optional<QString> &choice, const std::optional<QString> &text,
                          std::function<void()> failed = {});
    void closeHitlPanel();
    // The default resume address: the web origin and "/api/vantorix/workflows/runs/resume".
    QString defaultRespondURL() const;
    // Shows the notifications-off alert unless it was shown before.
    void showNotificationSettingsNudge();

    // http(s) links only.
    static bool isOpenableLink(const QUrl &url);
    // https anywhere, http only to this machine.
    static bool isAnswerAddress(const QUrl &url);

private:
    // False when the run has no card to show it on.
    bool showCard(const ApprovalPrompt &prompt);

    Services m_s;
    quint64 m_prompt = 0; // the prompt on the card; a newer one replaces it
};

#pragma once
// Desktop notifications through the desktop's notification server
// (org.freedesktop.Notifications on the session bus). Every call is
// asynchronous; answers come back on the main thread.
//
// The server has no permission of its own to ask for: notifications can be
// shown while a server answers, and "not determined" stands for no server.
// Actions of a category become the notification's action buttons (a reply
// field has no counterpart there and is left out); a click on the
// notification itself is the "default" action.

#include "platform/UserNotificationCenter.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QHash>
#include <QStringList>
#include <QObject>
#include <vector>

class FreedesktopNotificationCenter : public QObject, protected QDBusContext, public UserNotificationCenter {
    Q_OBJECT
public:
    explicit FreedesktopNotificationCenter(QDBusConnection bus, QObject *parent = nullptr);

    void setResponseHandler(std::function<void(const NotificationResponse &)> handler) override;
    void setCategories(const QList<NotificationCategory> &categories) override;
    void authorizationStatus(std::function<void(Authorization)> answer) override;
    void requestAuthorization(std::function<void(bool granted, std::optional<QString> error)> answer) override;
    void add(const NotificationRequest &request, std::function<void(std::optional<QString> error)> done) override;

    // The action buttons of a request: identifier and title pairs, the click first.
    QStringList actionsFor(const QString &categoryIdentifier) const;
    // What the server can do ("body-markup", "actions", "sound" …), asked once;
    // empty when it does not answer.
    void capabilities(std::function<void(const QStringList &)> answer);
    // A body for a server that reads markup: "&", "<" and ">" as entities.
    static QString escapedBody(const QString &body);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    // Whether the signal being delivered comes from the server that showed `id`.
    bool fromItsServer(uint id) const;
    void askServer(std::function<void(std::optional<QString> error)> answer);
    void notify(const NotificationRequest &request, const QStringList &capabilities,
                std::function<void(std::optional<QString> error)> done);

    QDBusConnection m_bus;
    std::function<void(const NotificationResponse &)> m_handler;
    QList<NotificationCategory> m_categories;
    struct Shown {
        QVariantMap userInfo;
        QString server; // the unique bus name of the server that showed it
    };
    QHash<uint, Shown> m_shown; // notifications on screen
    std::optional<QStringList> m_capabilities;
    std::vector<std::function<void(const QStringList &)>> m_capabilityWaiters;
};

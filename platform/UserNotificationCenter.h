#pragma once
// Desktop notifications: the categories of actions a notification may carry,
// posting one, whether notifications can be shown, and what the user did with
// one (a click or an action), delivered to one response handler.
//
// Implementations: memory/MemoryUserNotificationCenter (tests, headless runs)
// records what it was given and lets a test answer; linux/FreedesktopNotificationCenter
// talks to the desktop's notification server (org.freedesktop.Notifications)
// over the session bus, never waiting on it. Every answer arrives on the main
// thread; nothing here blocks.

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

struct NotificationAction {
    QString identifier;
    QString title;
    bool destructive = false;
    // A reply field with a button; its text comes back with the response.
    bool textInput = false;
    QString textButtonTitle;
    QString textPlaceholder;
    bool operator==(const NotificationAction &) const = default;
};

struct NotificationCategory {
    QString identifier;
    QList<NotificationAction> actions;
    bool operator==(const NotificationCategory &) const = default;
};

struct NotificationRequest {
    QString identifier;
    QString title;
    std::optional<QString> body;
    QString categoryIdentifier;
    QVariantMap userInfo;
    bool sound = true; // the desktop's default notification sound
};

struct NotificationResponse {
    static inline const QString defaultAction = QStringLiteral("default");
    // defaultAction for a click on the notification itself.
    QString actionIdentifier;
    QVariantMap userInfo;
    std::optional<QString> userText; // the reply of a text-input action
};

class UserNotificationCenter {
public:
    enum class Authorization { NotDetermined, Denied, Authorized };

    virtual ~UserNotificationCenter() = default;

    // The one handler of responses (replaces the previous one).
    virtual void setResponseHandler(std::function<void(const NotificationResponse &)> handler) = 0;
    // Replaces the categories registered before.
    virtual void setCategories(const QList<NotificationCategory> &categories) = 0;
    virtual void authorizationStatus(std::function<void(Authorization)> answer) = 0;
    // Asks for permission to notify; the answer says whether notifications can
    // be shown, or the reason they cannot.
    virtual void requestAuthorization(std::function<void(bool granted, std::optional<QString> error)> answer) = 0;
    // Shows the notification at once; `done` gets the reason when that failed.
    virtual void add(const NotificationRequest &request, std::function<void(std::optional<QString> error)> done) = 0;
};

// The choice when nothing is wired (a headless run): shows nothing and says why.
class UnavailableUserNotificationCenter : public UserNotificationCenter {
public:
    void setResponseHandler(std::function<void(const NotificationResponse &)>) override {}
    void setCategories(const QList<NotificationCategory> &) override {}
    void authorizationStatus(std::function<void(Authorization)> answer) override
    {
        answer(Authorization::NotDetermined);
    }
    void requestAuthorization(std::function<void(bool, std::optional<QString>)> answer) override
    {
        answer(false, QStringLiteral("no notification service"));
    }
    void add(const NotificationRequest &, std::function<void(std::optional<QString>)> done) override
    {
        if (done)
            done(QStringLiteral("no notification service"));
    }
};

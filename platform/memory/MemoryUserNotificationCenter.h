#pragma once
// Desktop notifications in memory: what was registered and posted, an
// authorisation a test sets, and responses a test gives.

#include "platform/UserNotificationCenter.h"

class MemoryUserNotificationCenter : public UserNotificationCenter {
public:
    void setResponseHandler(std::function<void(const NotificationResponse &)> handler) override
    {
        m_handler = std::move(handler);
    }
    void setCategories(const QList<NotificationCategory> &c) override { categories = c; }
    void authorizationStatus(std::function<void(Authorization)> answer) override { answer(authorization); }
    void requestAuthorization(std::function<void(bool, std::optional<QString>)> answer) override
    {
        ++authorizationRequests;
        if (grantOnRequest)
            authorization = Authorization::Authorized;
        answer(grantOnRequest, std::nullopt);
    }
    void add(const NotificationRequest &request, std::function<void(std::optional<QString>)> done) override
    {
        posted << request;
        if (done)
            done(addError);
    }

    // The user clicks or acts on a notification.
    void respond(const NotificationResponse &response)
    {
        if (m_handler)
            m_handler(response);
    }
    bool hasResponseHandler() const { return bool(m_handler); }

    Authorization authorization = Authorization::Authorized;
    bool grantOnRequest = true;
    std::optional<QString> addError;
    int authorizationRequests = 0;
    QList<NotificationCategory> categories;
    QList<NotificationRequest> posted;

private:
    std::function<void(const NotificationResponse &)> m_handler;
};

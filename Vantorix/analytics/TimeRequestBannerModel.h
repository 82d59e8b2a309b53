#pragma once
// The one-line notice that a workspace asks to see the user's time per app:
// the first pending request of the account's time settings, loaded each time
// the banner comes on screen; nothing for a signed-out user, and a failed
// load shows nothing and keeps what was shown.

#include "analytics/AnalyticsClient.h"

#include <QObject>
#include <functional>

class TimeRequestBannerModel : public QObject {
    Q_OBJECT
public:
    TimeRequestBannerModel(AnalyticsClient &client, std::function<bool()> isSignedIn, QObject *parent = nullptr);

    void load();
    const QList<TimeSettingsResponse::Workspace> &requests() const { return m_requests; }
    // "Your workspace asks to see your time per app."; empty without a request.
    QString message() const;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> runLoad();

    AnalyticsClient &m_client;
    std::function<bool()> m_isSignedIn;
    QList<TimeSettingsResponse::Workspace> m_requests;
};

#pragma once
// The stand-in service on free ports, memory platform services, and a REST
// client pointed at the stand-in.

#include "ApiFixture.h"
#include "support/InstalledCredentials.h"
#include "support/InstalledSession.h"
#include "support/InstalledSettings.h"
#include "platform/Clock.h"

#include "api/APIService.h"
#include "devservice/DevService.h"

#include "platform/Platform.h"
#include "platform/UserDefaults.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <memory>

namespace accounttest {

using apitest::run;

struct StandIn {
    platform::MemoryServices platform;
    devservice::DevService service{{0, 0, true}};
    std::unique_ptr<APIService> api;

    StandIn()
    {
        if (!service.start())
            qFatal("the stand-in did not start");
        UserDefaults::standard().setBool("useLocalServer", true);
        UserDefaults::standard().setString("localNodeURL", service.apiBaseUrl().toString());
        api = std::make_unique<APIService>(
            APIService::Services{testsupport::installedSettings, Scheduler::shared(),
                                 testsupport::installedCredentials(), testsupport::installedSession()},
            APIService::Origins{service.apiBaseUrl().toString(), service.webBaseUrl().toString()});
    }
    // A signed-in session stored the way a sign-in stores it.
    void storeSession(const QString &email)
    {
        const auto s = service.signIn(email, testsupport::installedSession().deviceID());
        VantorixConnectSession session;
        session.success = true;
        session.access_token = s.token;
        session.user_id = s.userId;
        session.email = email;
        api->storeSession(session, email);
    }
};

// A GET without following redirects; the answer's status and Location.
inline std::pair<int, QString> getWithoutRedirect(const QUrl &url)
{
    QNetworkAccessManager nam;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = nam.get(request);
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000))
        reply->abort(); // no answer: status 0, no Location
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString location = QString::fromUtf8(reply->rawHeader("Location"));
    reply->deleteLater();
    return {status, location};
}

} // namespace accounttest

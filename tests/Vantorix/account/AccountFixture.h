#pragma once
// The stand-in service on free ports, memory platform services, an access-token
// store and session manager over them, and a REST client pointed at the
// stand-in.

#include "ApiFixture.h"
#include "MemorySession.h"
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
    MemorySession session{platform};
    devservice::DevService service{{0, 0, true}};
    std::unique_ptr<APIService> api;

    StandIn()
    {
        if (!service.start())
            qFatal("the stand-in did not start");
        platform.defaults().setBool("useLocalServer", true);
        platform.defaults().setString("localNodeURL", service.apiBaseUrl().toString());
        api = std::make_unique<APIService>(
            APIService::Services{[this]() -> UserDefaults & { return platform.defaults(); }, platform.clock(),
                                 session.credentials, session.manager},
            APIService::Origins{service.apiBaseUrl().toString(), service.webBaseUrl().toString()});
    }
    // A signed-in session stored the way a sign-in stores it.
    void storeSession(const QString &email)
    {
        const auto s = service.signIn(email, session.manager.deviceID());
        VantorixConnectSession signedIn;
        signedIn.success = true;
        signedIn.access_token = s.token;
        signedIn.user_id = s.userId;
        signedIn.email = email;
        api->storeSession(signedIn, email);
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

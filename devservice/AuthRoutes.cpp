// Sign-in by e-mail code or connect token, renewal by device id, disconnection.

#include "devservice/BodyFields.h"
#include "devservice/DevService.h"
#include "devservice/RouteHelpers.h"
#include "devservice/Routes.h"

#include <QHttpServerRequest>

namespace devservice::routes {

namespace {

QJsonObject connectSession(DevServiceState &state, const Session &session)
{
    const User *user = state.userById(session.userId);
    QJsonObject o{{QStringLiteral("success"), true},
                  {QStringLiteral("access_token"), session.token},
                  {QStringLiteral("user_id"), session.userId}};
    if (user) {
        o.insert(QStringLiteral("email"), user->email);
        o.insert(QStringLiteral("is_academic"), user->isAcademic);
        o.insert(QStringLiteral("is_premium"), user->isPremium);
        o.insert(QStringLiteral("company_id"), user->companyId);
    }
    return o;
}

bool plausibleEmail(const QString &email)
{
    const QString e = email.trimmed();
    const qsizetype at = e.indexOf(QLatin1Char('@'));
    return at > 0 && at < e.size() - 1 && !e.contains(QLatin1Char(' '));
}

} // namespace

void installAuth(DevService &service)
{
    DevServiceState &state = service.state();
    using Auth = DevService::Auth;

    service.addRoute("POST", "/vantorix/auth/email/start", Auth::None, [&state](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        BodyFields f(body);
        const auto email = f.string(QStringLiteral("email"), true);
        if (!f.ok())
            return Reply::error(400, f.error());
        if (!plausibleEmail(*email))
            return Reply::error(400, QStringLiteral("Please enter a valid email address"));
        state.startEmailSignIn(*email);
        return Reply::json(QJsonObject{{QStringLiteral("success"), true},
                                       {QStringLiteral("message"), QStringLiteral("Check your email for the code")}});
    });

    service.addRoute("POST", "/vantorix/auth/email/verify", Auth::None, [&state](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        BodyFields f(body);
        const auto email = f.string(QStringLiteral("email"), true);
        const auto code = f.string(QStringLiteral("code"), true);
        const auto device = f.string(QStringLiteral("device_id"), true);
        if (!f.ok())
            return Reply::error(400, f.error());
        QString error;
        const auto session = state.verifyEmailCode(*email, *code, *device, &error);
        if (!session)
            return Reply::error(400, error);
        const User *user = state.userById(session->userId);
        return Reply::json(QJsonObject{{QStringLiteral("access_token"), session->token},
                                       {QStringLiteral("user_id"), session->userId},
                                       {QStringLiteral("email"), user->email},
                                       {QStringLiteral("company_id"), user->companyId}});
    });

    // Sign-in with a connect token (no Authorization), or renewal of the bearer's
    // session for its device.
    service.addRoute("POST", "/vantorix/connect-device", Auth::None, [&state](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        BodyFields f(body);
        const auto device = f.string(QStringLiteral("device_id"), true);
        const auto connectToken = f.string(QStringLiteral("connect_token"), false);
        if (!f.ok())
            return Reply::error(400, f.error());
        if (connectToken) {
            const auto session = state.redeemConnectToken(*connectToken, *device);
            if (!session)
                return Reply::error(401, QStringLiteral("Invalid or expired connect token"));
            return Reply::json(connectSession(state, *session));
        }
        const auto session = state.renew(call.request->value("Authorization"), *device);
        if (!session)
            return Reply::error(401, QStringLiteral("Session cannot be renewed"));
        return Reply::json(connectSession(state, *session));
    });

    service.addRoute("POST", "/vantorix/disconnect-device", Auth::Bearer, [&state](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        BodyFields f(body);
        const auto device = f.string(QStringLiteral("device_id"), true);
        if (!f.ok())
            return Reply::error(400, f.error());
        const Session caller = *call.session; // the pointer dies with the erase below
        state.endSessionsOfDevice(caller.userId, *device);
        state.revokeToken(caller.token, false);
        return Reply::json(QJsonObject{{QStringLiteral("success"), true}});
    });
}

} // namespace devservice::routes

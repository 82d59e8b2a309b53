// Profile, account deletion, usage, subscription, plans, contexts, runtime config.

#include "devservice/BodyFields.h"
#include "devservice/DevService.h"
#include "devservice/RouteHelpers.h"
#include "devservice/Routes.h"

namespace devservice::routes {

namespace {

QJsonObject profileJson(const User &user, const Session &session)
{
    QJsonObject o{{QStringLiteral("id"), user.id}, {QStringLiteral("email"), user.email}};
    if (!session.deviceId.isEmpty())
        o.insert(QStringLiteral("device_id"), session.deviceId);
    if (user.testedTypingWpm)
        o.insert(QStringLiteral("tested_typing_wpm"), *user.testedTypingWpm);
    if (!user.firstName.isEmpty())
        o.insert(QStringLiteral("first_name"), user.firstName);
    if (!user.lastName.isEmpty())
        o.insert(QStringLiteral("last_name"), user.lastName);
    if (!user.profilePic.isEmpty())
        o.insert(QStringLiteral("profile_pic"), user.profilePic);
    return o;
}

} // namespace

void installAccount(DevService &service)
{
    DevServiceState &state = service.state();
    using Auth = DevService::Auth;

    service.addRoute("GET", "/vantorix/user/me", Auth::Bearer, [&state](Call &call) {
        const User *user = state.userById(call.session->userId);
        if (!user)
            return Reply::error(404, QStringLiteral("User not found"));
        return Reply::json(profileJson(*user, *call.session));
    });

    service.addRoute("PUT", "/vantorix/user/me", Auth::Bearer, [&state](Call &call) {
        User *user = state.userById(call.session->userId);
        if (!user)
            return Reply::error(404, QStringLiteral("User not found"));
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        BodyFields f(body);
        const auto wpm = f.integer(QStringLiteral("tested_typing_wpm"), true);
        if (!f.ok())
            return Reply::error(400, f.error());
        if (*wpm < 1 || *wpm > 400)
            return Reply::error(400, QStringLiteral("\"tested_typing_wpm\" must be between 1 and 400"));
        user->testedTypingWpm = *wpm;
        return Reply::json(profileJson(*user, *call.session));
    });

    service.addRoute("DELETE", "/vantorix/account", Auth::Bearer, [&state](Call &call) {
        const User *user = state.userById(call.session->userId);
        if (!user)
            return Reply::json(QJsonObject{{QStringLiteral("success"), false},
                                           {QStringLiteral("error"), QStringLiteral("Account not found")}},
                               404);
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        BodyFields f(body);
        const auto confirm = f.string(QStringLiteral("confirm"), true);
        if (!f.ok())
            return Reply::error(400, f.error());
        if (confirm->compare(user->email, Qt::CaseInsensitive) != 0)
            return Reply::error(400, QStringLiteral("Confirmation does not match the account"));
        state.deleteUser(user->id);
        return Reply::json(
            QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("account"), QStringLiteral("deleted")}});
    });

    service.addRoute("GET", "/vantorix/user/{}/status", Auth::Bearer, [&state](Call &call) {
        const User *user = state.userById(call.session->userId);
        const UserData &d = state.data(call.session->userId);
        if (d.usage)
            return Reply::json(*d.usage);
        qint64 words = 0;
        for (const QJsonObject &t : d.transcriptions)
            words += t.value(QStringLiteral("word_count")).toInteger();
        QJsonObject o{{QStringLiteral("transcriptions_used"), qint64(d.transcriptions.size())},
                      {QStringLiteral("words_used"), words},
                      {QStringLiteral("usage_unit"), QStringLiteral("words")},
                      {QStringLiteral("is_premium"), user && user->isPremium}};
        if (!(user && user->isPremium)) {
            o.insert(QStringLiteral("usage_limit"), kFreeWordLimit);
            o.insert(QStringLiteral("words_remaining"), std::max<qint64>(0, kFreeWordLimit - words));
        }
        return Reply::json(o);
    });

    service.addRoute("GET", "/vantorix/subscription", Auth::Bearer,
                     [&state](Call &call) { return Reply::json(state.data(call.session->userId).subscription); });

    service.addRoute("GET", "/vantorix/plans", Auth::Bearer, [&state](Call &call) {
        const UserData &d = state.data(call.session->userId);
        return Reply::json(QJsonObject{{QStringLiteral("plans"), d.plans ? *d.plans : state.plans}});
    });

    service.addRoute("GET", "/vantorix/contexts", Auth::Bearer,
                     [&state](Call &call) { return Reply::json(state.data(call.session->userId).contexts); });

    // Read before sign-in: no credentials.
    service.addRoute("GET", "/vantorix/runtime-config", Auth::None,
                     [&state](Call &) { return Reply::json(state.runtimeConfig); });
}

} // namespace devservice::routes

// "/__control/..." on the API port: the test harness's handles on the service.
// Mounted only when the service runs with testControl (--test-control).

#include "devservice/BodyFields.h"
#include "devservice/DevService.h"
#include "devservice/RouteHelpers.h"
#include "devservice/Routes.h"

#include <QJsonDocument>

namespace devservice::routes {

namespace {

Reply done()
{
    return Reply::json(QJsonObject{{QStringLiteral("success"), true}});
}

QJsonObject headersJson(const RecordedRequest &r)
{
    QJsonObject headers;
    for (const auto &h : r.headers)
        headers.insert(QString::fromLatin1(h.first).toLower(), QString::fromLatin1(h.second));
    return headers;
}

QJsonObject recordJson(const RecordedRequest &r)
{
    QJsonObject o{{QStringLiteral("origin"), r.origin},
                  {QStringLiteral("method"), r.method},
                  {QStringLiteral("path"), r.path},
                  {QStringLiteral("headers"), headersJson(r)},
                  {QStringLiteral("body"), QString::fromUtf8(r.body)},
                  {QStringLiteral("status"), r.status},
                  {QStringLiteral("at"), DevServiceState::timestamp(r.at)}};
    const QJsonDocument doc = QJsonDocument::fromJson(r.body);
    if (!doc.isNull())
        o.insert(QStringLiteral("json"), doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()));
    if (!r.formFields.isEmpty()) {
        QJsonObject fields;
        for (auto it = r.formFields.begin(); it != r.formFields.end(); ++it)
            fields.insert(it.key(), it.value());
        o.insert(QStringLiteral("form_fields"), fields);
        o.insert(QStringLiteral("form_file_size"), r.formFile.size());
    }
    return o;
}

} // namespace

void installControl(DevService &service)
{
    DevServiceState &state = service.state();
    using Auth = DevService::Auth;

    service.addRoute("GET", "/__control/email-code", Auth::None, [&service](Call &call) {
        const QString code = service.emailCode(call.query.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded));
        if (code.isEmpty())
            return Reply::error(404, QStringLiteral("No pending code"));
        return Reply::json(QJsonObject{{QStringLiteral("code"), code}});
    });

    // The account the web sign-in page signs in.
    service.addRoute("POST", "/__control/web-login", Auth::None, [&state](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body) || !body.value(QStringLiteral("email")).isString())
            return badBody(QStringLiteral("\"email\" is required"));
        state.webLoginEmail = body.value(QStringLiteral("email")).toString();
        return done();
    });

    // One account's subscription, usage status and price list, each served as given.
    service.addRoute("POST", "/__control/account-plan", Auth::None, [&state](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body) || !body.value(QStringLiteral("email")).isString())
            return badBody(QStringLiteral("\"email\" is required"));
        UserData &d = state.data(state.userForEmail(body.value(QStringLiteral("email")).toString()).id);
        if (body.value(QStringLiteral("subscription")).isObject())
            d.subscription = body.value(QStringLiteral("subscription")).toObject();
        if (body.value(QStringLiteral("usage")).isObject())
            d.usage = body.value(QStringLiteral("usage")).toObject();
        if (body.value(QStringLiteral("plans")).isArray())
            d.plans = body.value(QStringLiteral("plans")).toArray();
        return done();
    });

    // One account's names and picture, as "/vantorix/user/me" serves them;
    // a member left out keeps its value, an empty text clears it.
    service.addRoute("POST", "/__control/profile", Auth::None, [&state](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body) || !body.value(QStringLiteral("email")).isString())
            return badBody(QStringLiteral("\"email\" is required"));
        User &user = state.userForEmail(body.value(QStringLiteral("email")).toString());
        const auto take = [&body](const char *member, QString &field) {
            const QJsonValue value = body.value(QLatin1String(member));
            if (value.isString())
                field = value.toString();
        };
        take("first_name", user.firstName);
        take("last_name", user.lastName);
        take("profile_pic", user.profilePic);
        return done();
    });

    service.addRoute("POST", "/__control/connect-token", Auth::None, [&state](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body) || !body.value(QStringLiteral("email")).isString())
            return badBody(QStringLiteral("\"email\" is required"));
        return Reply::json(QJsonObject{{QStringLiteral("connect_token"),
                                        state.issueConnectToken(body.value(QStringLiteral("email")).toString())}});
    });

    service.addRoute("POST", "/__control/session", Auth::None, [&service](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        BodyFields f(body);
        const auto email = f.string(QStringLiteral("email"), true);
        const auto device = f.string(QStringLiteral("device_id"), true);
        if (!f.ok())
            return badBody(f.error());
        const Session s = service.signIn(*email, *device);
        return Reply::json(
            QJsonObject{{QStringLiteral("access_token"), s.token}, {QStringLiteral("user_id"), s.userId}});
    });

    // {"token": "..."} or {"all": true}; "renewable" (default true) keeps the renewal open.
    service.addRoute("POST", "/__control/revoke", Auth::None, [&state](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        const bool renewable = body.value(QStringLiteral("renewable")).toBool(true);
        if (body.value(QStringLiteral("all")).toBool())
            state.revokeAllTokens(renewable);
        else if (body.value(QStringLiteral("token")).isString())
            state.revokeToken(body.value(QStringLiteral("token")).toString(), renewable);
        else
            return badBody(QStringLiteral("\"token\" or \"all\" is required"));
        return done();
    });

    // {"times": n}; -1 fails every renewal, 0 stops failing.
    service.addRoute("POST", "/__control/fail-renewal", Auth::None, [&state](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body) || !wholeNumber(body.value(QStringLiteral("times"))))
            return badBody(QStringLiteral("\"times\" is required"));
        state.failRenewals(int(*wholeNumber(body.value(QStringLiteral("times")))));
        return done();
    });

    // {"path", "method"?, "origin"?, "action"?: respond|stall|drop|delay|cut|redirect|trickle, "status"?, "body"?,
    //  "content_type"?, "times"?, "pass_first"?, "delay_ms"?, "location"?}
    service.addRoute("POST", "/__control/failure", Auth::None, [&state](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body) || !body.value(QStringLiteral("path")).isString())
            return badBody(QStringLiteral("\"path\" is required"));
        FailureRule rule;
        rule.path = body.value(QStringLiteral("path")).toString();
        rule.method = body.value(QStringLiteral("method")).toString().toUpper();
        rule.origin = body.value(QStringLiteral("origin")).toString();
        const QString action = body.value(QStringLiteral("action")).toString(QStringLiteral("respond"));
        if (action == QLatin1String("stall"))
            rule.action = FailureAction::Stall;
        else if (action == QLatin1String("drop"))
            rule.action = FailureAction::Drop;
        else if (action == QLatin1String("delay"))
            rule.action = FailureAction::Delay;
        else if (action == QLatin1String("cut"))
            rule.action = FailureAction::Cut;
        else if (action == QLatin1String("redirect"))
            rule.action = FailureAction::Redirect;
        else if (action == QLatin1String("trickle"))
            rule.action = FailureAction::Trickle;
        else if (action != QLatin1String("respond"))
            return badBody(QStringLiteral("\"action\" must be respond, stall, drop, delay, cut, redirect or trickle"));
        if (rule.action == FailureAction::Redirect) {
            if (!body.value(QStringLiteral("location")).isString())
                return badBody(QStringLiteral("a redirect needs \"location\""));
            rule.location = body.value(QStringLiteral("location")).toString().toUtf8();
            rule.status = 307;
        }
        if (const auto status = wholeNumber(body.value(QStringLiteral("status"))))
            rule.status = int(*status);
        const QJsonValue replyBody = body.value(QStringLiteral("body"));
        if (replyBody.isString())
            rule.body = replyBody.toString().toUtf8();
        else if (replyBody.isObject())
            rule.body = QJsonDocument(replyBody.toObject()).toJson(QJsonDocument::Compact);
        else if (replyBody.isArray())
            rule.body = QJsonDocument(replyBody.toArray()).toJson(QJsonDocument::Compact);
        if (body.value(QStringLiteral("content_type")).isString())
            rule.contentType = body.value(QStringLiteral("content_type")).toString().toUtf8();
        if (const auto times = wholeNumber(body.value(QStringLiteral("times"))))
            rule.times = int(*times);
        if (const auto pass = wholeNumber(body.value(QStringLiteral("pass_first"))))
            rule.passFirst = int(std::max<qint64>(0, *pass));
        if (const auto delay = wholeNumber(body.value(QStringLiteral("delay_ms"))))
            rule.delayMs = int(std::max<qint64>(0, *delay));
        state.addFailure(rule);
        return done();
    });

    service.addRoute("DELETE", "/__control/failure", Auth::None, [&state](Call &) {
        state.clearFailures();
        return done();
    });

    service.addRoute("POST", "/__control/chat-script", Auth::None, [&state](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        ChatScript script;
        script.reply = body.value(QStringLiteral("reply")).toString();
        script.functionCalls = body.value(QStringLiteral("function_calls")).toArray();
        if (body.value(QStringLiteral("has_function_calls")).isBool())
            script.hasFunctionCalls = body.value(QStringLiteral("has_function_calls")).toBool();
        for (const QJsonValue &d : body.value(QStringLiteral("deltas")).toArray())
            script.deltas << d.toString();
        if (body.value(QStringLiteral("stream_error")).isString())
            script.streamError = body.value(QStringLiteral("stream_error")).toString(QStringLiteral(""));
        script.closeWithoutDone = body.value(QStringLiteral("close_without_done")).toBool();
        script.deltaDelayMs = body.value(QStringLiteral("delta_delay_ms")).toInt();
        for (const QJsonValue &l : body.value(QStringLiteral("raw_lines")).toArray())
            script.rawLines << l.toString().toUtf8();
        state.scriptChat(script);
        return done();
    });

    // The model list's next answers: {"status": 500, "body": "<any text>"}.
    service.addRoute("POST", "/__control/models", Auth::None, [&state](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        state.modelsStatus = body.value(QStringLiteral("status")).toInt(200);
        state.modelsBody = body.value(QStringLiteral("body")).toString().toUtf8();
        return done();
    });

    service.addRoute("POST", "/__control/transcription-script", Auth::None, [&state](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        if (body.value(QStringLiteral("text")).isString())
            state.scriptTranscription(body.value(QStringLiteral("text")).toString());
        for (const QJsonValue &t : body.value(QStringLiteral("texts")).toArray())
            state.scriptTranscription(t.toString());
        return done();
    });

    service.addRoute("GET", "/__control/requests", Auth::None, [&state](Call &) {
        QJsonArray list;
        for (const RecordedRequest &r : state.requests())
            list << recordJson(r);
        return Reply::json(QJsonObject{{QStringLiteral("requests"), list}});
    });

    service.addRoute("DELETE", "/__control/requests", Auth::None, [&state](Call &) {
        state.clearRequests();
        return done();
    });

    service.addRoute("PUT", "/__control/runtime-config", Auth::None, [&state](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        state.runtimeConfig = body;
        return done();
    });
}

} // namespace devservice::routes

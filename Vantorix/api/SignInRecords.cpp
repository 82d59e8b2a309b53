#include "api/SignInRecords.h"

#include "api/JsonFields.h"
#include "foundation/StrictJson.h"

using namespace jsonfields;

VantorixConnectSession VantorixConnectSession::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    VantorixConnectSession s;
    s.success = r.boolean("success");
    s.access_token = r.string("access_token");
    s.user_id = r.string("user_id");
    s.email = r.optString("email");
    s.is_academic = r.optBoolean("is_academic");
    s.is_premium = r.optBoolean("is_premium");
    s.company_id = r.optString("company_id");
    return s;
}

QJsonObject VantorixConnectSession::toJson() const
{
    QJsonObject o{{"success", success}, {"access_token", access_token}, {"user_id", user_id}};
    putOpt(o, "email", email);
    putOpt(o, "is_academic", is_academic);
    putOpt(o, "is_premium", is_premium);
    putOpt(o, "company_id", company_id);
    return o;
}

EmailSignInAnswer EmailSignInAnswer::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    EmailSignInAnswer a;
    a.access_token = r.string("access_token");
    a.user_id = r.string("user_id");
    a.email = r.optString("email");
    a.company_id = r.optString("company_id");
    return a;
}

#include "api/UserProfile.h"

#include "api/JsonFields.h"
#include "foundation/StrictJson.h"

using namespace jsonfields;

UserProfile UserProfile::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    UserProfile p;
    p.id = r.string("id");
    p.email = r.string("email");
    p.device_id = r.optString("device_id");
    p.tested_typing_wpm = r.optInteger("tested_typing_wpm");
    p.first_name = r.optString("first_name");
    p.last_name = r.optString("last_name");
    p.profile_pic = r.optString("profile_pic");
    return p;
}

QJsonObject UserProfile::toJson() const
{
    QJsonObject o{{"id", id}, {"email", email}};
    putOpt(o, "device_id", device_id);
    putOpt(o, "tested_typing_wpm", tested_typing_wpm);
    putOpt(o, "first_name", first_name);
    putOpt(o, "last_name", last_name);
    putOpt(o, "profile_pic", profile_pic);
    return o;
}

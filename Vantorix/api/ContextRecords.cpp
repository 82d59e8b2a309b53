#include "api/ContextRecords.h"

#include "api/JsonFields.h"
#include "foundation/StrictJson.h"

using namespace jsonfields;

VantorixWorkspace VantorixWorkspace::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    VantorixWorkspace v;
    v.id = r.string("id");
    v.name = r.string("name");
    v.kind = r.optString("kind");
    return v;
}

QJsonObject VantorixWorkspace::toJson() const
{
    QJsonObject o;
    o.insert("id", id);
    o.insert("name", name);
    putOpt(o, "kind", kind);
    return o;
}

size_t qHash(const VantorixWorkspace &v, size_t seed)
{
    return qHashMulti(seed, v.id, v.name, optHash(v.kind));
}

VantorixCompany VantorixCompany::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    VantorixCompany v;
    v.id = r.string("id");
    v.name = r.string("name");
    v.slug = r.optString("slug");
    v.logo_url = r.optString("logo_url");
    return v;
}

QJsonObject VantorixCompany::toJson() const
{
    QJsonObject o;
    o.insert("id", id);
    o.insert("name", name);
    putOpt(o, "slug", slug);
    putOpt(o, "logo_url", logo_url);
    return o;
}

size_t qHash(const VantorixCompany &v, size_t seed)
{
    return qHashMulti(seed, v.id, v.name, optHash(v.slug), optHash(v.logo_url));
}

VantorixContexts VantorixContexts::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    VantorixContexts v;
    v.workspaces = r.records<VantorixWorkspace>("workspaces");
    v.companies = r.records<VantorixCompany>("companies");
    v.active_company_id = r.optString("active_company_id");
    return v;
}

QJsonObject VantorixContexts::toJson() const
{
    QJsonObject o;
    o.insert("workspaces", toArray(workspaces));
    o.insert("companies", toArray(companies));
    putOpt(o, "active_company_id", active_company_id);
    return o;
}

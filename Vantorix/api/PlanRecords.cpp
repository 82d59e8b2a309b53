#include "api/PlanRecords.h"

#include "api/JsonFields.h"
#include "foundation/StrictJson.h"

using namespace jsonfields;

VantorixUsageStatus VantorixUsageStatus::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    VantorixUsageStatus v;
    v.transcriptions_used = r.optInteger("transcriptions_used");
    v.transcriptions_remaining = r.optInteger("transcriptions_remaining");
    v.words_used = r.optInteger("words_used");
    v.words_remaining = r.optInteger("words_remaining");
    v.usage_unit = r.optString("usage_unit");
    v.usage_limit = r.optInteger("usage_limit");
    v.is_premium = r.optBoolean("is_premium");
    return v;
}

QJsonObject VantorixUsageStatus::toJson() const
{
    QJsonObject o;
    putOpt(o, "transcriptions_used", transcriptions_used);
    putOpt(o, "transcriptions_remaining", transcriptions_remaining);
    putOpt(o, "words_used", words_used);
    putOpt(o, "words_remaining", words_remaining);
    putOpt(o, "usage_unit", usage_unit);
    putOpt(o, "usage_limit", usage_limit);
    putOpt(o, "is_premium", is_premium);
    return o;
}

VantorixSubscription VantorixSubscription::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    VantorixSubscription v;
    v.plan = r.string("plan");
    v.managed_by = r.optString("managed_by");
    v.can_purchase = r.optBoolean("can_purchase");
    v.upgrade_url = r.optString("upgrade_url");
    return v;
}

QJsonObject VantorixSubscription::toJson() const
{
    QJsonObject o;
    o.insert("plan", plan);
    putOpt(o, "managed_by", managed_by);
    putOpt(o, "can_purchase", can_purchase);
    putOpt(o, "upgrade_url", upgrade_url);
    return o;
}

VantorixPlanPrice VantorixPlanPrice::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    VantorixPlanPrice v;
    v.plan = r.string("plan");
    v.per_seat = r.optBoolean("per_seat");
    v.monthly_price = r.optString("monthly_price");
    v.yearly_price = r.optString("yearly_price");
    v.yearly_save_percent = r.optInteger("yearly_save_percent");
    return v;
}

QJsonObject VantorixPlanPrice::toJson() const
{
    QJsonObject o;
    o.insert("plan", plan);
    putOpt(o, "per_seat", per_seat);
    putOpt(o, "monthly_price", monthly_price);
    putOpt(o, "yearly_price", yearly_price);
    putOpt(o, "yearly_save_percent", yearly_save_percent);
    return o;
}

VantorixPlansResponse VantorixPlansResponse::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    VantorixPlansResponse v;
    v.plans = r.records<VantorixPlanPrice>("plans");
    return v;
}

QJsonObject VantorixPlansResponse::toJson() const
{
    QJsonObject o;
    o.insert("plans", toArray(plans));
    return o;
}

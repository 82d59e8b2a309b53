#include "api/AnalyticsRecords.h"

#include "api/APILogging.h"

#include "api/JsonFields.h"
#include "foundation/StrictJson.h"

using namespace jsonfields;

DashboardStatsResponse DashboardStatsResponse::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    DashboardStatsResponse v;
    v.success = r.boolean("success");
    v.total_words = r.integer("total_words");
    v.monthly_words = r.integer("monthly_words");
    v.total_time_saved = r.number("total_time_saved");
    v.monthly_time_saved = r.number("monthly_time_saved");
    v.dictionary_count = r.integer("dictionary_count");
    v.tested_typing_wpm = r.optInteger("tested_typing_wpm");
    return v;
}

QJsonObject DashboardStatsResponse::toJson() const
{
    QJsonObject o;
    o.insert("success", success);
    o.insert("total_words", total_words);
    o.insert("monthly_words", monthly_words);
    o.insert("total_time_saved", total_time_saved);
    o.insert("monthly_time_saved", monthly_time_saved);
    o.insert("dictionary_count", dictionary_count);
    putOpt(o, "tested_typing_wpm", tested_typing_wpm);
    return o;
}

DailyProductivityPointResponse DailyProductivityPointResponse::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    DailyProductivityPointResponse v;
    v.date = r.string("date");
    v.words = r.integer("words");
    v.time_saved = r.number("time_saved");
    return v;
}

QJsonObject DailyProductivityPointResponse::toJson() const
{
    QJsonObject o;
    o.insert("date", date);
    o.insert("words", words);
    o.insert("time_saved", time_saved);
    return o;
}

DailyProductivityAppResponse DailyProductivityAppResponse::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    DailyProductivityAppResponse v;
    v.app = r.optString("app");
    v.words = r.integer("words");
    v.takes = r.integer("takes");
    return v;
}

QJsonObject DailyProductivityAppResponse::toJson() const
{
    QJsonObject o;
    putOpt(o, "app", app);
    o.insert("words", words);
    o.insert("takes", takes);
    return o;
}

DailyProductivityResponse DailyProductivityResponse::fromJson(const QJsonObject &o, qsizetype pointLimit)
{
    json::Reader r(o);
    DailyProductivityResponse v;
    v.success = r.boolean("success");
    v.points = r.records<DailyProductivityPointResponse>("points", pointLimit);
    v.apps = r.optRecords<DailyProductivityAppResponse>("apps");
    return v;
}

QJsonObject DailyProductivityResponse::toJson() const
{
    QJsonObject o;
    o.insert("success", success);
    o.insert("points", toArray(points));
    putOptRecords(o, "apps", apps);
    return o;
}

CoachTip CoachTip::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    CoachTip v;
    v.kind = r.string("kind");
    v.title = r.string("title");
    v.detail = r.string("detail");
    v.app = r.optString("app");
    v.before = r.optString("before");
    v.after = r.optString("after");
    v.trigger = r.optString("trigger");
    v.expansion = r.optString("expansion");
    return v;
}

QJsonObject CoachTip::toJson() const
{
    QJsonObject o;
    o.insert("kind", kind);
    o.insert("title", title);
    o.insert("detail", detail);
    putOpt(o, "app", app);
    putOpt(o, "before", before);
    putOpt(o, "after", after);
    putOpt(o, "trigger", trigger);
    putOpt(o, "expansion", expansion);
    return o;
}

size_t qHash(const CoachTip &v, size_t seed)
{
    return qHashMulti(seed, v.kind, v.title, v.detail, optHash(v.app), optHash(v.before), optHash(v.after),
                      optHash(v.trigger), optHash(v.expansion));
}

CoachAppStat CoachAppStat::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    CoachAppStat v;
    v.app = r.string("app");
    v.takes = r.integer("takes");
    v.words = r.integer("words");
    return v;
}

QJsonObject CoachAppStat::toJson() const
{
    QJsonObject o;
    o.insert("app", app);
    o.insert("takes", takes);
    o.insert("words", words);
    return o;
}

size_t qHash(const CoachAppStat &v, size_t seed)
{
    return qHashMulti(seed, v.app, v.takes, v.words);
}

CoachStats CoachStats::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    CoachStats v;
    v.days = r.integer("days");
    v.takes = r.integer("takes");
    v.words = r.integer("words");
    v.ai_prompts = r.integer("ai_prompts");
    v.apps = r.records<CoachAppStat>("apps", kMostListedRecords);
    return v;
}

QJsonObject CoachStats::toJson() const
{
    QJsonObject o;
    o.insert("days", days);
    o.insert("takes", takes);
    o.insert("words", words);
    o.insert("ai_prompts", ai_prompts);
    o.insert("apps", toArray(apps));
    return o;
}

size_t qHash(const CoachStats &v, size_t seed)
{
    return qHashMulti(seed, v.days, v.takes, v.words, v.ai_prompts, qHashRange(v.apps.begin(), v.apps.end()));
}

CoachResponse CoachResponse::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    CoachResponse v;
    v.enabled = r.boolean("enabled");
    v.tips = r.records<CoachTip>("tips", kMostListedRecords);
    v.stats = r.optRecord<CoachStats>("stats");
    v.source_count = r.integer("source_count");
    v.built_at = r.optString("built_at");
    v.building = r.boolean("building");
    return v;
}

QJsonObject CoachResponse::toJson() const
{
    QJsonObject o;
    o.insert("enabled", enabled);
    o.insert("tips", toArray(tips));
    putOptRecord(o, "stats", stats);
    o.insert("source_count", source_count);
    putOpt(o, "built_at", built_at);
    o.insert("building", building);
    return o;
}

#include "analytics/core/TimeRecords.h"

#include "foundation/StrictJson.h"

#include <QJsonArray>

namespace {

template<class T>
QJsonArray toArray(const QList<T> &items)
{
    QJsonArray out;
    for (const T &item : items)
        out.append(item.toJson());
    return out;
}

CategorySeconds readCategories(const QJsonObject &object, const QString &path)
{
    CategorySeconds out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out.insert(it.key(), json::toInt(it.value(), path + "." + it.key()));
    return out;
}

QJsonObject writeCategories(const CategorySeconds &categories)
{
    QJsonObject out;
    for (auto it = categories.begin(); it != categories.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

} // namespace

// ---- Tasks and waste -----------------------------------------------------------

TimeTask TimeTask::fromJson(const QJsonObject &o)
{
    const json::Reader r(o);
    return TimeTask{r.string("name"), r.string("category"), r.integer("seconds"), r.optInteger("days")};
}

QJsonObject TimeTask::toJson() const
{
    QJsonObject o{{"name", name}, {"category", category}, {"seconds", seconds}};
    json::putOptional(o, "days", days);
    return o;
}

TimeWaste TimeWaste::fromJson(const QJsonObject &o)
{
    const json::Reader r(o);
    return TimeWaste{r.string("what"), r.string("why"), r.integer("seconds"), r.optInteger("days")};
}

QJsonObject TimeWaste::toJson() const
{
    QJsonObject o{{"what", what}, {"why", why}, {"seconds", seconds}};
    json::putOptional(o, "days", days);
    return o;
}

// ---- Settings and upload ----------------------------------------------------------

TimeSettingsResponse::Workspace TimeSettingsResponse::Workspace::fromJson(const QJsonObject &o)
{
    const json::Reader r(o);
    return Workspace{r.string("company_id"), r.optString("name")};
}

QJsonObject TimeSettingsResponse::Workspace::toJson() const
{
    QJsonObject o{{"company_id", company_id}};
    json::putOptional(o, "name", name);
    return o;
}

TimeSettingsResponse::AdminWorkspace TimeSettingsResponse::AdminWorkspace::fromJson(const QJsonObject &o)
{
    const json::Reader r(o);
    return AdminWorkspace{r.string("company_id"), r.optString("name"), r.boolean("enabled")};
}

QJsonObject TimeSettingsResponse::AdminWorkspace::toJson() const
{
    QJsonObject o{{"company_id", company_id}, {"enabled", enabled}};
    json::putOptional(o, "name", name);
    return o;
}

TimeSettingsResponse TimeSettingsResponse::fromJson(const QJsonObject &o)
{
    const json::Reader r(o);
    return TimeSettingsResponse{r.boolean("enabled"), r.boolean("titles"), r.records<Workspace>("shared_with"),
                                r.records<Workspace>("requests"), r.records<AdminWorkspace>("admin_of")};
}

QJsonObject TimeSettingsResponse::toJson() const
{
    return QJsonObject{{"enabled", enabled},
                       {"titles", titles},
                       {"shared_with", toArray(shared_with)},
                       {"requests", toArray(requests)},
                       {"admin_of", toArray(admin_of)}};
}

TimeUploadResponse TimeUploadResponse::fromJson(const QJsonObject &o)
{
    const json::Reader r(o);
    return TimeUploadResponse{r.integer("stored"), r.boolean("recording"), r.boolean("titles")};
}

QJsonObject TimeUploadResponse::toJson() const
{
    return QJsonObject{{"stored", stored}, {"recording", recording}, {"titles", titles}};
}

// ---- Range -------------------------------------------------------------------------

TimeRangeResponse::AppTotal TimeRangeResponse::AppTotal::fromJson(const QJsonObject &o)
{
    const json::Reader r(o);
    return AppTotal{r.string("app"), r.integer("seconds")};
}

QJsonObject TimeRangeResponse::AppTotal::toJson() const
{
    return QJsonObject{{"app", app}, {"seconds", seconds}};
}

TimeRangeResponse::Day TimeRangeResponse::Day::fromJson(const QJsonObject &o)
{
    const json::Reader r(o);
    Day d;
    d.day = r.string("day");
    d.active_seconds = r.integer("active_seconds");
    d.apps = r.records<AppTotal>("apps");
    if (const auto c = r.optObject("categories"))
        d.categories = readCategories(*c, r.childPath("categories"));
    d.summary = r.optString("summary");
    return d;
}

QJsonObject TimeRangeResponse::Day::toJson() const
{
    QJsonObject o{{"day", day}, {"active_seconds", active_seconds}, {"apps", toArray(apps)}};
    if (categories)
        o.insert("categories", writeCategories(*categories));
    json::putOptional(o, "summary", summary);
    return o;
}

TimeRangeResponse TimeRangeResponse::fromJson(const QJsonObject &o)
{
    const json::Reader r(o);
    TimeRangeResponse t;
    t.from = r.string("from");
    t.to = r.string("to");
    t.active_seconds = r.integer("active_seconds");
    t.days = r.records<Day>("days");
    t.apps = r.records<AppTotal>("apps");
    t.tasks = r.records<TimeTask>("tasks");
    t.wasted = r.records<TimeWaste>("wasted");
    t.categories = readCategories(r.objectValue("categories"), r.childPath("categories"));
    t.summary = r.optString("summary");
    t.building = r.boolean("building");
    return t;
}

QJsonObject TimeRangeResponse::toJson() const
{
    QJsonObject o{{"from", from},
                  {"to", to},
                  {"active_seconds", active_seconds},
                  {"days", toArray(days)},
                  {"apps", toArray(apps)},
                  {"tasks", toArray(tasks)},
                  {"wasted", toArray(wasted)},
                  {"categories", writeCategories(categories)},
                  {"building", building}};
    json::putOptional(o, "summary", summary);
    return o;
}

// ---- Day -----------------------------------------------------------------------------

TimeDayResponse::Block TimeDayResponse::Block::fromJson(const QJsonObject &o)
{
    const json::Reader r(o);
    return Block{r.integer("s"),       r.integer("e"),          r.string("app"),         r.optString("site"),
                 r.optString("title"), r.optString("platform"), r.optString("category"), r.optString("task")};
}

QJsonObject TimeDayResponse::Block::toJson() const
{
    QJsonObject o{{"s", s}, {"e", e}, {"app", app}};
    json::putOptional(o, "site", site);
    json::putOptional(o, "title", title);
    json::putOptional(o, "platform", platform);
    json::putOptional(o, "category", category);
    json::putOptional(o, "task", task);
    return o;
}

TimeDayResponse::AppTime TimeDayResponse::AppTime::fromJson(const QJsonObject &o)
{
    const json::Reader r(o);
    return AppTime{r.string("app"), r.integer("seconds"), r.optString("site"), r.optString("category")};
}

QJsonObject TimeDayResponse::AppTime::toJson() const
{
    QJsonObject o{{"app", app}, {"seconds", seconds}};
    json::putOptional(o, "site", site);
    json::putOptional(o, "category", category);
    return o;
}

TimeDayResponse::Analysis TimeDayResponse::Analysis::fromJson(const QJsonObject &o)
{
    const json::Reader r(o);
    return Analysis{r.string("summary"), r.records<TimeTask>("tasks"), r.records<TimeWaste>("wasted"),
                    r.optString("tip")};
}

QJsonObject TimeDayResponse::Analysis::toJson() const
{
    QJsonObject o{{"summary", summary}, {"tasks", toArray(tasks)}, {"wasted", toArray(wasted)}};
    json::putOptional(o, "tip", tip);
    return o;
}

TimeDayResponse TimeDayResponse::fromJson(const QJsonObject &o)
{
    const json::Reader r(o);
    TimeDayResponse t;
    t.day = r.string("day");
    t.active_seconds = r.integer("active_seconds");
    t.blocks = r.records<Block>("blocks");
    t.apps = r.records<AppTime>("apps");
    t.building = r.boolean("building");
    t.tz = r.optString("tz");
    t.analysis = r.optRecord<Analysis>("analysis");
    return t;
}

QJsonObject TimeDayResponse::toJson() const
{
    QJsonObject o{{"day", day},
                  {"active_seconds", active_seconds},
                  {"blocks", toArray(blocks)},
                  {"apps", toArray(apps)},
                  {"building", building}};
    json::putOptional(o, "tz", tz);
    if (analysis)
        o.insert("analysis", analysis->toJson());
    return o;
}

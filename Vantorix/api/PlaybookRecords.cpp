#include "api/PlaybookRecords.h"
#include "api/APILogging.h"

#include "api/JsonFields.h"
#include "foundation/StrictJson.h"

using namespace jsonfields;

VantorixPlaybookExample VantorixPlaybookExample::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    VantorixPlaybookExample v;
    v.id = r.string("id");
    v.playbook_id = r.string("playbook_id");
    v.input = r.string("input");
    v.output = r.string("output");
    v.position = r.integer("position");
    v.created_at = r.string("created_at");
    return v;
}

QJsonObject VantorixPlaybookExample::toJson() const
{
    QJsonObject o;
    o.insert("id", id);
    o.insert("playbook_id", playbook_id);
    o.insert("input", input);
    o.insert("output", output);
    o.insert("position", position);
    o.insert("created_at", created_at);
    return o;
}

VantorixPlaybook VantorixPlaybook::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    VantorixPlaybook v;
    v.id = r.string("id");
    v.name = r.string("name");
    v.description = r.optString("description");
    v.system_prompt = r.optString("system_prompt");
    v.trigger_phrases = r.optStringList("trigger_phrases");
    v.example_count = r.optInteger("example_count");
    v.examples = r.optRecords<VantorixPlaybookExample>("examples");
    v.created_at = r.string("created_at");
    v.updated_at = r.string("updated_at");
    return v;
}

QJsonObject VantorixPlaybook::toJson() const
{
    QJsonObject o;
    o.insert("id", id);
    o.insert("name", name);
    putOpt(o, "description", description);
    putOpt(o, "system_prompt", system_prompt);
    putOpt(o, "trigger_phrases", trigger_phrases);
    putOpt(o, "example_count", example_count);
    putOptRecords(o, "examples", examples);
    o.insert("created_at", created_at);
    o.insert("updated_at", updated_at);
    return o;
}

PlaybooksResponse PlaybooksResponse::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    PlaybooksResponse v;
    v.success = r.boolean("success");
    v.playbooks = skippingRecords<VantorixPlaybook>(r, "playbooks", kWholeCollection);
    v.count = r.integer("count");
    return v;
}

QJsonObject PlaybooksResponse::toJson() const
{
    QJsonObject o;
    o.insert("success", success);
    o.insert("playbooks", toArray(playbooks));
    o.insert("count", count);
    return o;
}

SinglePlaybookResponse SinglePlaybookResponse::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    SinglePlaybookResponse v;
    v.success = r.boolean("success");
    v.playbook = r.record<VantorixPlaybook>("playbook");
    return v;
}

QJsonObject SinglePlaybookResponse::toJson() const
{
    QJsonObject o;
    o.insert("success", success);
    o.insert("playbook", playbook.toJson());
    return o;
}

PlaybookExampleResponse PlaybookExampleResponse::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    PlaybookExampleResponse v;
    v.success = r.boolean("success");
    v.example = r.record<VantorixPlaybookExample>("example");
    return v;
}

QJsonObject PlaybookExampleResponse::toJson() const
{
    QJsonObject o;
    o.insert("success", success);
    o.insert("example", example.toJson());
    return o;
}

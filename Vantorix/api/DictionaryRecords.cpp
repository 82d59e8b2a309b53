#include "api/DictionaryRecords.h"

#include "api/JsonFields.h"
#include "foundation/StrictJson.h"

using namespace jsonfields;

DictionaryEntryResponse DictionaryEntryResponse::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    DictionaryEntryResponse v;
    v.id = r.string("id");
    v.word = r.string("word");
    v.definition = r.optString("definition");
    v.shortcut = r.optString("shortcut");
    v.created_at = r.optString("created_at");
    v.updated_at = r.optString("updated_at");
    return v;
}

QJsonObject DictionaryEntryResponse::toJson() const
{
    QJsonObject o;
    o.insert("id", id);
    o.insert("word", word);
    putOpt(o, "definition", definition);
    putOpt(o, "shortcut", shortcut);
    putOpt(o, "created_at", created_at);
    putOpt(o, "updated_at", updated_at);
    return o;
}

DictionaryResponse DictionaryResponse::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    DictionaryResponse v;
    v.success = r.boolean("success");
    v.entries = r.optRecords<DictionaryEntryResponse>("entries");
    v.words = r.optRecords<DictionaryEntryResponse>("words");
    v.count = r.integer("count");
    return v;
}

QJsonObject DictionaryResponse::toJson() const
{
    QJsonObject o;
    o.insert("success", success);
    putOptRecords(o, "entries", entries);
    putOptRecords(o, "words", words);
    o.insert("count", count);
    return o;
}

DictionaryWordResponse DictionaryWordResponse::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    DictionaryWordResponse v;
    v.success = r.boolean("success");
    v.word = r.record<DictionaryEntryResponse>("word");
    return v;
}

QJsonObject DictionaryWordResponse::toJson() const
{
    QJsonObject o;
    o.insert("success", success);
    o.insert("word", word.toJson());
    return o;
}

#include "api/ListRecords.h"
#include "api/APILogging.h"

#include "api/JsonFields.h"
#include "foundation/StrictJson.h"

using namespace jsonfields;

VantorixListItem VantorixListItem::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    VantorixListItem v;
    v.id = r.string("id");
    v.list_id = r.string("list_id");
    v.content = r.string("content");
    v.is_completed = r.boolean("is_completed");
    v.position = r.integer("position");
    v.due_date = r.optString("due_date");
    v.notes = r.optString("notes");
    v.created_at = r.string("created_at");
    v.updated_at = r.string("updated_at");
    return v;
}

QJsonObject VantorixListItem::toJson() const
{
    QJsonObject o;
    o.insert("id", id);
    o.insert("list_id", list_id);
    o.insert("content", content);
    o.insert("is_completed", is_completed);
    o.insert("position", position);
    putOpt(o, "due_date", due_date);
    putOpt(o, "notes", notes);
    o.insert("created_at", created_at);
    o.insert("updated_at", updated_at);
    return o;
}

VantorixList VantorixList::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    VantorixList v;
    v.id = r.string("id");
    v.title = r.string("title");
    v.color = r.optString("color");
    v.icon = r.optString("icon");
    v.position = r.integer("position");
    v.item_count = r.optInteger("item_count");
    v.items = r.optRecords<VantorixListItem>("items");
    v.created_at = r.string("created_at");
    v.updated_at = r.string("updated_at");
    return v;
}

QJsonObject VantorixList::toJson() const
{
    QJsonObject o;
    o.insert("id", id);
    o.insert("title", title);
    putOpt(o, "color", color);
    putOpt(o, "icon", icon);
    o.insert("position", position);
    putOpt(o, "item_count", item_count);
    putOptRecords(o, "items", items);
    o.insert("created_at", created_at);
    o.insert("updated_at", updated_at);
    return o;
}

ListsResponse ListsResponse::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    ListsResponse v;
    v.success = r.boolean("success");
    v.lists = skippingRecords<VantorixList>(r, "lists", kWholeCollection);
    v.count = r.integer("count");
    return v;
}

QJsonObject ListsResponse::toJson() const
{
    QJsonObject o;
    o.insert("success", success);
    o.insert("lists", toArray(lists));
    o.insert("count", count);
    return o;
}

SingleListResponse SingleListResponse::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    SingleListResponse v;
    v.success = r.boolean("success");
    v.list = r.record<VantorixList>("list");
    return v;
}

QJsonObject SingleListResponse::toJson() const
{
    QJsonObject o;
    o.insert("success", success);
    o.insert("list", list.toJson());
    return o;
}

ListItemsResponse ListItemsResponse::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    ListItemsResponse v;
    v.success = r.boolean("success");
    v.items = skippingRecords<VantorixListItem>(r, "items", kWholeCollection);
    v.count = r.integer("count");
    return v;
}

QJsonObject ListItemsResponse::toJson() const
{
    QJsonObject o;
    o.insert("success", success);
    o.insert("items", toArray(items));
    o.insert("count", count);
    return o;
}

SingleListItemResponse SingleListItemResponse::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    SingleListItemResponse v;
    v.success = r.boolean("success");
    v.item = r.record<VantorixListItem>("item");
    return v;
}

QJsonObject SingleListItemResponse::toJson() const
{
    QJsonObject o;
    o.insert("success", success);
    o.insert("item", item.toJson());
    return o;
}

#include "api/TranscriptionHistoryRecords.h"
#include "api/APILogging.h"

#include "api/JsonFields.h"
#include "foundation/StrictJson.h"

using namespace jsonfields;

TranscriptionHistoryItemResponse TranscriptionHistoryItemResponse::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    TranscriptionHistoryItemResponse v;
    v.id = r.string("id");
    v.result = r.optString("result");
    v.duration = r.optNumber("duration");
    v.active_app = r.optString("active_app");
    v.language = r.optString("language");
    v.model = r.optString("model");
    v.status = r.string("status");
    v.created_at = r.string("created_at");
    v.completed_at = r.optString("completed_at");
    v.word_count = r.optInteger("word_count");
    v.platform = r.optString("platform");
    return v;
}

QJsonObject TranscriptionHistoryItemResponse::toJson() const
{
    QJsonObject o;
    o.insert("id", id);
    putOpt(o, "result", result);
    putOpt(o, "duration", duration);
    putOpt(o, "active_app", active_app);
    putOpt(o, "language", language);
    putOpt(o, "model", model);
    o.insert("status", status);
    o.insert("created_at", created_at);
    putOpt(o, "completed_at", completed_at);
    putOpt(o, "word_count", word_count);
    putOpt(o, "platform", platform);
    return o;
}

TranscriptionHistoryResponse TranscriptionHistoryResponse::fromJson(const QJsonObject &o, qsizetype limit)
{
    json::Reader r(o);
    TranscriptionHistoryResponse v;
    v.success = r.boolean("success");
    v.transcriptions = skippingRecords<TranscriptionHistoryItemResponse>(r, "transcriptions",
                                                                         limit < 0 ? kMostListedRecords : limit);
    v.count = r.integer("count");
    v.limit = r.integer("limit");
    v.offset = r.integer("offset");
    v.platform_filter = r.optBoolean("platform_filter");
    return v;
}

QJsonObject TranscriptionHistoryResponse::toJson() const
{
    QJsonObject o;
    o.insert("success", success);
    o.insert("transcriptions", toArray(transcriptions));
    o.insert("count", count);
    o.insert("limit", limit);
    o.insert("offset", offset);
    putOpt(o, "platform_filter", platform_filter);
    return o;
}

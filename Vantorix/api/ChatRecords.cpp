#include "api/ChatRecords.h"

#include "api/JsonFields.h"
#include "foundation/StrictJson.h"

using namespace jsonfields;

ChatRequestMessage ChatRequestMessage::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    return {r.string("role"), r.string("content")};
}

QJsonObject ChatRequestMessage::toJson() const
{
    return QJsonObject{{"role", role}, {"content", content}};
}

ChatRequest ChatRequest::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    ChatRequest c;
    c.message = r.string("message");
    c.model = r.string("model");
    c.enable_functions = r.boolean("enable_functions");
    c.device_id = r.string("device_id");
    c.request_id = r.optString("request_id");
    c.messages = r.optRecords<ChatRequestMessage>("messages");
    return c;
}

QJsonObject ChatRequest::toJson() const
{
    QJsonObject o{
        {"message", message}, {"model", model}, {"enable_functions", enable_functions}, {"device_id", device_id}};
    putOpt(o, "request_id", request_id);
    putOptRecords(o, "messages", messages);
    return o;
}

ChatResponse ChatResponse::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    ChatResponse c;
    c.response = r.string("response");
    c.function_calls = r.optRecords<FunctionCall>("function_calls");
    c.has_function_calls = r.optBoolean("has_function_calls");
    return c;
}

QJsonObject ChatResponse::toJson() const
{
    QJsonObject o{{"response", response}};
    putOptRecords(o, "function_calls", function_calls);
    putOpt(o, "has_function_calls", has_function_calls);
    return o;
}

ChatStreamEvent ChatStreamEvent::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    ChatStreamEvent e;
    e.delta = r.optString("delta");
    e.done = r.optBoolean("done");
    e.error = r.optString("error");
    e.has_function_calls = r.optBoolean("has_function_calls");
    return e;
}

QJsonObject ChatStreamEvent::toJson() const
{
    QJsonObject o;
    putOpt(o, "delta", delta);
    putOpt(o, "done", done);
    putOpt(o, "error", error);
    putOpt(o, "has_function_calls", has_function_calls);
    return o;
}

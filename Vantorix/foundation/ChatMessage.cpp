#include "foundation/ChatMessage.h"

#include "foundation/StrictJson.h"

ChatMessage ChatMessage::fromJson(const QJsonObject &object)
{
    const json::Reader r(object);
    return ChatMessage(r.string("role"), r.string("content"));
}

QJsonObject ChatMessage::toJson() const
{
    return QJsonObject{{"role", role}, {"content", content}};
}

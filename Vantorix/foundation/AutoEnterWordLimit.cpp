#include "foundation/AutoEnterWordLimit.h"

#include "foundation/StrictJson.h"

AutoEnterWordLimit AutoEnterWordLimit::fromJson(const QJsonObject &object)
{
    const json::Reader r(object);
    AutoEnterWordLimit limit;
    limit.atLeast = r.boolean("atLeast");
    limit.words = r.integer("words");
    return limit;
}

QJsonObject AutoEnterWordLimit::toJson() const
{
    return QJsonObject{{"atLeast", atLeast}, {"words", words}};
}

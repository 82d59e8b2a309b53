#include "foundation/ContactSyncResponse.h"

#include "foundation/StrictJson.h"

ContactSyncResponse ContactSyncResponse::fromJson(const QJsonObject &object)
{
    const json::Reader r(object);
    ContactSyncResponse out;
    out.success = r.boolean("success");
    out.uploaded = r.integer("uploaded");
    out.skipped = r.integer("skipped");
    out.total = r.integer("total");
    return out;
}

QJsonObject ContactSyncResponse::toJson() const
{
    return QJsonObject{{"success", success}, {"uploaded", uploaded}, {"skipped", skipped}, {"total", total}};
}

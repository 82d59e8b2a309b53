#include "api/VoiceCommandRecords.h"
#include "api/APILogging.h"

#include "api/JsonFields.h"
#include "foundation/StrictJson.h"

using namespace jsonfields;

namespace {

QJsonObject configObject(const StringMap &config)
{
    QJsonObject o;
    for (auto it = config.begin(); it != config.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

} // namespace

VoiceCommandsResponse VoiceCommandsResponse::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    return {r.boolean("success"), skippingRecords<VoiceCommand>(r, "commands", kWholeCollection), r.integer("count")};
}

QJsonObject VoiceCommandsResponse::toJson() const
{
    return QJsonObject{{"success", success}, {"commands", toArray(commands)}, {"count", count}};
}

ActionsCatalogResponse ActionsCatalogResponse::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    return {r.boolean("success"), skippingRecords<ActionCatalogEntry>(r, "actions", kWholeCollection),
            r.integer("count")};
}

QJsonObject ActionsCatalogResponse::toJson() const
{
    return QJsonObject{{"success", success}, {"actions", toArray(actions)}, {"count", count}};
}

SingleVoiceCommandResponse SingleVoiceCommandResponse::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    return {r.boolean("success"), r.record<VoiceCommand>("command")};
}

QJsonObject SingleVoiceCommandResponse::toJson() const
{
    return QJsonObject{{"success", success}, {"command", command.toJson()}};
}

QJsonObject voiceCommandCreateBody(const VoiceCommandCreateInput &in)
{
    QJsonObject o{{"trigger_phrase", in.triggerPhrase}, {"match_mode", in.matchMode}, {"action_type", in.actionType},
                  {"icon_name", in.iconName},           {"icon_color", in.iconColor}, {"is_enabled", in.isEnabled},
                  {"sort_order", qint64(in.sortOrder)}};
    if (!in.actionConfig.isEmpty())
        o.insert("action_config", configObject(in.actionConfig));
    return o;
}

QJsonObject voiceCommandUpdateBody(const VoiceCommandUpdateInput &in)
{
    QJsonObject o;
    putOpt(o, "trigger_phrase", in.triggerPhrase);
    putOpt(o, "match_mode", in.matchMode);
    putOpt(o, "action_type", in.actionType);
    if (in.actionConfig)
        o.insert("action_config", configObject(*in.actionConfig));
    putOpt(o, "icon_name", in.iconName);
    putOpt(o, "icon_color", in.iconColor);
    putOpt(o, "is_enabled", in.isEnabled);
    if (in.sortOrder)
        o.insert("sort_order", qint64(*in.sortOrder));
    return o;
}

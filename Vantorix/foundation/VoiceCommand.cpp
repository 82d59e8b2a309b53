#include "foundation/VoiceCommand.h"

#include "foundation/StrictJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

namespace {

QString newActionID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

StringMap readStringMap(const json::Reader &r, const QString &key)
{
    const QJsonObject object = r.objectValue(key);
    const QString path = r.childPath(key);
    StringMap out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out.insert(it.key(), json::toString(it.value(), path + "." + it.key()));
    return out;
}

QJsonObject writeStringMap(const StringMap &map)
{
    QJsonObject out;
    for (auto it = map.begin(); it != map.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

} // namespace

// ---- VoiceCommandAction ---------------------------------------------------------

VoiceCommandAction::VoiceCommandAction() : id(newActionID()) {}

VoiceCommandAction::VoiceCommandAction(QString id, QString actionType, StringMap actionConfig)
    : id(std::move(id)), actionType(std::move(actionType)), actionConfig(std::move(actionConfig))
{}

VoiceCommandAction::VoiceCommandAction(QString actionType, StringMap actionConfig)
    : VoiceCommandAction(newActionID(), std::move(actionType), std::move(actionConfig))
{}

VoiceCommandAction VoiceCommandAction::fromJson(const QJsonObject &object)
{
    const json::Reader r(object);
    return VoiceCommandAction(r.string("id"), r.string("action_type"), readStringMap(r, "action_config"));
}

QJsonObject VoiceCommandAction::toJson() const
{
    return QJsonObject{{"id", id}, {"action_type", actionType}, {"action_config", writeStringMap(actionConfig)}};
}

// ---- VoiceCommand -----------------------------------------------------------------

VoiceCommand VoiceCommand::fromJson(const QJsonObject &object)
{
    const json::Reader r(object);
    VoiceCommand c;
    c.id = r.string("id");
    c.triggerPhrase = r.string("trigger_phrase");
    c.matchMode = r.string("match_mode");
    c.actionType = r.string("action_type");
    c.actionConfig = readStringMap(r, "action_config");
    c.iconName = r.string("icon_name");
    c.iconColor = r.string("icon_color");
    c.isEnabled = r.boolean("is_enabled");
    c.sortOrder = r.integer("sort_order");
    return c;
}

QJsonObject VoiceCommand::toJson() const
{
    return QJsonObject{
        {"id", id},
        {"trigger_phrase", triggerPhrase},
        {"match_mode", matchMode},
        {"action_type", actionType},
        {"action_config", writeStringMap(actionConfig)},
        {"icon_name", iconName},
        {"icon_color", iconColor},
        {"is_enabled", isEnabled},
        {"sort_order", sortOrder},
    };
}

QStringList VoiceCommand::triggerPhrases() const
{
    QStringList out;
    for (const QString &piece : triggerPhrase.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            out.append(trimmed);
    }
    return out;
}

QList<VoiceCommandAction> VoiceCommand::actions() const
{
    const auto chain = actionConfig.constFind(kActionsKey);
    if (chain != actionConfig.constEnd()) {
        try {
            const QList<VoiceCommandAction> decoded = json::Reader::decodeList<VoiceCommandAction>(
                json::parseArray(chain->toUtf8()), kActionsKey);
            if (!decoded.isEmpty())
                return decoded;
        } catch (const json::DecodingError &) {}
    }
    StringMap config = actionConfig;
    config.remove(kActionsKey);
    return {VoiceCommandAction(actionType, config)};
}

std::pair<QString, StringMap> VoiceCommand::encodeActions(const QList<VoiceCommandAction> &actions)
{
    if (actions.isEmpty())
        return {QString(), StringMap()};
    if (actions.size() == 1)
        return {actions.first().actionType, actions.first().actionConfig};
    QJsonArray array;
    for (const VoiceCommandAction &a : actions)
        array.append(a.toJson());
    const QString text = QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
    return {actions.first().actionType, StringMap{{kActionsKey, text}}};
}

bool VoiceCommand::usesContextPlaceholder() const
{
    for (const VoiceCommandAction &a : actions())
        for (const QString &value : a.actionConfig)
            if (value.contains(QLatin1String("{{context}}")))
                return true;
    return false;
}

// ---- ActionCatalogEntry / VoiceCommandExecuteResult ------------------------------

ActionCatalogEntry ActionCatalogEntry::fromJson(const QJsonObject &object)
{
    const json::Reader r(object);
    return ActionCatalogEntry{r.string("id"),        r.string("name"),       r.string("description"),
                              r.string("icon_name"), r.string("icon_color"), r.string("source")};
}

QJsonObject ActionCatalogEntry::toJson() const
{
    return QJsonObject{{"id", id},         {"name", name},          {"description", description},
                       {"source", source}, {"icon_name", iconName}, {"icon_color", iconColor}};
}

VoiceCommandExecuteResult VoiceCommandExecuteResult::fromJson(const QJsonObject &object)
{
    const json::Reader r(object);
    return VoiceCommandExecuteResult{r.boolean("success"), r.string("result"), r.string("icon_name"),
                                     r.string("icon_color"), r.string("action_type")};
}

QJsonObject VoiceCommandExecuteResult::toJson() const
{
    return QJsonObject{{"success", success},
                       {"result", result},
                       {"icon_name", iconName},
                       {"icon_color", iconColor},
                       {"action_type", actionType}};
}

#include "transcription/TranscriptionModel.h"

#include "transcription/TranscriptionSettings.h"

#include "foundation/StrictJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include "platform/UserDefaults.h"

TranscriptionModel TranscriptionModel::fromJson(const QJsonObject &object)
{
    const json::Reader r(object);
    TranscriptionModel m;
    m.code = r.string("code");
    m.name = r.string("name");
    m.description = r.optString("description").value_or(QString());
    m.tier = r.optString("tier");
    m.icon = r.optString("icon");
    m.featured = r.optBoolean("featured").value_or(false);
    m.shortName = r.optString("displayName");
    m.stop = r.optString("stop");
    m.stopOrder = r.optInteger("stopOrder");
    m.live = r.optBoolean("live").value_or(false);
    m.pricePerMinuteUsd = r.optNumber("pricePerMinuteUsd");
    m.isDefault = r.optBoolean("default").value_or(false);
    return m;
}

QJsonObject TranscriptionModel::toJson() const
{
    QJsonObject o{{"code", code},         {"name", name}, {"description", description},
                  {"featured", featured}, {"live", live}, {"default", isDefault}};
    json::putOptional(o, "tier", tier);
    json::putOptional(o, "icon", icon);
    json::putOptional(o, "displayName", shortName);
    json::putOptional(o, "stop", stop);
    json::putOptional(o, "stopOrder", stopOrder);
    json::putOptional(o, "pricePerMinuteUsd", pricePerMinuteUsd);
    return o;
}

QList<TranscriptionModel> TranscriptionModel::decodeList(const QByteArray &jsonArrayText)
{
    const QJsonArray array = json::parseArray(jsonArrayText);
    QList<TranscriptionModel> out;
    out.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i)
        out.append(fromJson(json::toObject(array.at(i), QStringLiteral("[%1]").arg(i))));
    return out;
}

QByteArray TranscriptionModel::encodeList(const QList<TranscriptionModel> &models)
{
    QJsonArray array;
    for (const auto &m : models)
        array.append(m.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

void TranscriptionModel::saveCatalogCache(const QList<TranscriptionModel> &models, UserDefaults &defaults)
{
    if (models.isEmpty())
        return;
    settings::write(defaults, transcriptionsettings::kModelCatalogCache, encodeList(models));
}

QList<TranscriptionModel> TranscriptionModel::loadCachedCatalog(const UserDefaults &defaults)
{
    const auto data = defaults.data(transcriptionsettings::kModelCatalogCache.name);
    if (!data)
        return {};
    try {
        return decodeList(*data);
    } catch (const json::DecodingError &) {
        return {};
    }
}

#include "chatviews/ChatModelList.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace chatmodels {

std::optional<QList<ModelEntry>> decodeModels(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue chat = document.object().value(QStringLiteral("chat"));
    if (!chat.isArray())
        return std::nullopt;
    QList<ModelEntry> entries;
    for (const QJsonValue &value : chat.toArray()) {
        const QJsonObject entry = value.toObject();
        const QJsonValue code = entry.value(QStringLiteral("code"));
        const QJsonValue name = entry.value(QStringLiteral("name"));
        const QJsonValue flag = entry.value(QStringLiteral("default"));
        if (!value.isObject() || !code.isString() || !name.isString())
            return std::nullopt;
        if (!flag.isUndefined() && !flag.isNull() && !flag.isBool())
            return std::nullopt;
        entries.append({code.toString(), name.toString(), flag.toBool(false)});
    }
    return entries;
}

ModelList withOnDeviceModel(const ModelList &models)
{
    ModelList out;
    for (const auto &entry : models)
        if (entry.first != kOnDeviceModelId)
            out.append(entry);
    out.append({kOnDeviceModelId, kOnDeviceModelName});
    return out;
}

ModelList pairsOf(const QList<ModelEntry> &entries)
{
    ModelList pairs;
    for (const ModelEntry &e : entries)
        pairs.append({e.code, e.name});
    return pairs;
}

std::optional<QUrl> modelsURL(const QString &apiBase)
{
    const QUrl url(apiBase + QStringLiteral("/vantorix/models"), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return url;
    if (scheme != QLatin1String("http"))
        return std::nullopt;
    // Plain http only to this computer.
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return url;
    const QHostAddress address(url.host());
    if (!address.isNull() && address.isLoopback())
        return url;
    return std::nullopt;
}

ModelChoice pageAfterSuccess(const QList<ModelEntry> &entries)
{
    ModelChoice choice{withOnDeviceModel(pairsOf(entries)), QString()};
    for (const ModelEntry &e : entries) {
        if (e.isDefault) {
            choice.selected = e.code;
            return choice;
        }
    }
    if (!entries.isEmpty())
        choice.selected = entries.first().code;
    return choice;
}

ModelChoice employeeAfterSuccess(const QString &selected, const QList<ModelEntry> &entries)
{
    ModelChoice choice{withOnDeviceModel(pairsOf(entries)), selected};
    const bool listed = std::any_of(choice.models.cbegin(), choice.models.cend(),
                                    [&selected](const auto &entry) { return entry.first == selected; });
    if (!listed && !choice.models.isEmpty())
        choice.selected = choice.models.first().first;
    return choice;
}

namespace {
ModelList fallbackModels()
{
    return withOnDeviceModel({{kFallbackModelId, kFallbackModelName}});
}
} // namespace

ModelChoice pageAfterFailure(const ModelChoice &current)
{
    if (!current.models.isEmpty())
        return current;
    return {fallbackModels(), kFallbackModelId};
}

ModelChoice employeeAfterFailure(const ModelChoice &current)
{
    if (!current.models.isEmpty())
        return current;
    return {fallbackModels(), current.selected};
}

} // namespace chatmodels

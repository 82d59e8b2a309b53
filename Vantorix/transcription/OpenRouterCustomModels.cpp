#include "transcription/OpenRouterCustomModels.h"

#include "transcription/TranscriptionSettings.h"
#include "transcription/OpenRouterTranscription.h"

#include "api/NetworkAccess.h"
#include "api/RequestDeadline.h"

#include "foundation/StrictJson.h"

#include "platform/NotificationCenter.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include "platform/UserDefaults.h"

#include <QCoroNetworkReply>

namespace OpenRouterCustomModels {

using OpenRouterTranscription::Failure;

Entry Entry::fromJson(const QJsonObject &o)
{
    const json::Reader r(o);
    return Entry{r.string("id"), r.string("name")};
}

const QRegularExpression &idPattern()
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*/[A-Za-z0-9][A-Za-z0-9._:/-]*$"));
    return re;
}

bool isValidID(const QString &id)
{
    return idPattern().match(id).hasMatch();
}

QList<Entry> load(const UserDefaults &defaults)
{
    const auto text = defaults.string(transcriptionsettings::kCustomOpenRouterModels.name);
    if (!text)
        return {};
    QList<Entry> decoded;
    try {
        const QJsonArray array = json::parseArray(text->toUtf8());
        for (qsizetype i = 0; i < array.size(); ++i)
            decoded.append(Entry::fromJson(json::toObject(array.at(i), QStringLiteral("[%1]").arg(i))));
    } catch (const json::DecodingError &) {
        return {};
    }
    QList<Entry> kept;
    QSet<QString> seen;
    for (const auto &e : decoded) {
        if (!isValidID(e.id) || e.name.isEmpty() || seen.contains(e.id))
            continue;
        seen.insert(e.id);
        kept.append(e);
    }
    return kept;
}

bool contains(const QString &id, const UserDefaults &defaults)
{
    const auto entries = load(defaults);
    return std::any_of(entries.begin(), entries.end(), [&](const Entry &e) { return e.id == id; });
}

bool save(const QList<Entry> &entries, UserDefaults &defaults, NotificationCenter &notifications)
{
    QJsonArray array;
    for (const auto &e : entries)
        array.append(e.toJson());
    const QByteArray bytes = QJsonDocument(array).toJson(QJsonDocument::Compact);
    settings::write(defaults, transcriptionsettings::kCustomOpenRouterModels, QString::fromUtf8(bytes));
    notifications.post(didChangeNotification);
    return true;
}

void remove(const QString &id, UserDefaults &defaults, NotificationCenter &notifications)
{
    QList<Entry> entries = load(defaults);
    entries.removeIf([&](const Entry &e) { return e.id == id; });
    save(entries, defaults, notifications);
}

void add(const QString &id, const QString &name, UserDefaults &defaults, NotificationCenter &notifications)
{
    if (!isValidID(id) || name.isEmpty())
        throw Failure(QStringLiteral("Enter a model ID such as provider/model-name."));
    QList<Entry> entries = load(defaults);
    entries.removeIf([&](const Entry &e) { return e.id == id; });
    entries.append(Entry{id, name});
    save(entries, defaults, notifications);
}

QCoro::Task<Entry> checkTranscriptionModel(QNetworkAccessManager &nam, const UserDefaults &settings,
                                           Scheduler &scheduler, QString typedID)
{
    const QString id = typedID.trimmed();
    if (!isValidID(id))
        throw Failure(QStringLiteral("Enter the OpenRouter model ID, for example qwen/qwen3-asr-1.7b."));

    QNetworkRequest request(OpenRouterTranscription::endpoint(settings, QStringLiteral("/api/v1/models"),
                                                              QStringLiteral("output_modalities=transcription")));
    request.setTransferTimeout(20000);
    refuseRedirects(request);
    QNetworkReply *sent = nam.get(request);
    RequestDeadline::arm(sent, 20000, scheduler);
    OwnedReply reply(co_await sent);
    if (RequestDeadline::expired(reply.get()))
        throw Failure(RequestDeadline::description());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw Failure(reply->errorString());
    if (status.toInt() != 200)
        throw Failure(QStringLiteral("Could not check OpenRouter's transcription models. Please try again."));

    const json::Reader catalog(json::parseObject(reply->readAll()));
    const QList<Entry> models = catalog.records<Entry>(QStringLiteral("data"));
    for (const auto &m : models)
        if (m.id == id)
            co_return m;
    throw Failure(QStringLiteral("This ID is not listed as an OpenRouter transcription model. "
                                 "Chat models cannot transcribe through this endpoint."));
}

} // namespace OpenRouterCustomModels

// Transcription history, audio address, deletion, and the HTTP transcription upload.

#include "devservice/BodyFields.h"
#include "devservice/DevService.h"
#include "devservice/Multipart.h"
#include "devservice/Routes.h"

#include <QHttpServerRequest>
#include <QRandomGenerator>
#include <QtEndian>

namespace devservice::routes {

namespace {

const QString kId = QStringLiteral("id");
constexpr qint64 kFreeWordLimit = 2000; // the same allowance the usage route reports

// Seconds of audio in a RIFF/WAVE file, or nullopt when the header does not say.
std::optional<double> wavSeconds(const QByteArray &wav)
{
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
        return std::nullopt;
    quint32 byteRate = 0;
    qsizetype pos = 12;
    while (pos + 8 <= wav.size()) {
        const QByteArray id = wav.mid(pos, 4);
        const quint32 size = qFromLittleEndian<quint32>(wav.constData() + pos + 4);
        if (id == "fmt " && pos + 20 <= wav.size())
            byteRate = qFromLittleEndian<quint32>(wav.constData() + pos + 16);
        if (id == "data" && byteRate > 0) {
            const qint64 available = std::min<qint64>(size, wav.size() - pos - 8);
            return double(available) / double(byteRate);
        }
        pos += 8 + size + (size & 1);
    }
    return std::nullopt;
}

// One second of 16 kHz mono silence, served for dictations stored without audio.
QByteArray silentWav()
{
    const quint32 rate = 16000, bytes = rate * 2;
    QByteArray wav;
    auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav += "RIFF";
    u32(36 + bytes);
    wav += "WAVE";
    wav += "fmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    wav += "data";
    u32(bytes);
    wav.append(QByteArray(bytes, '\0'));
    return wav;
}

qint64 wordCount(const QString &text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
}

QString secret()
{
    return QString::number(QRandomGenerator::system()->generate64(), 16);
}

} // namespace

void installTranscriptions(DevService &service)
{
    DevServiceState &state = service.state();
    using Auth = DevService::Auth;

    service.addRoute("GET", "/vantorix/transcriptions/history/{}", Auth::Bearer, [&state](Call &call) {
        if (call.args[0] != call.session->userId)
            return Reply::error(403, QStringLiteral("Forbidden"));
        bool okLimit = true, okOffset = true;
        const QString limitText = call.query.queryItemValue(QStringLiteral("limit"));
        const QString offsetText = call.query.queryItemValue(QStringLiteral("offset"));
        const int limit = limitText.isEmpty() ? 20 : limitText.toInt(&okLimit);
        const int offset = offsetText.isEmpty() ? 0 : offsetText.toInt(&okOffset);
        if (!okLimit || !okOffset || limit < 1 || limit > 200 || offset < 0)
            return Reply::error(400, QStringLiteral("\"limit\" must be 1 to 200 and \"offset\" 0 or more"));
        const QString platform = call.query.queryItemValue(QStringLiteral("platform"), QUrl::FullyDecoded);
        QJsonArray matching;
        for (const QJsonObject &t : state.data(call.session->userId).transcriptions)
            if (platform.isEmpty() || t.value(QStringLiteral("platform")).toString() == platform)
                matching << t;
        QJsonArray page;
        for (int i = offset; i < matching.size() && page.size() < limit; ++i)
            page << matching[i];
        return Reply::json(QJsonObject{{QStringLiteral("success"), true},
                                       {QStringLiteral("transcriptions"), page},
                                       {QStringLiteral("count"), matching.size()},
                                       {QStringLiteral("limit"), limit},
                                       {QStringLiteral("offset"), offset},
                                       {QStringLiteral("platform_filter"), !platform.isEmpty()}});
    });

    service.addRoute("GET", "/vantorix/transcriptions/{}/audio-url", Auth::Bearer, [&state, &service](Call &call) {
        UserData &d = state.data(call.session->userId);
        const QString id = call.args[0];
        const bool known = std::any_of(d.transcriptions.begin(), d.transcriptions.end(),
                                       [&](const QJsonObject &t) { return t.value(kId).toString() == id; });
        if (!known)
            return Reply::error(404, QStringLiteral("Transcription not found"));
        QString &sig = d.mediaSignatures[id];
        if (sig.isEmpty())
            sig = secret();
        // A player cannot send the bearer token, so the address carries its own secret.
        QUrl url = service.apiBaseUrl();
        url.setPath(QStringLiteral("/media/") + id);
        url.setQuery(QStringLiteral("sig=") + sig);
        return Reply::json(QJsonObject{{QStringLiteral("url"), url.toString(QUrl::FullyEncoded)}});
    });

    service.addRoute("GET", "/media/{}", Auth::None, [&state](Call &call) {
        const QString sig = call.query.queryItemValue(QStringLiteral("sig"));
        const UserData *owner = state.ownerOfMedia(call.args[0], sig);
        if (!owner)
            return Reply::error(404, QStringLiteral("Not found"));
        const QByteArray audio = owner->transcriptionAudio.value(call.args[0]);
        return Reply::raw(200, audio.isEmpty() ? silentWav() : audio, "audio/wav");
    });

    service.addRoute("DELETE", "/vantorix/transcriptions/{}", Auth::Bearer, [&state](Call &call) {
        UserData &d = state.data(call.session->userId);
        const QString id = call.args[0];
        const qsizetype removed = d.transcriptions.removeIf(
            [&](const QJsonObject &t) { return t.value(kId).toString() == id; });
        if (removed == 0)
            return Reply::error(404, QStringLiteral("Transcription not found"));
        d.transcriptionAudio.remove(id);
        d.mediaSignatures.remove(id);
        return Reply::json(QJsonObject{{QStringLiteral("success"), true}});
    });

    service.addRoute("POST", "/vantorix/transcribe", Auth::Bearer, [&state](Call &call) {
        const auto parts = parseMultipart(call.request->value("Content-Type"), call.body);
        if (!parts)
            return Reply::error(400, QStringLiteral("Expected a multipart/form-data body"));
        QMap<QString, QString> fields;
        QByteArray audio;
        bool haveAudio = false;
        for (const MultipartPart &part : *parts) {
            if (part.name == QLatin1String("audio_file")) {
                audio = part.data;
                haveAudio = true;
            } else if (part.filename.isEmpty()) {
                fields.insert(part.name, QString::fromUtf8(part.data));
            }
        }
        if (!haveAudio || audio.isEmpty())
            return Reply::error(400, QStringLiteral("\"audio_file\" is required"));
        if (fields.value(QStringLiteral("device_id")).isEmpty())
            return Reply::error(400, QStringLiteral("\"device_id\" is required"));

        const QString text = state.nextTranscription();
        const QString now = DevServiceState::timestamp();
        QJsonObject item{{kId, state.newId()},
                         {QStringLiteral("result"), text},
                         {QStringLiteral("status"), QStringLiteral("completed")},
                         {QStringLiteral("created_at"), now},
                         {QStringLiteral("completed_at"), now},
                         {QStringLiteral("word_count"), wordCount(text)},
                         {QStringLiteral("platform"), QStringLiteral("linux")},
                         {QStringLiteral("model"), fields.value(QStringLiteral("model"))},
                         {QStringLiteral("language"), fields.value(QStringLiteral("language"))}};
        if (const auto seconds = wavSeconds(audio))
            item.insert(QStringLiteral("duration"), *seconds);
        if (fields.contains(QStringLiteral("active_app")))
            item.insert(QStringLiteral("active_app"), fields.value(QStringLiteral("active_app")));
        UserData &d = state.data(call.session->userId);
        d.transcriptions.prepend(item);
        d.transcriptionAudio.insert(item.value(kId).toString(), audio);

        const User *user = state.userById(call.session->userId);
        QJsonObject answer{{QStringLiteral("text"), text}, {QStringLiteral("is_premium"), user && user->isPremium}};
        if (!(user && user->isPremium)) {
            qint64 used = 0;
            for (const QJsonObject &t : d.transcriptions)
                used += t.value(QStringLiteral("word_count")).toInteger();
            answer.insert(QStringLiteral("usage_remaining"), std::max<qint64>(0, kFreeWordLimit - used));
        }
        if (fields.contains(QStringLiteral("request_id")))
            answer.insert(QStringLiteral("request_id"), fields.value(QStringLiteral("request_id")));
        if (fields.value(QStringLiteral("chat_mode")) == QLatin1String("true"))
            answer.insert(QStringLiteral("chat_response"), state.nextChat(text).reply);
        return Reply::json(answer);
    });
}

} // namespace devservice::routes

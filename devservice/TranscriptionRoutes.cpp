// Transcription history, audio address, deletion, and the HTTP transcription upload.

#include "devservice/BodyFields.h"
#include "devservice/DevService.h"
#include "devservice/Multipart.h"
#include "devservice/RouteHelpers.h"
#include "devservice/Routes.h"
#include "devservice/Wav.h"

#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace devservice::routes {

namespace {

QString secret()
{
    return QString::number(QRandomGenerator::system()->generate64(), 16);
}

} // namespace

namespace {

// The chat fields of a spoken chat message: the model, the functions switch,
// and the history as a JSON array led by the system message, whose text is
// the context.
QString checkVoiceChatFields(const QMap<QString, QString> &fields)
{
    for (const char *name : {"chat_model", "chat_context", "chat_messages", "enable_functions"})
        if (!fields.contains(QLatin1String(name)))
            return QStringLiteral("\"%1\" is required in chat mode").arg(QLatin1String(name));
    const QString functions = fields.value(QStringLiteral("enable_functions"));
    if (functions != QLatin1String("true") && functions != QLatin1String("false"))
        return QStringLiteral("\"enable_functions\" must be \"true\" or \"false\"");
    const QJsonDocument messages = QJsonDocument::fromJson(fields.value(QStringLiteral("chat_messages")).toUtf8());
    if (!messages.isArray() || messages.array().isEmpty())
        return QStringLiteral("\"chat_messages\" must be a JSON array");
    for (const QJsonValue &m : messages.array()) {
        const QJsonObject o = m.toObject();
        if (!o.value(QStringLiteral("role")).isString() || !o.value(QStringLiteral("content")).isString())
            return QStringLiteral("every chat message needs a string \"role\" and \"content\"");
    }
    const QJsonObject first = messages.array().first().toObject();
    if (first.value(QStringLiteral("role")).toString() != QLatin1String("system")
        || first.value(QStringLiteral("content")).toString() != fields.value(QStringLiteral("chat_context")))
        return QStringLiteral("\"chat_messages\" must begin with the system message of \"chat_context\"");
    return {};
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
        const auto found = std::find_if(d.transcriptions.begin(), d.transcriptions.end(),
                                        [&](const QJsonObject &t) { return t.value(kId).toString() == id; });
        if (found == d.transcriptions.end())
            return Reply::error(404, QStringLiteral("Transcription not found"));
        // A test's own address for this recording (a file, another host …).
        if (const QJsonValue given = found->value(QStringLiteral("audio_url")); given.isString())
            return Reply::json(QJsonObject{{QStringLiteral("url"), given}});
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
        // One second of 16 kHz silence for dictations stored without audio.
        return Reply::raw(200, audio.isEmpty() ? wavFile(QByteArray(32000, '\0'), 16000) : audio, "audio/wav");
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

    // An active recording, uploaded whole: the fields and the audio are kept
    // by recording id.
    service.addRoute("POST", "/vantorix/recordings/upload", Auth::Bearer, [&state](Call &call) {
        const auto parts = parseMultipart(call.request->value("Content-Type"), call.body);
        if (!parts)
            return Reply::error(400, QStringLiteral("Expected a multipart/form-data body"));
        QMap<QString, QString> fields;
        QByteArray audio;
        for (const MultipartPart &part : *parts) {
            if (part.name == QLatin1String("audio_file"))
                audio = part.data;
            else if (part.filename.isEmpty())
                fields.insert(part.name, QString::fromUtf8(part.data));
        }
        for (const char *required : {"device_id", "recording_id", "title", "duration_seconds"})
            if (fields.value(QString::fromLatin1(required)).isEmpty())
                return Reply::error(400, QStringLiteral("\"%1\" is required").arg(QString::fromLatin1(required)));
        if (audio.isEmpty())
            return Reply::error(400, QStringLiteral("\"audio_file\" is required"));
        const QString id = fields.value(QStringLiteral("recording_id"));
        state.data(call.session->userId).recordings.insert(id, audio);
        return Reply::json(QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("recording_id"), id}});
    });

    service.addDeferredRoute(
        "POST", "/vantorix/transcribe", Auth::Bearer, [&state](Call &call, DevService::Answer answer) {
            const auto parts = parseMultipart(call.request->value("Content-Type"), call.body);
            if (!parts)
                return answer(Reply::error(400, QStringLiteral("Expected a multipart/form-data body")));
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
                return answer(Reply::error(400, QStringLiteral("\"audio_file\" is required")));
            const bool chatMode = fields.value(QStringLiteral("chat_mode")) == QLatin1String("true");
            if (chatMode) {
                if (const QString problem = checkVoiceChatFields(fields); !problem.isEmpty())
                    return answer(Reply::error(400, problem));
            }
            if (fields.value(QStringLiteral("device_id")).isEmpty())
                return answer(Reply::error(400, QStringLiteral("\"device_id\" is required")));

            // Heard as the socket hears a take: its samples at 16 kHz, whatever the
            // file's own rate (none when the file is of another kind), go to the
            // same transcriber. A recognition runs on a worker: other requests
            // (the take's hedged second attempt among them) are served meanwhile.
            const QString userId = call.session->userId;
            // The take's identity, the one its socket stop carries too: a take
            // sent both ways, or hedged, is kept once.
            QString takeId = fields.value(QStringLiteral("request_id"));
            if (takeId.isEmpty())
                takeId = QString::fromUtf8(call.request->value("X-Vantorix-Request-Id"));
            const auto heard = [&state, userId, takeId, fields, audio, chatMode, answer](const QString &text) {
                QJsonObject details;
                for (const char *name : {"model", "language", "active_app"})
                    if (fields.contains(QLatin1String(name)))
                        details.insert(QLatin1String(name), fields.value(QLatin1String(name)));
                state.storeTranscription(userId, text, details, audio, takeId);

                const User *user = state.userById(userId);
                QJsonObject reply{{QStringLiteral("text"), text},
                                  {QStringLiteral("is_premium"), user && user->isPremium}};
                if (!(user && user->isPremium)) {
                    reply.insert(QStringLiteral("usage_remaining"),
                                 std::max<qint64>(0, kFreeWordLimit - state.wordsUsed(userId)));
                }
                if (fields.contains(QStringLiteral("request_id")))
                    reply.insert(QStringLiteral("request_id"), fields.value(QStringLiteral("request_id")));
                if (chatMode) {
                    const ChatScript script = state.nextChat(text);
                    reply.insert(QStringLiteral("chat_response"), script.reply);
                    reply.insert(QStringLiteral("has_function_calls"),
                                 script.hasFunctionCalls.value_or(!script.functionCalls.isEmpty()));
                    if (!script.functionCalls.isEmpty())
                        reply.insert(QStringLiteral("function_calls"), script.functionCalls);
                    if (!script.recordingCommand.isEmpty())
                        reply.insert(QStringLiteral("recording_command"), script.recordingCommand);
                }
                answer(Reply::json(reply));
            };
            state.transcribeAudioLater(wavSamples(audio, 16000).value_or(QByteArray()), heard);
        });
}

} // namespace devservice::routes

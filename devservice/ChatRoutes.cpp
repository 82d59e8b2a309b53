// "/vantorix/chat" whole and as an event stream, telemetry, contacts upload.

#include "devservice/BodyFields.h"
#include "devservice/DevService.h"
#include "devservice/PacedWrites.h"
#include "devservice/RouteHelpers.h"
#include "devservice/Routes.h"

#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace devservice::routes {

namespace {

QString checkChatRequest(const QJsonObject &body)
{
    BodyFields f(body);
    f.string(QStringLiteral("message"), true);
    f.string(QStringLiteral("model"), true);
    f.boolean(QStringLiteral("enable_functions"), true);
    f.string(QStringLiteral("device_id"), true);
    f.string(QStringLiteral("request_id"), false);
    f.string(QStringLiteral("context"), false);
    if (!f.ok())
        return f.error();
    if (f.has(QStringLiteral("messages"))) {
        const QJsonValue messages = body.value(QStringLiteral("messages"));
        if (!messages.isArray())
            return QStringLiteral("\"messages\" must be an array");
        for (const QJsonValue &m : messages.toArray()) {
            BodyFields turn(m.toObject());
            turn.string(QStringLiteral("role"), true);
            turn.string(QStringLiteral("content"), true);
            if (!m.isObject() || !turn.ok())
                return QStringLiteral("every message needs a string \"role\" and \"content\"");
        }
    }
    // The context is the system message's text, when both are sent.
    if (f.has(QStringLiteral("context"))) {
        const QJsonArray messages = body.value(QStringLiteral("messages")).toArray();
        const QJsonObject first = messages.isEmpty() ? QJsonObject() : messages.first().toObject();
        if (first.value(QStringLiteral("role")).toString() != QLatin1String("system")
            || first.value(QStringLiteral("content")) != body.value(QStringLiteral("context")))
            return QStringLiteral("\"context\" must be the text of the leading system message");
    }
    return {};
}

QByteArray dataLine(const QJsonObject &event)
{
    return "data: " + QJsonDocument(event).toJson(QJsonDocument::Compact) + "\n\n";
}

// The stream's lines, made one at a time as the socket takes them: the raw
// lines as they are, else a delta line per piece (the script's pieces, or the
// reply cut after each blank) and the closing line.
NextPiece chatLines(ChatScript script)
{
    struct Lines {
        ChatScript script;
        qsizetype at = 0; // the next raw line, piece or reply character
        bool closed = false;
    };
    auto s = std::make_shared<Lines>(Lines{std::move(script)});
    return [s]() -> std::optional<QByteArray> {
        const ChatScript &c = s->script;
        if (!c.rawLines.isEmpty()) {
            if (s->at >= c.rawLines.size())
                return std::nullopt;
            return c.rawLines.at(s->at++) + "\n";
        }
        std::optional<QString> piece;
        if (!c.deltas.isEmpty()) {
            if (s->at < c.deltas.size())
                piece = c.deltas.at(s->at++);
        } else if (s->at < c.reply.size()) {
            const qsizetype blank = c.reply.indexOf(QLatin1Char(' '), s->at);
            const qsizetype end = blank < 0 ? c.reply.size() : blank + 1;
            piece = c.reply.mid(s->at, end - s->at);
            s->at = end;
        }
        if (piece)
            return dataLine(QJsonObject{{QStringLiteral("delta"), *piece}});
        if (s->closed)
            return std::nullopt;
        s->closed = true;
        if (!c.streamError.isNull())
            return dataLine(QJsonObject{{QStringLiteral("error"), c.streamError}});
        if (!c.closeWithoutDone)
            return dataLine(QJsonObject{{QStringLiteral("done"), true}});
        return std::nullopt;
    };
}

} // namespace

void installChat(DevService &service)
{
    DevServiceState &state = service.state();
    using Auth = DevService::Auth;
    QObject *context = &service;

    // The chat views' model list: no authorisation, the scripted body and status.
    service.addRoute("GET", "/vantorix/models", Auth::None,
                     [&state](Call &) { return Reply::raw(state.modelsStatus, state.modelsBody); });

    service.addStreamRoute(
        "POST", "/vantorix/chat", Auth::Bearer, [&state, context](Call &call, QHttpServerResponder &&responder) {
            auto writeReply = [&responder, &state, &call](const Reply &r) {
                state.setRecordedStatus(call.recordIndex, r.status);
                responder.write(r.body, {{"Content-Type", r.contentType}},
                                static_cast<QHttpServerResponder::StatusCode>(r.status));
            };
            QJsonObject body;
            if (!call.jsonObject(&body)) {
                writeReply(badBody());
                return;
            }
            if (const QString problem = checkChatRequest(body); !problem.isEmpty()) {
                writeReply(Reply::error(400, problem));
                return;
            }
            // The request id of the body and of the header name the same request.
            const QByteArray headerId = call.request->value("X-Vantorix-Request-Id");
            if (body.contains(QStringLiteral("request_id")) && !headerId.isEmpty()
                && body.value(QStringLiteral("request_id")).toString() != QString::fromUtf8(headerId)) {
                writeReply(Reply::error(400, QStringLiteral("\"request_id\" differs from X-Vantorix-Request-Id")));
                return;
            }
            const ChatScript script = state.nextChat(body.value(QStringLiteral("message")).toString());
            const bool wantsStream = call.request->value("Accept").contains("text/event-stream");
            if (!wantsStream) {
                QJsonObject answer{{QStringLiteral("response"), script.reply}};
                if (!script.functionCalls.isEmpty())
                    answer.insert(QStringLiteral("function_calls"), script.functionCalls);
                if (script.hasFunctionCalls)
                    answer.insert(QStringLiteral("has_function_calls"), *script.hasFunctionCalls);
                if (!script.recordingCommand.isEmpty())
                    answer.insert(QStringLiteral("recording_command"), script.recordingCommand);
                if (!script.detail.isUndefined())
                    answer.insert(QStringLiteral("detail"), script.detail);
                if (!script.error.isUndefined())
                    answer.insert(QStringLiteral("error"), script.error);
                writeReply(Reply::json(answer, script.status));
                return;
            }

            QPointer<QTcpSocket> socket(responder.socket());
            auto kept = std::make_shared<QHttpServerResponder>(std::move(responder));
            kept->writeStatusLine(QHttpServerResponder::StatusCode::Ok);
            kept->writeHeader("Content-Type", "text/event-stream");
            kept->writeHeader("Cache-Control", "no-cache");
            kept->writeHeader("Connection", "close");
            kept->writeBody(QByteArray());
            writePaced(socket, kept, chatLines(script), script.deltaDelayMs, context);
        });

    service.addRoute("POST", "/vantorix/telemetry", Auth::Bearer, [](Call &call) {
        QJsonObject event;
        if (!call.jsonObject(&event))
            return Reply::error(400, QStringLiteral("Telemetry event must be a JSON object"));
        return Reply::json(QJsonObject{{QStringLiteral("success"), true}});
    });

    service.addRoute("POST", "/vantorix/contacts/batch-upload", Auth::Bearer, [&state](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        BodyFields f(body);
        const auto device = f.string(QStringLiteral("device_id"), true);
        if (!f.ok())
            return Reply::error(400, f.error());
        // The address book is the signed-in device's: another device's
        // identifier is refused.
        if (*device != call.session->deviceId)
            return Reply::error(403, QStringLiteral("\"device_id\" is not the signed-in device"));
        if (!body.value(QStringLiteral("contacts")).isArray())
            return Reply::error(400, QStringLiteral("\"contacts\" must be an array"));
        const QJsonArray contacts = body.value(QStringLiteral("contacts")).toArray();
        UserData &d = state.data(call.session->userId);
        qint64 uploaded = 0;
        for (const QJsonValue &value : contacts) {
            BodyFields c(value.toObject());
            c.string(QStringLiteral("first_name"), true);
            const auto phone = c.string(QStringLiteral("phone_number"), true);
            c.string(QStringLiteral("last_name"), false);
            c.string(QStringLiteral("organization_name"), false);
            if (!value.isObject() || !c.ok() || phone->trimmed().isEmpty())
                continue;
            d.contacts.removeIf([&](const QJsonObject &known) {
                return known.value(QStringLiteral("phone_number")).toString() == *phone;
            });
            d.contacts << value.toObject();
            ++uploaded;
        }
        const qint64 total = contacts.size();
        return Reply::json(QJsonObject{{QStringLiteral("success"), true},
                                       {QStringLiteral("uploaded"), uploaded},
                                       {QStringLiteral("skipped"), total - uploaded},
                                       {QStringLiteral("total"), total}});
    });
}

} // namespace devservice::routes

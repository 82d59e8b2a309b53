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

QStringList piecesOf(const ChatScript &script)
{
    if (!script.deltas.isEmpty())
        return script.deltas;
    QStringList pieces;
    QString current;
    for (const QChar c : script.reply) {
        current += c;
        if (c == QLatin1Char(' ')) {
            pieces << current;
            current.clear();
        }
    }
    if (!current.isEmpty())
        pieces << current;
    return pieces;
}

QByteArray dataLine(const QJsonObject &event)
{
    return "data: " + QJsonDocument(event).toJson(QJsonDocument::Compact) + "\n\n";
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

            QList<QByteArray> lines;
            if (!script.rawLines.isEmpty()) {
                for (const QByteArray &raw : script.rawLines)
                    lines << raw + "\n";
            } else {
                for (const QString &piece : piecesOf(script))
                    lines << dataLine(QJsonObject{{QStringLiteral("delta"), piece}});
                if (!script.streamError.isNull())
                    lines << dataLine(QJsonObject{{QStringLiteral("error"), script.streamError}});
                else if (!script.closeWithoutDone)
                    lines << dataLine(QJsonObject{{QStringLiteral("done"), true}});
            }
            QPointer<QTcpSocket> socket(responder.socket());
            auto kept = std::make_shared<QHttpServerResponder>(std::move(responder));
            kept->writeStatusLine(QHttpServerResponder::StatusCode::Ok);
            kept->writeHeader("Content-Type", "text/event-stream");
            kept->writeHeader("Cache-Control", "no-cache");
            kept->writeHeader("Connection", "close");
            kept->writeBody(QByteArray());
            writePaced(socket, kept, lines, script.deltaDelayMs, context);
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

#include "devservice/agent/AgentStandIn.h"

#include "devservice/DevService.h"
#include "devservice/RouteHelpers.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace devservice {

namespace {

// What the writer sends next: bytes, a pause, or the end of the connection.
struct AgentWrite {
    QByteArray bytes;
    int pauseMs = 0;
    bool drop = false;
};

QList<AgentWrite> writesOf(const AgentStandIn::Script &script)
{
    QList<AgentWrite> writes;
    auto line = [&](const QByteArray &text) {
        const QByteArray bytes = text + script.lineEnd;
        if (script.splitEvery <= 0) {
            writes.append({bytes});
            return;
        }
        for (qsizetype i = 0; i < bytes.size(); i += script.splitEvery)
            writes.append({bytes.mid(i, script.splitEvery)});
    };
    for (const AgentStandIn::Step &step : script.steps) {
        switch (step.kind) {
        case AgentStandIn::Step::Kind::Event:
            line("event: " + step.name);
            line("data: " + QJsonDocument(step.data).toJson(QJsonDocument::Compact));
            line(QByteArray());
            break;
        case AgentStandIn::Step::Kind::Raw:
            line(step.raw);
            break;
        case AgentStandIn::Step::Kind::Pause:
            writes.append({{}, step.ms});
            break;
        case AgentStandIn::Step::Kind::Drop:
            writes.append({{}, 0, true});
            break;
        }
    }
    return writes;
}

void sendWrites(QPointer<QTcpSocket> socket, std::shared_ptr<QHttpServerResponder> responder,
                std::shared_ptr<QList<AgentWrite>> writes, QObject *context)
{
    while (socket && !writes->isEmpty()) {
        const AgentWrite w = writes->takeFirst();
        if (w.drop) {
            socket->abort();
            return;
        }
        if (w.pauseMs > 0) {
            socket->flush();
            QTimer::singleShot(w.pauseMs, context, [socket, responder, writes, context] {
                sendWrites(socket, responder, writes, context);
            });
            return;
        }
        socket->write(w.bytes);
        socket->flush();
    }
    if (socket)
        socket->disconnectFromHost();
}

QString lastUserText(const QJsonObject &body)
{
    const QJsonArray messages = body.value(QStringLiteral("messages")).toArray();
    return messages.isEmpty() ? QString() : messages.last().toObject().value(QStringLiteral("content")).toString();
}

} // namespace

AgentStandIn::Script AgentStandIn::unscriptedTurn(const QString &question)
{
    Script s;
    const QString q = question.section(QLatin1Char('\n'), 0, 0).trimmed();
    s.steps = {Step::event("tool",
                           {{QStringLiteral("name"), QStringLiteral("get_system_info")},
                            {QStringLiteral("toolUseId"), QStringLiteral("tool-1")},
                            {QStringLiteral("input"), QJsonObject{{QStringLiteral("query"), q}}}}),
               Step::event("tool_end",
                           {{QStringLiteral("toolUseId"), QStringLiteral("tool-1")},
                            {QStringLiteral("ok"), true},
                            {QStringLiteral("result"), QStringLiteral("time: 10:30")}}),
               Step::event("delta", {{QStringLiteral("text"), QStringLiteral("It is 10:30. ")}}),
               Step::event("delta", {{QStringLiteral("text"), QStringLiteral("Anything else?")}}), Step::event("done")};
    return s;
}

AgentStandIn *AgentStandIn::install(DevService &service)
{
    auto *standIn = new AgentStandIn(&service);
    QObject *context = &service;
    // The hosted route and the local agent server's: a token is checked only when sent.
    service.addStreamRoute(
        "POST", "/vantorix/team-agent/stream", DevService::Auth::None,
        [standIn, context, &service](Call &call, QHttpServerResponder &&responder) {
            QJsonObject body;
            const QByteArray authorization = call.request->value("Authorization");
            if (!authorization.isEmpty() && !service.authorize(authorization)) {
                responder.write(QByteArray(R"({"detail":"Unauthorized"})"), {{"Content-Type", "application/json"}},
                                QHttpServerResponder::StatusCode::Unauthorized);
                service.state().setRecordedStatus(call.recordIndex, 401);
                return;
            }
            if (!call.jsonObject(&body) || !body.value(QStringLiteral("messages")).isArray()
                || !body.value(QStringLiteral("framework")).isString()
                || !body.value(QStringLiteral("model")).isString()) {
                responder.write(QByteArray(R"({"detail":"framework, model and messages are required"})"),
                                {{"Content-Type", "application/json"}}, QHttpServerResponder::StatusCode::BadRequest);
                service.state().setRecordedStatus(call.recordIndex, 400);
                return;
            }
            const Script script = standIn->m_scripts.isEmpty() ? unscriptedTurn(lastUserText(body))
                                                               : standIn->m_scripts.takeFirst();
            if (script.status > 399) {
                service.state().setRecordedStatus(call.recordIndex, script.status);
                responder.write(QByteArray(R"({"detail":"refused"})"), {{"Content-Type", "application/json"}},
                                static_cast<QHttpServerResponder::StatusCode>(script.status));
                return;
            }
            QPointer<QTcpSocket> socket(responder.socket());
            auto kept = std::make_shared<QHttpServerResponder>(std::move(responder));
            kept->writeStatusLine(QHttpServerResponder::StatusCode::Ok);
            kept->writeHeader("Content-Type", "text/event-stream");
            kept->writeHeader("Cache-Control", "no-cache");
            kept->writeHeader("Connection", "close");
            kept->writeBody(QByteArray());
            sendWrites(socket, kept, std::make_shared<QList<AgentWrite>>(writesOf(script)), context);
        });

    service.addWebWriteRoute("POST", "/vantorix/workflows/runs/resume", DevService::Auth::None, [standIn](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body))
            return Reply::error(400, QStringLiteral("The answer must be a JSON object"));
        standIn->m_answers.append({call.origin, body});
        if (!standIn->resumeFailures.isEmpty())
            return Reply::error(standIn->resumeFailures.takeFirst(), QStringLiteral("Injected failure"));
        if (!body.value(QStringLiteral("token")).isString() || !body.value(QStringLiteral("kind")).isString())
            return Reply::error(400, QStringLiteral("token and kind are required"));
        return Reply::json(QJsonObject{{QStringLiteral("success"), true}});
    });
    return standIn;
}

} // namespace devservice

#include "moc_AgentStandIn.cpp"

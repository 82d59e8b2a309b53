// "/ai/chat": the Ask-AI answer as an event stream, identified only by the
// clipboard feature's device id.

#include "devservice/ClipboardStandIn.h"
#include "devservice/DevService.h"
#include "devservice/PacedWrites.h"
#include "devservice/Routes.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

namespace devservice {

namespace {

// The body's writes: split at the script's offsets, else one per line.
QList<QByteArray> askAIWrites(const ClipboardStandIn::AnswerScript &script)
{
    QList<QByteArray> lines;
    if (!script.raw.isEmpty()) {
        lines << script.raw;
    } else {
        for (const QString &piece : script.pieces) {
            const QJsonObject delta{{QStringLiteral("content"), piece}};
            const QJsonObject choice{{QStringLiteral("delta"), delta}};
            const QJsonObject event{{QStringLiteral("choices"), QJsonArray{choice}}};
            lines << "data: " + QJsonDocument(event).toJson(QJsonDocument::Compact) + "\n\n";
        }
        if (!script.withoutDone)
            lines << QByteArrayLiteral("data: [DONE]\n\n");
    }
    if (script.splitAt.isEmpty())
        return lines;
    const QByteArray body = lines.join();
    QList<QByteArray> writes;
    int from = 0;
    for (int at : script.splitAt) {
        if (at <= from || at >= body.size())
            continue;
        writes << body.mid(from, at - from);
        from = at;
    }
    writes << body.mid(from);
    return writes;
}

} // namespace

ClipboardStandIn *ClipboardStandIn::install(DevService &service)
{
    if (ClipboardStandIn *known = of(service))
        return known;
    auto *standIn = new ClipboardStandIn(&service);
    using Auth = DevService::Auth;
    service.addStreamRoute(
        "POST", "/ai/chat", Auth::None, [standIn, &service](Call &call, QHttpServerResponder &&responder) {
            auto refuse = [&](int status, const QString &why) {
                service.state().setRecordedStatus(call.recordIndex, status);
                responder.write(
                    QJsonDocument(QJsonObject{{QStringLiteral("error"), why}}).toJson(QJsonDocument::Compact),
                    {{"Content-Type", "application/json"}}, static_cast<QHttpServerResponder::StatusCode>(status));
            };
            static const QRegularExpression upperUuid(
                QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
            const QString deviceId = QString::fromLatin1(call.request->value("X-Device-ID"));
            if (!upperUuid.match(deviceId).hasMatch()) {
                refuse(400, QStringLiteral("X-Device-ID must be an upper-case UUID"));
                return;
            }
            QJsonObject body;
            const QJsonArray messages = call.jsonObject(&body) ? body.value(QStringLiteral("messages")).toArray()
                                                               : QJsonArray();
            const QJsonObject message = messages.size() == 1 ? messages.first().toObject() : QJsonObject();
            if (body.value(QStringLiteral("stream")) != QJsonValue(true)
                || message.value(QStringLiteral("role")) != QJsonValue(QStringLiteral("user"))
                || !message.value(QStringLiteral("content")).isString()) {
                refuse(400, QStringLiteral("the body needs \"stream\": true and one user message"));
                return;
            }
            standIn->questions << body;
            standIn->deviceIds << deviceId;
            const AnswerScript script = standIn->nextAnswer();
            QPointer<QTcpSocket> socket(responder.socket());
            auto kept = std::make_shared<QHttpServerResponder>(std::move(responder));
            kept->writeStatusLine(QHttpServerResponder::StatusCode::Ok);
            kept->writeHeader("Content-Type", "text/event-stream");
            kept->writeHeader("Cache-Control", "no-cache");
            kept->writeHeader("Connection", "close");
            kept->writeBody(QByteArray());
            writePaced(socket, kept, askAIWrites(script), script.delayMs, standIn);
        });
    routes::installProjects(service, *standIn);
    return standIn;
}

namespace routes {
void installClipboard(DevService &service)
{
    ClipboardStandIn::install(service);
}
} // namespace routes

} // namespace devservice

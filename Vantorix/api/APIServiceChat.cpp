// Chat requests: the whole answer and the streamed one, with their telemetry.
#include "api/APIService.h"

#include "api/ChatStream.h"
#include "foundation/StrictJson.h"
#include "foundation/VantorixSessionManager.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTextBoundaryFinder>
#include <QUuid>

namespace {

// Length in user-perceived characters.
qint64 graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qint64 count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

qint64 monotonicNs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.nsecsElapsed();
}

} // namespace

QVariantMap APIService::chatEvent(const ChatEventContext &ctx, const QString &event, const QString &status,
                                  const QVariantMap &metadata, bool withDuration) const
{
    const QString stage = withDuration ? QString::fromLatin1("response") : QString::fromLatin1("request");
    QVariantMap e{{"event", event},
                  {"request_id", ctx.requestID},
                  {"stage", stage},
                  {"step", stage},
                  {"source", QString::fromLatin1("client")},
                  {"status", status},
                  {"transport", QString::fromLatin1("http")},
                  {"device_id", m_s.session.deviceID()},
                  {"flow", ctx.flow},
                  {"pipeline", QString::fromLatin1("chat_pipeline")},
                  {"mode", QString::fromLatin1("chat")},
                  {"chat_model", ctx.model}};
    if (withDuration)
        e.insert(QString::fromLatin1("duration_ms"), double(monotonicNs() - ctx.startedNs) / 1e6);
    if (!metadata.isEmpty())
        e.insert(QString::fromLatin1("metadata"), metadata);
    return e;
}

APIService::PreparedChat APIService::prepareChat(const QString &message, const QString &model,
                                                 const std::optional<QList<ChatRequestMessage>> &history,
                                                 bool enableFunctions, const QString &flow) const
{
    PreparedChat p;
    p.request = authorizedRequest(QString::fromLatin1("/vantorix/chat"), QString::fromLatin1("POST"));
    p.ctx.requestID = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    p.ctx.startedNs = monotonicNs();
    p.ctx.flow = flow;
    p.ctx.model = model;
    p.request.setRawHeader("x-vantorix-request-id", p.ctx.requestID.toLatin1());

    ChatRequest body;
    body.message = message;
    body.model = model;
    body.enable_functions = enableFunctions;
    body.device_id = m_s.session.deviceID();
    body.request_id = p.ctx.requestID;
    body.messages = history;
    p.body = QJsonDocument(body.toJson()).toJson(QJsonDocument::Compact);
    p.startMetadata = QVariantMap{{"message_length", graphemeCount(message)},
                                  {"history_length", history ? qint64(history->size()) : qint64(0)},
                                  {"enable_functions", enableFunctions}};
    return p;
}

QCoro::Task<ChatResponse> APIService::sendChat(QString message, QString model,
                                               std::optional<QList<ChatRequestMessage>> history, bool enableFunctions)
{
    if (!hasConnectedSession())
        throw APIError::authenticationRequired();
    const PreparedChat p = prepareChat(message, model, history, enableFunctions, QString::fromLatin1("chat_http"));
    sendTelemetry(chatEvent(p.ctx, QString::fromLatin1("vantorix.client.http.chat.started"),
                            QString::fromLatin1("started"), p.startMetadata, false));
    const HttpReply reply = co_await send(p.request, "POST", p.body);
    if (reply.status < 0)
        throw APIError::invalidResponse();
    if (reply.status != 200) {
        sendTelemetry(chatEvent(p.ctx, QString::fromLatin1("vantorix.client.http.chat.failed"),
                                QString::fromLatin1("error"), QVariantMap{{"status_code", reply.status}}, true));
        throw APIError::httpError(reply.status);
    }
    ChatResponse response = ChatResponse::fromJson(json::parseObject(reply.body));
    const bool hasFunctionCalls = response.has_function_calls
        ? *response.has_function_calls
        : (response.function_calls && !response.function_calls->isEmpty());
    sendTelemetry(chatEvent(
        p.ctx, QString::fromLatin1("vantorix.client.http.chat.completed"), QString::fromLatin1("ok"),
        QVariantMap{{"response_length", graphemeCount(response.response)}, {"has_function_calls", hasFunctionCalls}},
        true));
    co_return response;
}

std::unique_ptr<ChatStream> APIService::streamChat(const QString &message, const QString &model,
                                                   const std::optional<QList<ChatRequestMessage>> &history,
                                                   bool enableFunctions)
{
    return std::unique_ptr<ChatStream>(new ChatStream(this, message, model, history, enableFunctions));
}

#include "api/ChatStream.h"

#include "api/EventStreamGrammar.h"
#include "api/TransportError.h"
#include "foundation/StrictJson.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <QMetaObject>

ChatStream::ChatStream(APIService *api, const QString &message, const QString &model,
                       const std::optional<QList<ChatRequestMessage>> &history, bool enableFunctions)
    : m_api(api)
{
    start(message, model, history, enableFunctions);
}

ChatStream::~ChatStream()
{
    stopReading();
}

void ChatStream::start(const QString &message, const QString &model,
                       const std::optional<QList<ChatRequestMessage>> &history, bool enableFunctions)
{
    if (!m_api->hasConnectedSession()) {
        fail(std::make_exception_ptr(APIError::authenticationRequired()));
        return;
    }
    APIService::PreparedChat prepared;
    try {
        prepared = m_api->prepareChat(message, model, history, enableFunctions, QStringLiteral("chat_stream"));
    } catch (...) {
        fail(std::current_exception());
        return;
    }
    m_ctx = prepared.ctx;
    QNetworkRequest request = prepared.request;
    request.setRawHeader("Accept", "text/event-stream");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    postEvent(QStringLiteral("vantorix.client.http.chat_stream.started"), QStringLiteral("started"),
              prepared.startMetadata, false);

    m_reply = m_api->session().sendCustomRequest(request, "POST", prepared.body);
    m_reply->setReadBufferSize(kReadBufferBytes);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &ChatStream::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &ChatStream::pump);
    connect(m_reply, &QNetworkReply::finished, this, &ChatStream::onFinished);
}

void ChatStream::postEvent(const QString &event, const QString &status, const QVariantMap &metadata, bool withDuration)
{
    if (m_api)
        m_api->sendTelemetry(m_api->chatEvent(m_ctx, event, status, metadata, withDuration));
}

void ChatStream::stopReading()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->isRunning() && status.isValid() && status.toInt() != 200) {
        // A refusal's short body is left to finish on its own (the network
        // layer is already failing the reply; aborting it too only confuses it).
        connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        return;
    }
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}

void ChatStream::onMetaData()
{
    if (m_statusChecked || m_ended || !m_reply)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return; // not an HTTP answer (yet); decided when the reply finishes
    m_statusChecked = true;
    const int code = status.toInt();
    if (code != 200) {
        postEvent(QStringLiteral("vantorix.client.http.chat_stream.failed"), QStringLiteral("error"),
                  QVariantMap{{"status_code", code}}, true);
        fail(std::make_exception_ptr(APIError::httpError(code)));
    }
}

void ChatStream::pump()
{
    if (m_ended || !m_reply)
        return;
    if (!m_statusChecked) {
        onMetaData();
        if (m_ended || !m_statusChecked)
            return;
    }
    while (m_pending.size() < kMaxPendingPieces) {
        // One complete line from what was read, or more bytes from the network.
        std::optional<QByteArray> line = m_lines.takeLine();
        if (!line) {
            const qint64 available = m_reply ? m_reply->bytesAvailable() : 0;
            if (available <= 0)
                break;
            m_lines.append(m_reply->read(qMin<qint64>(available, kReadBufferBytes)));
            continue;
        }
        if (!handleLine(*line))
            return;
    }
    if (m_replyFinished && m_pending.size() < kMaxPendingPieces && !m_ended) {
        m_lines.finish();
        while (std::optional<QByteArray> last = m_lines.takeLine()) {
            if (!handleLine(*last))
                return;
            if (m_pending.size() >= kMaxPendingPieces)
                return; // the rest once the consumer made room
        }
        postEvent(QStringLiteral("vantorix.client.http.chat_stream.completed"), QStringLiteral("ok"), {}, true);
        finish();
    }
}

bool ChatStream::handleLine(const QByteArray &line)
{
    const std::optional<QByteArray> payload = EventStreamGrammar::chatDataPayload(line);
    if (!payload)
        return true;
    ChatStreamEvent event;
    try {
        event = ChatStreamEvent::fromJson(json::parseObject(*payload));
    } catch (...) {
        return true;
    }
    if (event.error) {
        postEvent(QStringLiteral("vantorix.client.http.chat_stream.failed"), QStringLiteral("error"),
                  QVariantMap{{"stream_error", *event.error}}, true);
        fail(std::make_exception_ptr(APIError::networkError(*event.error, QStringLiteral("SSE"), -1)));
        return false;
    }
    if (event.delta) {
        m_pending.append(*event.delta);
        notifyChanged();
    }
    if (event.done.value_or(false)) {
        postEvent(QStringLiteral("vantorix.client.http.chat_stream.completed"), QStringLiteral("ok"), {}, true);
        finish();
        return false;
    }
    return true;
}

void ChatStream::onFinished()
{
    if (m_ended || !m_reply)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto error = m_reply->error();
    const bool transportFailed = error != QNetworkReply::NoError && int(error) < 200;
    if (!status.isValid() && !transportFailed) {
        // An answer that is not HTTP.
        postEvent(QStringLiteral("vantorix.client.http.chat_stream.failed"), QStringLiteral("error"),
                  QVariantMap{{"status_code", 0}}, true);
        fail(std::make_exception_ptr(APIError::httpError(0)));
        return;
    }
    if (transportFailed) {
        fail(std::make_exception_ptr(TransportError(error, m_reply->errorString())));
        return;
    }
    if (!m_statusChecked) {
        onMetaData();
        if (m_ended)
            return;
    }
    m_replyFinished = true;
    pump();
}

void ChatStream::finish()
{
    if (m_ended)
        return;
    m_ended = true;
    stopReading();
    notifyChanged();
}

void ChatStream::fail(std::exception_ptr error)
{
    if (m_ended)
        return;
    m_error = std::move(error);
    finish();
}

void ChatStream::notifyChanged()
{
    Q_EMIT changed();
    if (!m_waiter)
        return;
    const std::coroutine_handle<> waiter = std::exchange(m_waiter, {});
    QMetaObject::invokeMethod(
        this, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

QCoro::Task<std::optional<QString>> ChatStream::next()
{
    for (;;) {
        if (!m_pending.isEmpty()) {
            const QString piece = m_pending.takeFirst();
            if (!m_ended && m_reply && m_pending.size() < kMaxPendingPieces)
                QTimer::singleShot(0, this, &ChatStream::pump); // room again: go on reading
            co_return piece;
        }
        if (m_ended) {
            if (m_error)
                std::rethrow_exception(m_error);
            co_return std::nullopt;
        }
        co_await ChangeAwaiter{this};
    }
}

#include "moc_ChatStream.cpp"

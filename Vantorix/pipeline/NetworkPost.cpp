#include "pipeline/NetworkPost.h"

#include "api/NetworkAccess.h"
#include "api/RequestDeadline.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace {

class ReplyCall : public HTTPCall {
public:
    explicit ReplyCall(QNetworkReply *reply) : m_reply(reply) {}
    void cancel() override
    {
        if (m_reply) {
            m_cancelled = true;
            m_reply->abort();
        }
    }
    bool cancelled() const { return m_cancelled; }

private:
    QPointer<QNetworkReply> m_reply;
    bool m_cancelled = false;
};

std::shared_ptr<HTTPCall> post(QNetworkAccessManager &network, const QNetworkRequest &given, const QByteArray &body,
                               HTTPCompletion completion, Scheduler &scheduler)
{
    QNetworkRequest request(given);
    refuseRedirects(request);
    QNetworkReply *reply = network.post(request, body);
    RequestDeadline::arm(reply, request.transferTimeout(), scheduler);
    auto call = std::make_shared<ReplyCall>(reply);
    std::weak_ptr<ReplyCall> weak = call;
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, weak, completion = std::move(completion)] {
        reply->deleteLater();
        // A reply ends as cancelled both when we cancel it and when a time-out
        // (Qt's idle one or our own deadline) aborted it; only our own cancel
        // sets the flag, so anything else counts as timed out.
        const auto call = weak.lock();
        const bool cancelledByUs = call && call->cancelled();
        const bool expired = RequestDeadline::expired(reply)
            || (reply->error() == QNetworkReply::OperationCanceledError && !cancelledByUs);
        const QNetworkReply::NetworkError error = expired ? QNetworkReply::TimeoutError : reply->error();
        const QString errorText = expired ? RequestDeadline::description() : reply->errorString();
        const QByteArray data = isTransportError(error) ? QByteArray() : reply->readAll();
        const HTTPAnswerInput answer = answerInputFromReply(
            error, errorText, reply->attribute(QNetworkRequest::HttpStatusCodeAttribute),
            reply->header(QNetworkRequest::ContentLengthHeader), data);
        completion(answer);
    });
    return call;
}

} // namespace

HTTPPost networkPost(QNetworkAccessManager &network, Scheduler &scheduler)
{
    return [&network, &scheduler](const QNetworkRequest &request, const QByteArray &body, HTTPCompletion completion) {
        return post(network, request, body, std::move(completion), scheduler);
    };
}

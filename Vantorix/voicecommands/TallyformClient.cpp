#include "voicecommands/TallyformClient.h"

#include "voicecommands/OrvelRouterError.h"

#include "api/NetworkAccess.h"
#include "api/RequestDeadline.h"
#include "api/TransportError.h"
#include "foundation/FileLog.h"

#include "platform/Clock.h"
#include "platform/SchedulerSleep.h"

#include <QCoroNetworkReply>

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
constexpr qint64 kClassificationTimeoutMs = 10000;
constexpr qint64 kWarmUpTimeoutMs = 5000;
constexpr qint64 kWarmUpIntervalMs = 2000;

bool isBusyStatus(int status)
{
    return status == 429 || status == 503 || status == 529;
}
} // namespace

TallyformClient::TallyformClient(const QUrl &base, Clock &clock, Scheduler &scheduler, QNetworkAccessManager *network,
                                 QObject *parent)
    : QObject(parent), m_clock(clock), m_scheduler(scheduler),
      m_ownNetwork(network ? nullptr : newNetworkAccessManager()), m_network(network ? network : m_ownNetwork.get())
{
    if (isAllowedBase(base)) {
        QUrl url = base;
        QString path = url.path();
        while (path.endsWith(QLatin1Char('/')))
            path.chop(1);
        url.setPath(path + QStringLiteral("/v1/decide"));
        url.setQuery(QString());
        url.setFragment(QString());
        m_endpoint = url;
    }
}

TallyformClient::~TallyformClient() = default;

bool TallyformClient::isAllowedBase(const QUrl &base)
{
    if (!base.isValid() || base.host().isEmpty() || !base.userInfo().isEmpty())
        return false;
    if (base.scheme() == QLatin1String("https"))
        return true;
    if (base.scheme() != QLatin1String("http"))
        return false;
    if (base.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress address(base.host());
    return !address.isNull() && address.isLoopback();
}

QCoro::Task<QJsonObject> TallyformClient::sendClassification(QJsonObject body, QString apiKey,
                                                             ClassificationCancelHandle cancel)
{
    if (!m_endpoint.isValid())
        throw TransportError(QNetworkReply::ProtocolUnknownError,
                             QStringLiteral("The classification service's address is refused"));
    const QByteArray payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
    int attempt = 0;
    for (;;) {
        if (cancel && cancel->isCancelled())
            throw ClassificationCancelled();
        QNetworkRequest request(m_endpoint);
        refuseRedirects(request);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("Authorization", "Bearer " + apiKey.toUtf8());
        QNetworkReply *raw = m_network->post(request, payload);
        OwnedReply reply(raw);
        RequestDeadline::arm(raw, kClassificationTimeoutMs, m_scheduler);
        if (cancel)
            cancel->watch(raw);
        co_await raw;
        if (cancel && cancel->isCancelled())
            throw ClassificationCancelled();

        const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        std::optional<TransportError> failure;
        if (!statusAttr.isValid()) {
            failure = TransportError(
                reply->error(), RequestDeadline::expired(raw) ? RequestDeadline::description() : reply->errorString());
        } else {
            const int status = statusAttr.toInt();
            const QByteArray data = reply->readAll();
            if (status >= 200 && status <= 299) {
                QJsonParseError error;
                const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
                if (error.error != QJsonParseError::NoError) {
                    failure = TransportError(QNetworkReply::UnknownContentError, error.errorString());
                } else {
                    const QJsonValue answers = doc.object().value(QStringLiteral("answers"));
                    if (!doc.isObject() || !answers.isObject())
                        throw OrvelRouterError::invalidResponse(QStringLiteral("missing answers"));
                    co_return answers.toObject();
                }
            } else if (isBusyStatus(status) && attempt < 2) {
                const qint64 waitMs = 400LL << attempt;
                ++attempt;
                co_await SchedulerSleep{m_scheduler, waitMs, this};
                continue;
            } else {
                throw OrvelRouterError::http(status, data);
            }
        }
        if (attempt == 2)
            throw *failure;
        ++attempt;
    }
}

bool TallyformClient::claimWarmUp()
{
    const qint64 now = m_clock.monotonicMs();
    if (m_lastWarmUpMs && now - *m_lastWarmUpMs < kWarmUpIntervalMs)
        return false;
    m_lastWarmUpMs = now;
    return true;
}

void TallyformClient::sendWarmUp(const QString &apiKey)
{
    if (!m_endpoint.isValid())
        return;
    QNetworkRequest request(m_endpoint);
    refuseRedirects(request);
    request.setRawHeader("Authorization", "Bearer " + apiKey.toUtf8());
    QNetworkReply *reply = m_network->sendCustomRequest(request, "OPTIONS");
    RequestDeadline::arm(reply, kWarmUpTimeoutMs, m_scheduler);
    const qint64 started = m_clock.monotonicMs();
    Clock *clock = &m_clock;
    connect(reply, &QNetworkReply::finished, this, [reply, started, clock] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        verboseLog(QStringLiteral("[TallyformClient] warm-up HTTP %1 in %2 ms")
                       .arg(status)
                       .arg(clock->monotonicMs() - started));
    });
}

#include "moc_TallyformClient.cpp"

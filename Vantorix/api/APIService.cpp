#include "api/APIService.h"

#include "api/APILogging.h"

#include "api/AppSignInFailure.h"
#include "api/NetworkAccess.h"
#include "api/RequestDeadline.h"
#include "api/TokenRenewal.h"
#include "api/TransportError.h"
#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/StrictJson.h"
#include "foundation/VantorixSessionManager.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QPointer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QCoroNetworkReply>
#include <QCoroSignal>

#include <cmath>
#include <coroutine>
#include <memory>

namespace {

struct DeleteLater {
    void operator()(QObject *o) const
    {
        if (o)
            o->deleteLater();
    }
};

const QString kNodeRoute = QString::fromLatin1("node");
const QString kWebProxyRoute = QString::fromLatin1("web proxy");

QString tokenOf(const QNetworkRequest &request)
{
    const QByteArray auth = request.rawHeader("Authorization");
    return auth.startsWith("Bearer ") ? QString::fromUtf8(auth.mid(7)) : QString();
}

} // namespace

// ---- Instance ------------------------------------------------------------------

APIService::APIService(Services services, Origins origins, QObject *parent)
    : QObject(parent), m_s(services), m_origins(std::move(origins)),
      m_session(services.network ? services.network : newNetworkAccessManager(this))
{}

APIService::~APIService() = default;

// ---- Routes ---------------------------------------------------------------------

bool APIService::hasConnectedSession() const
{
    const UserDefaults &d = m_s.settings();
    const auto email = d.string(foundationsettings::kConnectedUserEmail.name);
    if (!email || email->isEmpty())
        return false;
    if (!d.boolValue(foundationsettings::kIsConnectedToWebapp.name))
        return false;
    return m_s.credentials.loadAccessToken().has_value();
}

QString APIService::normalizedPath(const QString &path)
{
    if (path.startsWith(QLatin1String("/vantorix")))
        return path;
    if (path.startsWith(QLatin1String("/api/vantorix")))
        return path.mid(4);
    if (path.startsWith(QLatin1Char('/')))
        return QString::fromLatin1("/vantorix") + path;
    return QString::fromLatin1("/vantorix/") + path;
}

QString APIService::pathSegment(const QString &identifier)
{
    if (identifier.isEmpty() || identifier == QLatin1String(".") || identifier == QLatin1String(".."))
        throw APIError::invalidURL();
    return QString::fromLatin1(QUrl::toPercentEncoding(identifier));
}

QString APIService::queryValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

bool APIService::isAllowedOrigin(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString APIService::apiOrigin() const
{
    return m_origins.api.isEmpty() ? apiBaseURL(m_s.settings()) : m_origins.api;
}

QString APIService::webOrigin() const
{
    return m_origins.web.isEmpty() ? webOriginFor(m_s.settings()) : m_origins.web;
}

QString APIService::webOriginFor(const UserDefaults &settings)
{
    if (settings.boolValue(foundationsettings::kUseLocalServer.name))
        return localWebBaseURL(settings);
    // A hosted service the settings name is its own web origin too, as a
    // configured local server is: the web proxy route carries the bearer
    // token, which goes only to the service the user named.
    const QString hosted = hostedAPIOrigin(settings);
    return hosted == hostedAPIOrigin() ? kHostedWebOrigin : hosted;
}

QString APIService::webBaseURL() const
{
    return webOrigin() + QString::fromLatin1("/api/vantorix");
}

QNetworkRequest APIService::routeRequest(const QString &origin, const QString &path, const QString &method,
                                         const QString &token) const
{
    // The address is taken as written (a query the caller put into the path
    // stays); identifiers were encoded by the caller with pathSegment().
    const QUrl url(origin + path, QUrl::StrictMode);
    if (!url.isValid() || !isAllowedOrigin(url))
        throw APIError::invalidURL();
    QNetworkRequest request(url);
    request.setTransferTimeout(kRequestTimeoutMs);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    if (method == QLatin1String("POST") || method == QLatin1String("PUT") || method == QLatin1String("PATCH"))
        request.setRawHeader("Content-Type", "application/json");
    return request;
}

QNetworkRequest APIService::authorizedRequest(const QString &path, const QString &method) const
{
    const auto token = m_s.credentials.loadAccessToken();
    if (!token)
        throw APIError::authenticationRequired();
    if (!hasConnectedSession())
        throw APIError::authenticationRequired();
    return routeRequest(apiOrigin(), normalizedPath(path), method, *token);
}

QNetworkRequest APIService::webProxyRequest(const QString &path, const QString &method) const
{
    const auto token = m_s.credentials.loadAccessToken();
    if (!token)
        throw APIError::authenticationRequired();
    if (!hasConnectedSession())
        throw APIError::authenticationRequired();
    const QString rest = normalizedPath(path).mid(int(QString::fromLatin1("/vantorix").size()));
    return routeRequest(webBaseURL(), rest, method, *token);
}

QNetworkRequest APIService::plainRequest(const QString &path, int timeoutMs) const
{
    const QUrl url(apiOrigin() + path, QUrl::StrictMode);
    if (!url.isValid() || !isAllowedOrigin(url))
        throw APIError::invalidURL();
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    return request;
}

// ---- Sending ----------------------------------------------------------------------

QString APIService::answerTooLargeDescription(qint64 maxBodyBytes)
{
    return QStringLiteral("The answer is larger than %1 KB; it was not read.").arg(maxBodyBytes / 1024);
}

QCoro::Task<APIService::HttpReply> APIService::send(QNetworkRequest request, QByteArray method,
                                                    std::optional<QByteArray> body, qint64 maxBodyBytes)
{
    refuseRedirects(request);
    if (request.transferTimeout() == 0)
        request.setTransferTimeout(kRequestTimeoutMs);
    QNetworkReply *raw = nullptr;
    if (method == "GET" && !body)
        raw = m_session->get(request);
    else if (method == "HEAD" && !body)
        raw = m_session->head(request);
    else if (body)
        raw = m_session->sendCustomRequest(request, method, *body);
    else
        raw = m_session->sendCustomRequest(request, method);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(raw);
    // The time-out bounds the whole answer, not only the pauses between its bytes.
    RequestDeadline::arm(raw, request.transferTimeout(), scheduler());
    // A body past the limit is refused as it arrives, before it is held whole.
    auto tooLarge = std::make_shared<bool>(false);
    if (maxBodyBytes > 0) {
        QObject::connect(raw, &QNetworkReply::downloadProgress, raw,
                         [raw, tooLarge, maxBodyBytes](qint64 received, qint64 total) {
                             if (*tooLarge || (received <= maxBodyBytes && total <= maxBodyBytes))
                                 return;
                             *tooLarge = true;
                             raw->abort();
                         });
    }
    const QPointer<APIService> self(this);
    co_await raw;
    // The client went while the answer was on its way (the program ending, the
    // shared network manager still there): its callers stop here instead of
    // going on over the services it was made over.
    if (!self)
        co_await std::suspend_always{};
    if (*tooLarge)
        throw TransportError(QNetworkReply::UnknownContentError, answerTooLargeDescription(maxBodyBytes));

    if (RequestDeadline::expired(raw))
        throw TransportError(QNetworkReply::TimeoutError, RequestDeadline::description());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // Errors below 200 are the transport's own (connection, time-out, abort,
    // TLS, proxy); the others only describe an HTTP status we read ourselves.
    if (!status.isValid() || (error != QNetworkReply::NoError && int(error) < 200))
        throw TransportError(error, reply->errorString());
    co_return HttpReply{status.toInt(), reply->readAll()};
}

QCoro::Task<QByteArray> APIService::structuredRequest(QString path, QString method, std::optional<QByteArray> body,
                                                      bool isRetry)
{
    const QString upper = method.toUpper();
    QStringList routes;
    if (upper == QLatin1String("GET") || upper == QLatin1String("HEAD"))
        routes = {kWebProxyRoute, kNodeRoute};
    else
        routes = {kNodeRoute};

    std::exception_ptr error;
    for (const QString &route : routes) {
        const auto logFailure = [&] {
            verboseLog(QString::fromLatin1("[APIService] Structured request %1 %2 via %3 failed: %4")
                           .arg(upper, path, route, describeError(error)));
        };
        QNetworkRequest request;
        try {
            request = route == kNodeRoute ? authorizedRequest(path, upper) : webProxyRequest(path, upper);
        } catch (...) {
            error = std::current_exception();
            logFailure();
            continue;
        }

        HttpReply reply;
        try {
            reply = co_await send(request, upper.toLatin1(), body, kMostAnswerBytes);
        } catch (...) {
            error = std::current_exception();
            logFailure();
            continue;
        }
        if (reply.status < 0) {
            error = std::make_exception_ptr(APIError::invalidResponse());
            logFailure();
            continue;
        }
        if (reply.status >= 200 && reply.status <= 299)
            co_return reply.body;

        if ((reply.status == 401 || reply.status == 403) && !isRetry) {
            const QString context = QString::fromLatin1("loading %1 %2 via %3").arg(upper, path, route);
            const bool renewed = co_await refreshTokenIfNeeded(reply.status, context, tokenOf(request));
            if (renewed) {
                bool repeated = false;
                QByteArray repeatBody;
                try {
                    repeatBody = co_await structuredRequest(path, method, body, true);
                    repeated = true;
                } catch (...) {
                    error = std::current_exception();
                }
                if (repeated)
                    co_return repeatBody;
                logFailure();
                continue;
            }
        }
        verboseLog(QString::fromLatin1("[APIService] Structured request %1 %2 via %3 failed with status %4")
                       .arg(upper, path, route)
                       .arg(reply.status));
        error = std::make_exception_ptr(APIError::httpError(reply.status));
        logFailure();
    }
    std::rethrow_exception(error);
}

// ---- Token renewal -------------------------------------------------------------------

QCoro::Task<bool> APIService::refreshTokenIfNeeded(int statusCode, QString context, std::optional<QString> usedToken)
{
    if (statusCode != 401 && statusCode != 403)
        co_return false;

    std::shared_ptr<TokenRenewal> renewal;
    bool startsIt = false;
    {
        QMutexLocker lock(&m_renewalMutex);
        if (!m_renewal && usedToken) {
            // A renewal that finished after this request was sent has replaced
            // (or, failing, deleted) the token already: repeat with the new one,
            // or give up without renewing and invalidating a second time.
            const auto stored = m_s.credentials.loadAccessToken();
            if (!stored)
                co_return false;
            if (*stored != *usedToken)
                co_return true;
        }
        startsIt = !m_renewal;
        if (startsIt)
            m_renewal = std::make_shared<TokenRenewal>();
        renewal = m_renewal;
        // Whoever started the renewal (this refusal, the socket's or the
        // start-up's device refresh), its failure now ends the session.
        if (!renewal->endSessionOnFailure) {
            renewal->endSessionOnFailure = true;
            renewal->failureReason = QString::fromLatin1(
                                         "Authentication failed while %1 (status %2) and token refresh also failed")
                                         .arg(context)
                                         .arg(statusCode);
        }
    }
    if (!startsIt) {
        const bool renewed = co_await qCoro(renewal.get(), &TokenRenewal::finished);
        co_return renewed;
    }
    verboseLog(
        QString::fromLatin1("[APIService] Token refresh triggered by %1 (status %2)").arg(context).arg(statusCode));
    const auto session = co_await runRenewal(renewal);
    co_return session.has_value();
}

QCoro::Task<std::optional<VantorixConnectSession>> APIService::reconnectDevice()
{
    std::shared_ptr<TokenRenewal> renewal;
    bool startsIt = false;
    {
        QMutexLocker lock(&m_renewalMutex);
        // One renewal at a time: the service ends a token with its renewal, so
        // a second renewal of the same token would be refused.
        startsIt = !m_renewal;
        if (startsIt)
            m_renewal = std::make_shared<TokenRenewal>();
        renewal = m_renewal;
    }
    if (!startsIt) {
        co_await qCoro(renewal.get(), &TokenRenewal::finished);
        // A copy: every waiter reads the same renewal, and the task library
        // moves from a non-const lvalue given to co_return.
        co_return std::optional<VantorixConnectSession>(renewal->session);
    }
    co_return co_await runRenewal(renewal);
}

QCoro::Task<std::optional<QString>> APIService::tokenRenewedSince(QString usedToken)
{
    std::shared_ptr<TokenRenewal> renewal;
    {
        QMutexLocker lock(&m_renewalMutex);
        renewal = m_renewal;
    }
    if (renewal)
        co_await qCoro(renewal.get(), &TokenRenewal::finished);
    const auto stored = m_s.credentials.loadAccessToken();
    if (!stored || stored->isEmpty() || *stored == usedToken)
        co_return std::nullopt;
    co_return stored;
}

QCoro::Task<std::optional<VantorixConnectSession>> APIService::runRenewal(std::shared_ptr<TokenRenewal> renewal)
{
    const auto session = co_await requestDeviceSession();
    {
        QMutexLocker lock(&m_renewalMutex);
        if (m_renewal == renewal)
            m_renewal.reset();
    }
    renewal->session = session;
    // The session ends before the waiters go on, so that none of them finds the
    // old token still stored and starts a renewal of its own.
    if (!session && renewal->endSessionOnFailure)
        m_s.session.invalidateSession(renewal->failureReason, false);
    Q_EMIT renewal->finished(session.has_value());
    co_return session;
}

QCoro::Task<std::optional<VantorixConnectSession>> APIService::requestDeviceSession()
{
    const auto token = m_s.credentials.loadAccessToken();
    if (!token)
        co_return std::nullopt;
    const QString deviceID = m_s.session.deviceID();

    QNetworkRequest request;
    try {
        request = plainRequest(QString::fromLatin1("/vantorix/connect-device"), kRequestTimeoutMs);
    } catch (...) {
        co_return std::nullopt;
    }
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    const QByteArray body = json::compact(QJsonObject{{"device_id", deviceID}});

    HttpReply reply;
    try {
        reply = co_await send(request, "POST", body);
    } catch (...) {
        verboseLog(QString::fromLatin1("[APIService] reconnectDevice failed: %1")
                       .arg(describeError(std::current_exception())));
        co_return std::nullopt;
    }
    if (reply.status != 200) {
        verboseLog(QString::fromLatin1("[APIService] reconnectDevice failed: status %1").arg(reply.status));
        co_return std::nullopt;
    }
    VantorixConnectSession session;
    try {
        session = VantorixConnectSession::fromJson(json::parseObject(reply.body));
    } catch (...) {
        verboseLog(QString::fromLatin1("[APIService] reconnectDevice failed: %1")
                       .arg(describeError(std::current_exception())));
        co_return std::nullopt;
    }
    // Signed out (or signed in afresh) while the answer was on its way: the
    // answer belongs to a session that is over and is not stored.
    if (m_s.credentials.loadAccessToken() != token) {
        verboseLog(QString::fromLatin1("[APIService] reconnectDevice answer dropped: the session changed"));
        co_return std::nullopt;
    }
    co_return storeSession(session, std::nullopt, true);
}

// ---- Telemetry -------------------------------------------------------------------------

namespace {

bool isJsonValue(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::QString:
    case QMetaType::QStringList:
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        return std::isfinite(v.toDouble());
    case QMetaType::QVariantList: {
        const QVariantList list = v.toList();
        return std::all_of(list.begin(), list.end(), isJsonValue);
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = v.toMap();
        return std::all_of(map.begin(), map.end(), isJsonValue);
    }
    case QMetaType::QJsonValue:
    case QMetaType::QJsonObject:
    case QMetaType::QJsonArray:
        return true;
    default:
        return false;
    }
}

} // namespace

void APIService::sendTelemetry(const QVariantMap &event)
{
    if (!std::all_of(event.begin(), event.end(), isJsonValue)) {
        verboseLog(QString::fromLatin1("[APIService] Telemetry payload is not valid JSON"));
        return;
    }
    QNetworkRequest request;
    try {
        request = authorizedRequest(QString::fromLatin1("/vantorix/telemetry"), QString::fromLatin1("POST"));
    } catch (...) {
        verboseLog(QString::fromLatin1("[APIService] Telemetry request skipped: %1")
                       .arg(describeError(std::current_exception())));
        return;
    }
    request.setTransferTimeout(kTelemetryTimeoutMs);
    refuseRedirects(request);
    const QByteArray body = json::compact(QJsonObject::fromVariantMap(event));
    QNetworkReply *reply = m_session->sendCustomRequest(request, "POST", body);
    RequestDeadline::arm(reply, kTelemetryTimeoutMs, scheduler());
    connect(reply, &QNetworkReply::finished, reply, [reply] {
        reply->deleteLater();
        if (RequestDeadline::expired(reply)) {
            verboseLog(
                QString::fromLatin1("[APIService] Telemetry request failed: %1").arg(RequestDeadline::description()));
            return;
        }
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const auto error = reply->error();
        if (!status.isValid() || (error != QNetworkReply::NoError && int(error) < 200)) {
            verboseLog(QString::fromLatin1("[APIService] Telemetry request failed: %1").arg(reply->errorString()));
            return;
        }
        const int code = status.toInt();
        if (code < 200 || code > 299)
            verboseLog(QString::fromLatin1("[APIService] Telemetry request returned status %1").arg(code));
    });
}

// ---- Sign-in and device connection -------------------------------------------------------

QCoro::Task<UserProfile> APIService::fetchProfileWithToken(QString token)
{
    QNetworkRequest request = plainRequest(QString::fromLatin1("/vantorix/user/me"), kRequestTimeoutMs);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    const HttpReply reply = co_await send(request, "GET", std::nullopt);
    if (reply.status < 0)
        throw APIError::invalidResponse();
    if (reply.status < 200 || reply.status > 299)
        throw APIError::httpError(reply.status);
    UserProfile profile = UserProfile::fromJson(json::parseObject(reply.body));
    if (profile.email.trimmed().isEmpty())
        throw APIError::invalidResponse();
    co_return profile;
}

QCoro::Task<VantorixConnectSession> APIService::connectDevice(QString connectToken, std::optional<QString> email,
                                                              std::optional<QString> deviceID)
{
    QNetworkRequest request = plainRequest(QString::fromLatin1("/vantorix/connect-device"), kRequestTimeoutMs);
    request.setRawHeader("Content-Type", "application/json");
    const QJsonObject body{{"device_id", deviceID.value_or(m_s.session.deviceID())}, {"connect_token", connectToken}};
    const HttpReply reply = co_await send(request, "POST", json::compact(body));
    if (reply.status < 0)
        throw APIError::invalidResponse();
    if (reply.status != 200)
        throw APIError::httpError(reply.status);
    const VantorixConnectSession session = VantorixConnectSession::fromJson(json::parseObject(reply.body));

    // Every later request needs the user's e-mail address on record; when
    // neither the answer nor the link carries one, ask the profile for it with
    // the new token before anything is stored.
    std::optional<QString> fallback = email;
    const bool sessionHasEmail = session.email && !session.email->isEmpty();
    if (!sessionHasEmail && (!fallback || fallback->isEmpty())) {
        const UserProfile profile = co_await fetchProfileWithToken(session.access_token);
        fallback = profile.email;
    }
    const auto stored = storeSession(session, fallback);
    if (!stored)
        throw AppSignInFailure(QString::fromLatin1("Could not save your sign-in on this computer. Please try again."));
    co_return *stored;
}

QCoro::Task<QByteArray> APIService::postAuthRequest(QString path, QJsonObject body)
{
    QNetworkRequest request = plainRequest(path, kRequestTimeoutMs);
    request.setRawHeader("Content-Type", "application/json");
    const HttpReply reply = co_await send(request, "POST", json::compact(body));
    if (reply.status < 0)
        throw APIError::invalidResponse();
    if (reply.status == 200)
        co_return reply.body;
    const auto object = json::tryParseObject(reply.body);
    std::optional<QString> message = json::stringMember(object, QString::fromLatin1("error"));
    if (!message)
        message = json::stringMember(object, QString::fromLatin1("message"));
    throw AppSignInFailure(message.value_or(QString::fromLatin1("Sign-in failed. Please try again.")));
}

QCoro::Task<void> APIService::startEmailSignIn(QString email)
{
    const QString path = QString::fromLatin1("/vantorix/auth/email/start");
    const QJsonObject body{{"email", email}};
    co_await postAuthRequest(path, body);
}

QCoro::Task<VantorixConnectSession> APIService::verifyEmailCode(QString email, QString code)
{
    const QString path = QString::fromLatin1("/vantorix/auth/email/verify");
    const QJsonObject request{{"email", email}, {"code", code}, {"device_id", m_s.session.deviceID()}};
    const QByteArray body = co_await postAuthRequest(path, request);
    const Answer answer = Answer::fromJson(json::parseObject(body));
    VantorixConnectSession session;
    session.success = true;
    session.access_token = answer.access_token;
    session.user_id = answer.user_id;
    session.email = answer.email;
    session.company_id = answer.company_id;
    const auto stored = storeSession(session, email);
    if (!stored)
        throw AppSignInFailure(QString::fromLatin1("Could not save your sign-in on this computer. Please try again."));
    co_return *stored;
}

std::optional<VantorixConnectSession> APIService::storeSession(const VantorixConnectSession &session,
                                                               const std::optional<QString> &email, bool renewing)
{
    std::optional<QString> emailToStore = email;
    if (session.email && !session.email->isEmpty())
        emailToStore = session.email;

    if (!m_s.credentials.saveAccessToken(session.access_token)) {
        if (!renewing) {
            verboseLog(
                QString::fromLatin1("[APIService] The access token could not be saved; the session was not stored"));
            return std::nullopt;
        }
        // A renewal the keyring could not take (a full disk): the session goes
        // on for this run with the new token in memory; nobody is signed out.
        m_s.credentials.keepForThisRun(session.access_token);
        qCWarning(lcApi).noquote() << QStringLiteral("[APIService] The renewed access token could not be saved on "
                                                     "this computer; the session is kept for this run");
    }
    m_s.session.clearLegacyAccessTokens();
    UserDefaults &d = m_s.settings();
    {
        UserDefaults::Batch batch(d);
        d.setString(foundationsettings::kConnectedUserId.name, session.user_id);
        if (emailToStore && !emailToStore->isEmpty())
            d.setString(foundationsettings::kConnectedUserEmail.name, *emailToStore);
        d.setBool(foundationsettings::kIsConnectedToWebapp.name, true);
        d.setBool(foundationsettings::kUseAnonMode.name, false);
    }
    d.synchronize();
    m_s.session.refreshProjectsAvailabilityOnMainActor();

    VantorixConnectSession stored = session;
    stored.email = emailToStore;
    return stored;
}

QCoro::Task<bool> APIService::disconnectDevice(std::optional<QString> deviceID, int timeoutMs)
{
    const auto token = m_s.credentials.loadAccessToken();
    if (!token || token->isEmpty())
        co_return true;
    QNetworkRequest request;
    try {
        request = plainRequest(QString::fromLatin1("/vantorix/disconnect-device"), timeoutMs);
    } catch (...) {
        co_return false;
    }
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    const QByteArray body = json::compact(QJsonObject{{"device_id", deviceID.value_or(m_s.session.deviceID())}});
    try {
        const HttpReply reply = co_await send(request, "POST", body);
        co_return reply.status >= 200 && reply.status <= 299;
    } catch (...) {
        co_return false;
    }
}

#include "moc_APIService.cpp"

// The socket service: its construction, the connection and its keep-alive,
// reconnects and lite mode. The system events and the token refresh are in
// WebSocketServiceSystem.cpp, the takes in WebSocketServiceTakes.cpp, the
// answers in WebSocketServiceMessages.cpp.

#include "transcription/WebSocketService.h"
#include "transcription/WebSocketServiceLog.h"
#include "foundation/DetachedTask.h"
#include "transcription/ServiceEndpoints.h"

#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/StrictJson.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInformation>
#include <QNetworkRequest>
#include <QThread>
#include <QWebSocket>
#include "platform/UserDefaults.h"
#include <algorithm>
#include <cmath>

using websocketlog::wsLog;
using websocketlog::yesNo;

namespace {

bool useLocalServer(const UserDefaults &settings)
{
    return settings.boolValue(foundationsettings::kUseLocalServer.name);
}

bool isAuthCloseCode(int code)
{
    return code == 1008 || (code >= 4000 && code <= 4999);
}

} // namespace

WebSocketService::WebSocketService(Services services, QObject *parent)
    : QObject(parent), m_tokenRefresher(std::move(services.refreshToken)), m_settings(std::move(services.settings)),
      m_credentials(services.credentials), m_session(services.session), m_scheduler(services.scheduler)
{
    // Lite mode holds only for a connected session with a token. The token is
    // asked for only when lite mode is chosen: its first read waits on the
    // keyring, and every other start decides without it.
    UserDefaults &d = m_settings();
    if (!d.boolValue(foundationsettings::kUseAnonMode.name))
        return;
    const auto token = d.boolValue(foundationsettings::kIsConnectedToWebapp.name) ? m_credentials.loadAccessToken()
                                                                                  : std::nullopt;
    if (token && !token->isEmpty())
        m_isLiteMode = true;
    else
        d.setBool(foundationsettings::kUseAnonMode.name, false);
}

WebSocketService::~WebSocketService()
{
    Scheduler &s = m_scheduler;
    for (auto *t : {&m_reconnectTimer, &m_connectTimeoutTimer, &m_pingTimer})
        if (*t)
            s.cancel(*t);
    if (m_socket) {
        QObject::disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
        delete m_socket;
    }
}

bool WebSocketService::isAuthError(const QString &text)
{
    const QString lower = text.toLower();
    for (const char *phrase : {"authentication required", "missing bearer token", "missing authentication token",
                               "invalid token", "token expired"})
        if (lower.contains(QLatin1String(phrase)))
            return true;
    return false;
}

bool WebSocketService::hasConnectionMarkers() const
{
    UserDefaults &d = m_settings();
    return d.boolValue(foundationsettings::kIsConnectedToWebapp.name)
        || !d.string(foundationsettings::kConnectedUserEmail.name).value_or(QString()).isEmpty();
}

QString WebSocketService::webSocketURL() const
{
    const QString path = m_isLiteMode ? QStringLiteral("/vantorix-lite") : QStringLiteral("/vantorix");
    if (useLocalServer(m_settings()))
        return localSocketURL(m_settings(), path);
    return hostedSocketURL(m_settings(), path);
}

void WebSocketService::cancelTimer(Scheduler::TimerId &id)
{
    if (id)
        m_scheduler.cancel(id);
    id = 0;
}

void WebSocketService::setConnected(bool connected)
{
    if (m_isConnected == connected)
        return;
    m_isConnected = connected;
    Q_EMIT isConnectedChanged(connected);
}

// --- connection -----------------------------------------------------------

void WebSocketService::connect()
{
    if (m_socket)
        return; // open or opening
    m_intentionalDisconnect = false;

    const auto token = m_credentials.loadAccessToken();
    if (!token || token->isEmpty()) {
        wsLog(QStringLiteral("Missing access token, skipping connection"));
        if (hasConnectionMarkers()) {
            // Signed in, but the secret store is not readable yet (a keyring still locked
            // after login): look again every few seconds, and never end the session for it.
            wsLog(QStringLiteral(
                "Connection markers present but token unavailable — scheduling retry (not invalidating session)"));
            cancelTimer(m_reconnectTimer);
            m_reconnectTimer = m_scheduler.schedule(missingTokenRetryMs, this, [this] {
                m_reconnectTimer = 0;
                connect();
            });
            return;
        }
        setConnected(false);
        m_isServerReady = false;
        Q_EMIT errorReceived(QStringLiteral("Sign in to use Vantorix."), std::nullopt);
        return;
    }

    const QString address = webSocketURL();
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("ws") && scheme != QLatin1String("wss"))
        || !isSecureOrLoopback(url)) {
        // Plain ws:// would carry the bearer token in clear text: only to this machine.
        wsLog(QStringLiteral("Invalid WebSocket URL: %1").arg(address));
        return;
    }
    wsLog(QStringLiteral("Connecting to %1 (lite: %2, local: %3)")
              .arg(url.toString(), yesNo(m_isLiteMode), yesNo(useLocalServer(m_settings()))));

    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_socket = socket;
    QObject::connect(socket, &QWebSocket::connected, this, [this, socket] { onSocketConnected(socket); });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] { onSocketClosed(socket); });
    QObject::connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
                     [this, socket] { onSocketError(socket); });
    QObject::connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &m) {
        if (socket == m_socket)
            handleMessage(m);
    });
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket](const QByteArray &b) {
        if (socket != m_socket)
            return;
        const QString text = QString::fromUtf8(b);
        if (text.toUtf8() == b) // valid UTF-8 only
            handleMessage(text);
    });
    QObject::connect(socket, &QWebSocket::pong, this, [this, socket](quint64, const QByteArray &) {
        if (socket != m_socket)
            return;
        m_pingOutstanding = false;
        m_missedPongCount = 0;
        m_refreshedSinceReady = false; // the session is being accepted
    });
    QObject::connect(socket, &QWebSocket::bytesWritten, this, [this, socket](qint64 n) { onBytesWritten(socket, n); });
    socket->open(request);
    startConnectTimeout();
}

void WebSocketService::startConnectTimeout()
{
    cancelTimer(m_connectTimeoutTimer);
    m_connectTimeoutTimer = m_scheduler.schedule(connectTimeoutMs, this, [this] {
        m_connectTimeoutTimer = 0;
        if (m_isConnected)
            return;
        wsLog(QStringLiteral("Connection timeout after %1s").arg(connectTimeoutMs / 1000));
        tearDownSocket(false);
        handleDisconnect();
    });
}

void WebSocketService::tearDownSocket(bool)
{
    if (!m_socket)
        return;
    QWebSocket *socket = m_socket;
    m_socket = nullptr;
    QObject::disconnect(socket, nullptr, this, nullptr);
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->close(QWebSocketProtocol::CloseCodeGoingAway);
    else
        socket->abort();
    socket->deleteLater();
    m_inFlight.clear();
    m_pendingAudioSends = 0;
}

void WebSocketService::onSocketConnected(QWebSocket *socket)
{
    if (socket != m_socket)
        return;
    wsLog(QStringLiteral("WebSocket connected"));
    cancelTimer(m_connectTimeoutTimer);
    setConnected(true);
    m_reconnectDelayMs = 1000;
    m_localReconnectAttempts = 0;
    startPingTimer();
}

void WebSocketService::onSocketClosed(QWebSocket *socket)
{
    if (socket != m_socket)
        return;
    const int code = int(socket->closeCode());
    const QString reason = socket->closeReason();
    const bool wasOpen = m_isConnected;
    wsLog(QStringLiteral("WebSocket closed (code: %1)").arg(code));
    if (wasOpen && isAuthCloseCode(code)) {
        // The service accepts the upgrade and then refuses the token with a
        // policy close: this is an authentication error, not a network loss.
        const bool intentional = m_intentionalDisconnect;
        m_intentionalDisconnect = true; // no back-off reconnect; the refresh decides
        handleDisconnect();
        m_intentionalDisconnect = intentional;
        refreshAfterAuthError(reason.isEmpty() ? QStringLiteral("authentication required") : reason);
        return;
    }
    handleDisconnect();
}

void WebSocketService::onSocketError(QWebSocket *socket)
{
    if (socket != m_socket)
        return;
    wsLog(QStringLiteral("Receive error: %1").arg(socket->errorString()));
    handleDisconnect();
}

void WebSocketService::startPingTimer()
{
    cancelTimer(m_pingTimer);
    m_missedPongCount = 0;
    m_pingOutstanding = false;
    schedulePingTick();
}

void WebSocketService::schedulePingTick()
{
    m_pingTimer = m_scheduler.schedule(pingIntervalMs, this, [this] {
        m_pingTimer = 0;
        if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
            return;
        if (m_pingOutstanding) {
            // The previous ping got no pong within a whole interval.
            wsLog(QStringLiteral("Ping failed: no pong within %1s").arg(pingIntervalMs / 1000));
            handleMissedPong();
            if (!m_socket)
                return;
        }
        m_pingOutstanding = true;
        m_socket->ping();
        schedulePingTick();
    });
}

void WebSocketService::handleMissedPong()
{
    ++m_missedPongCount;
    if (m_missedPongCount < maxMissedPongs)
        return;
    wsLog(QStringLiteral("%1 pongs missed — connection dead, reconnecting").arg(m_missedPongCount));
    tearDownSocket(false);
    handleDisconnect();
}

void WebSocketService::handleDisconnect()
{
    cancelTimer(m_connectTimeoutTimer);
    cancelTimer(m_pingTimer);
    m_missedPongCount = 0;
    m_pingOutstanding = false;

    const bool wasRecording = m_isRecording.load();
    m_isStreamingEnabled = false;
    if (wasRecording) {
        m_hadDisconnectDuringRecording = true;
        wsLog(
            QStringLiteral("Connection lost mid-recording — disk file remains intact; HTTP fallback will run on stop"));
    }
    tearDownSocket(false);
    setConnected(false);
    m_isServerReady = false;
    if (wasRecording)
        Q_EMIT disconnectedDuringRecording();

    if (m_intentionalDisconnect)
        return;
    const qint64 delay = m_reconnectDelayMs;
    if (useLocalServer(m_settings())) {
        ++m_localReconnectAttempts;
        if (m_localReconnectAttempts > maxLocalReconnectAttempts) {
            wsLog(
                QStringLiteral("Local server unreachable after %1 attempts, giving up").arg(m_localReconnectAttempts));
            m_localReconnectAttempts = 0;
            Q_EMIT errorReceived(QStringLiteral("Local server not running. Start the server or switch to Cloud mode."),
                                 std::nullopt);
            return;
        }
        wsLog(QStringLiteral("Local reconnect attempt %1/%2 in %3 seconds")
                  .arg(m_localReconnectAttempts)
                  .arg(maxLocalReconnectAttempts)
                  .arg(double(delay) / 1000.0, 0, 'f', 1));
    } else {
        wsLog(QStringLiteral("Scheduling reconnect in %1 seconds").arg(double(delay) / 1000.0, 0, 'f', 1));
    }
    scheduleReconnect(delay);
    m_reconnectDelayMs = std::min(m_reconnectDelayMs * 2, maxReconnectDelayMs);
}

void WebSocketService::scheduleReconnect(qint64 delayMs)
{
    cancelTimer(m_reconnectTimer);
    m_reconnectTimer = m_scheduler.schedule(delayMs, this, [this] {
        m_reconnectTimer = 0;
        connect();
    });
}

void WebSocketService::disconnect()
{
    m_intentionalDisconnect = true;
    cancelTimer(m_reconnectTimer);
    cancelTimer(m_connectTimeoutTimer);
    cancelTimer(m_pingTimer);
    m_missedPongCount = 0;
    m_pingOutstanding = false;
    m_localReconnectAttempts = 0;
    tearDownSocket(false);
    setConnected(false);
    m_isServerReady = false;
    m_isRecording = false;
    m_isStreamingEnabled = false;
    clearAudioBuffer();
}

void WebSocketService::reconnect()
{
    wsLog(QStringLiteral("Reconnecting (local: %1)").arg(yesNo(useLocalServer(m_settings()))));
    disconnect();
    connect();
}

void WebSocketService::setLiteMode(bool lite)
{
    if (lite == m_isLiteMode)
        return;
    m_isLiteMode = lite;
    m_settings().setBool(foundationsettings::kUseAnonMode.name, lite);
    Q_EMIT isLiteModeChanged(lite);
    wsLog(QStringLiteral("Switching to %1 mode").arg(lite ? QStringLiteral("lite") : QStringLiteral("full")));
    disconnect();
    connect();
}

#include "moc_WebSocketService.cpp"

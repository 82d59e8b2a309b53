#include "WebSocketService.h"
#include "foundation/DetachedTask.h"
#include "ServiceEndpoints.h"

#include "api/APIService.h"
#include "foundation/FileLog.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/StrictJson.h"
#include "foundation/VantorixSessionManager.h"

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

namespace {

const QString kUseAnonMode = QStringLiteral("useAnonMode");
const QString kConnectedToWebapp = QStringLiteral("is_connected_to_webapp");
const QString kConnectedUserEmail = QStringLiteral("connected_user_email");
const QString kUseLocalServer = QStringLiteral("useLocalServer");

void wsLog(const QString &message)
{
    verboseLog(QStringLiteral("[WebSocketService] ") + message);
}
QString yesNo(bool b)
{
    return b ? QStringLiteral("yes") : QStringLiteral("no");
}
bool useLocalServer()
{
    return UserDefaults::standard().boolValue(kUseLocalServer);
}

// Bytes one client frame of this payload takes on the wire (header, mask, payload).
qint64 wireSize(qint64 payload)
{
    qint64 header = 2 + 4;
    if (payload > 65535)
        header += 8;
    else if (payload > 125)
        header += 2;
    return header + payload;
}

bool isAuthCloseCode(int code)
{
    return code == 1008 || (code >= 4000 && code <= 4999);
}

} // namespace

QByteArray pcm16Data(const float *samples, int frameCount, double sampleRate)
{
    if (!samples || frameCount <= 0 || !(sampleRate > 0))
        return {};
    const double ratio = sampleRate / 16000.0;
    const qint64 count = qint64(double(frameCount) / ratio);
    if (count < 1)
        return {};
    QByteArray out(int(count * 2), '\0');
    auto *bytes = reinterpret_cast<unsigned char *>(out.data());
    for (qint64 i = 0; i < count; ++i) {
        const qint64 src = std::min<qint64>(qint64(double(i) * ratio), frameCount - 1);
        const float s = samples[src];
        const qint16 v = s >= 1.0f ? qint16(32767) : qint16(std::max(s, -1.0f) * 32767.0f);
        const quint16 u = quint16(v);
        bytes[2 * i] = uchar(u & 0xff);
        bytes[2 * i + 1] = uchar(u >> 8);
    }
    return out;
}

QVariantMap webSocketEventData(const QJsonObject &message)
{
    QVariantMap payload;
    const QJsonValue data = message.value(QStringLiteral("data"));
    if (data.isObject())
        payload = data.toObject().toVariantMap();
    const QJsonValue requestID = message.value(QStringLiteral("request_id"));
    if (requestID.isString())
        payload.insert(QStringLiteral("request_id"), requestID.toString());
    return payload;
}

namespace {
// Re-registers the device with the stored token; the service stores the new session.
QCoro::Task<bool> reconnectDeviceWithService()
{
    const auto session = co_await APIService::shared().reconnectDevice();
    co_return session.has_value();
}
} // namespace

WebSocketService::WebSocketService(QObject *parent) : QObject(parent), m_tokenRefresher(reconnectDeviceWithService)
{
    UserDefaults &d = UserDefaults::standard();
    const auto token = SessionCredentialStore::loadAccessToken();
    if (d.boolValue(kConnectedToWebapp) && token && !token->isEmpty()) {
        m_isLiteMode = d.boolValue(kUseAnonMode);
    } else {
        m_isLiteMode = false;
        if (d.boolValue(kUseAnonMode))
            d.setBool(kUseAnonMode, false);
    }
}

WebSocketService::~WebSocketService()
{
    Scheduler &s = Scheduler::shared();
    for (auto *t : {&m_reconnectTimer, &m_connectTimeoutTimer, &m_pingTimer})
        if (*t)
            s.cancel(*t);
    if (m_socket) {
        QObject::disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
        delete m_socket;
    }
}

WebSocketService &WebSocketService::shared()
{
    static WebSocketService *instance = [] {
        auto *service = new WebSocketService(QCoreApplication::instance());
        service->setupSystemObservers();
        return service;
    }();
    return *instance;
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
    UserDefaults &d = UserDefaults::standard();
    return d.boolValue(kConnectedToWebapp) || !d.string(kConnectedUserEmail).value_or(QString()).isEmpty();
}

QString WebSocketService::webSocketURL() const
{
    const QString path = m_isLiteMode ? QStringLiteral("/vantorix-lite") : QStringLiteral("/vantorix");
    if (useLocalServer())
        return localSocketURL(UserDefaults::standard(), path);
    return QStringLiteral("wss://") + hostedAPIHost() + path;
}

void WebSocketService::cancelTimer(Scheduler::TimerId &id)
{
    if (id)
        Scheduler::shared().cancel(id);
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

    const auto token = SessionCredentialStore::loadAccessToken();
    if (!token || token->isEmpty()) {
        wsLog(QStringLiteral("Missing access token, skipping connection"));
        if (hasConnectionMarkers() && m_missingTokenRetries < maxMissingTokenRetries) {
            // Signed in, but the secret store is not readable yet: try again later,
            // waiting longer each time, and say so once it is clearly not coming back.
            const qint64 delay = qint64(3000) << m_missingTokenRetries;
            ++m_missingTokenRetries;
            wsLog(QStringLiteral(
                "Connection markers present but token unavailable — scheduling retry (not invalidating session)"));
            cancelTimer(m_reconnectTimer);
            m_reconnectTimer = Scheduler::shared().schedule(delay, this, [this] {
                m_reconnectTimer = 0;
                connect();
            });
            return;
        }
        if (m_missingTokenRetries > 0)
            wsLog(QStringLiteral("Access token still unavailable after %1 retries — giving up")
                      .arg(m_missingTokenRetries));
        m_missingTokenRetries = 0;
        setConnected(false);
        m_isServerReady = false;
        if (onError)
            onError(QStringLiteral("Sign in to use Vantorix."), std::nullopt);
        return;
    }
    m_missingTokenRetries = 0;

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
              .arg(url.toString(), yesNo(m_isLiteMode), yesNo(useLocalServer())));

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
    m_connectTimeoutTimer = Scheduler::shared().schedule(connectTimeoutMs, this, [this] {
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
    m_pingTimer = Scheduler::shared().schedule(pingIntervalMs, this, [this] {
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
    if (wasRecording && onDisconnectedDuringRecording)
        onDisconnectedDuringRecording();

    if (m_intentionalDisconnect)
        return;
    const qint64 delay = m_reconnectDelayMs;
    if (useLocalServer()) {
        ++m_localReconnectAttempts;
        if (m_localReconnectAttempts > maxLocalReconnectAttempts) {
            wsLog(
                QStringLiteral("Local server unreachable after %1 attempts, giving up").arg(m_localReconnectAttempts));
            m_localReconnectAttempts = 0;
            if (onError)
                onError(QStringLiteral("Local server not running. Start the server or switch to Cloud mode."),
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
    m_reconnectTimer = Scheduler::shared().schedule(delayMs, this, [this] {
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
    m_missingTokenRetries = 0;
    tearDownSocket(false);
    setConnected(false);
    m_isServerReady = false;
    m_isRecording = false;
    m_isStreamingEnabled = false;
    clearAudioBuffer();
}

void WebSocketService::reconnect()
{
    wsLog(QStringLiteral("Reconnecting (local: %1)").arg(yesNo(useLocalServer())));
    disconnect();
    connect();
}

void WebSocketService::setLiteMode(bool lite)
{
    if (lite == m_isLiteMode)
        return;
    m_isLiteMode = lite;
    UserDefaults::standard().setBool(kUseAnonMode, lite);
    Q_EMIT isLiteModeChanged(lite);
    wsLog(QStringLiteral("Switching to %1 mode").arg(lite ? QStringLiteral("lite") : QStringLiteral("full")));
    disconnect();
    connect();
}

void WebSocketService::handleSleep()
{
    wsLog(QStringLiteral("System going to sleep — disconnecting"));
    m_intentionalDisconnect = true;
    cancelTimer(m_pingTimer);
    m_missedPongCount = 0;
    m_pingOutstanding = false;
    cancelTimer(m_reconnectTimer);
    cancelTimer(m_connectTimeoutTimer);
    tearDownSocket(false);
    setConnected(false);
    m_isServerReady = false;
}

void WebSocketService::handleWake()
{
    wsLog(QStringLiteral("System woke up — reconnecting in 2.5s"));
    m_intentionalDisconnect = false;
    m_reconnectDelayMs = 1000;
    Scheduler::shared().schedule(2500, this, [this] {
        if (m_isConnected)
            return;
        const auto token = SessionCredentialStore::loadAccessToken();
        if (token && !token->isEmpty()) {
            connect();
            return;
        }
        wsLog(QStringLiteral("Keychain not yet available after wake — will retry in 3s"));
        Scheduler::shared().schedule(3000, this, [this] {
            if (!m_isConnected)
                connect();
        });
    });
}

void WebSocketService::handleNetworkPathStatus(bool satisfied)
{
    const bool was = m_lastNetworkSatisfied;
    m_lastNetworkSatisfied = satisfied;
    if (!was && satisfied) {
        wsLog(QStringLiteral("Network restored — triggering reconnect"));
        m_reconnectDelayMs = 1000;
        if (m_intentionalDisconnect || m_isConnected)
            return;
        cancelTimer(m_reconnectTimer);
        connect();
    } else if (was && !satisfied) {
        wsLog(QStringLiteral("Network lost"));
    }
}

void WebSocketService::onPrepareForSleep(bool sleeping)
{
    if (sleeping)
        handleSleep();
    else
        handleWake();
}

void WebSocketService::setupSystemObservers()
{
    QDBusConnection::systemBus().connect(QStringLiteral("org.freedesktop.login1"),
                                         QStringLiteral("/org/freedesktop/login1"),
                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                         QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
    if (!QNetworkInformation::instance()
        && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    auto *info = QNetworkInformation::instance();
    if (!info)
        return;
    auto satisfied = [](QNetworkInformation::Reachability r) {
        return r == QNetworkInformation::Reachability::Online || r == QNetworkInformation::Reachability::Site
            || r == QNetworkInformation::Reachability::Local || r == QNetworkInformation::Reachability::Unknown;
    };
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, this,
                     [this, satisfied](QNetworkInformation::Reachability r) { handleNetworkPathStatus(satisfied(r)); });
}

// --- authentication ---------------------------------------------------------

void WebSocketService::refreshAfterAuthError(const QString &message)
{
    if (m_authRefreshInFlight)
        return; // one refresh answers every error that arrives meanwhile
    if (m_refreshedSinceReady) {
        // A fresh token was refused again: refreshing and reconnecting once more
        // would loop without end, so the session ends here.
        wsLog(QStringLiteral("Auth error again after a token refresh — invalidating session"));
        failAuthentication(message);
        return;
    }
    wsLog(QStringLiteral("Auth error — attempting token refresh before invalidating session"));
    m_authRefreshInFlight = true;
    startDetached(runAuthRefresh(QPointer<WebSocketService>(this), m_tokenRefresher, message),
                  QStringLiteral("[WebSocketService] token refresh"));
}

// A coroutine's parameters live in its frame, so nothing here outlives its owner.
QCoro::Task<void> WebSocketService::runAuthRefresh(QPointer<WebSocketService> self, TokenRefresher refresher,
                                                   QString message)
{
    bool ok = false;
    if (refresher)
        ok = co_await refresher();
    if (!self)
        co_return;
    self->m_authRefreshInFlight = false;
    if (ok) {
        wsLog(QStringLiteral("Token refreshed after auth error, reconnecting WebSocket"));
        self->m_refreshedSinceReady = true;
        self->reconnect();
    } else {
        wsLog(QStringLiteral("Token refresh failed after WebSocket auth error, invalidating session"));
        self->failAuthentication(message);
    }
}

void WebSocketService::failAuthentication(const QString &message)
{
    m_refreshedSinceReady = false;
    disconnect();
    VantorixSessionManager::invalidateSession(
        QStringLiteral("WebSocket authentication failed and token refresh failed: ") + message, false);
}

// --- takes -----------------------------------------------------------------

void WebSocketService::sendText(const QJsonObject &message)
{
    if (!m_socket)
        return;
    const QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        wsLog(QStringLiteral("Send error: socket not connected"));
        return;
    }
    m_socket->sendTextMessage(QString::fromUtf8(bytes));
    m_inFlight.push_back({wireSize(bytes.size()), false});
}

void WebSocketService::sendFrame(const QByteArray &block)
{
    m_socket->sendBinaryMessage(block);
    m_inFlight.push_back({wireSize(block.size()), true});
    ++m_pendingAudioSends;
}

void WebSocketService::onBytesWritten(QWebSocket *socket, qint64 bytes)
{
    if (socket != m_socket)
        return;
    while (bytes > 0 && !m_inFlight.empty()) {
        InFlight &front = m_inFlight.front();
        const qint64 used = std::min(bytes, front.remaining);
        front.remaining -= used;
        bytes -= used;
        if (front.remaining == 0) {
            if (front.audio)
                --m_pendingAudioSends;
            m_inFlight.pop_front();
        }
    }
    if (socket->bytesToWrite() == 0) {
        // Everything handed over is on the wire.
        m_inFlight.clear();
        m_pendingAudioSends = 0;
    }
    flushAudioBuffer();
}

void WebSocketService::startRecording(const QJsonObject &message)
{
    m_discardResponsesUntilNextStart = false;
    m_hadDisconnectDuringRecording = false;
    m_droppedAudioDuringRecording = false;
    clearAudioBuffer();
    m_isStreamingEnabled = false;
    m_isRecording = true;
    sendText(message);
}

void WebSocketService::sendAudioBuffer(const float *samples, int frameCount, double sampleRate)
{
    const int count = ++m_sendBufferLogCount;
    if (count < 4 || count % 50 == 0) {
        wsLog(
            QStringLiteral("sendAudioBuffer #%1: connected=%2, recording=%3, streaming=%4, pending=%5, queuedBytes=%6")
                .arg(count)
                .arg(m_isConnected ? "Y" : "N", m_isRecording ? "Y" : "N", m_isStreamingEnabled ? "Y" : "N")
                .arg(m_pendingAudioSends)
                .arg(audioBufferBytes()));
    }
    if (!m_isRecording)
        return;
    if (!samples || frameCount <= 0)
        return;
    enqueueAudio(pcm16Data(samples, frameCount, sampleRate));
    flushAudioBuffer();
}

void WebSocketService::enqueueAudio(const QByteArray &block)
{
    if (block.isEmpty())
        return;
    qint64 dropped = 0;
    {
        QMutexLocker lock(&m_audioBufferLock);
        const qint64 cap = m_isRecording ? activeBufferCapBytes : idleBufferCapBytes;
        while (m_audioBufferBytes + block.size() > cap && !m_audioBuffer.empty()) {
            m_audioBufferBytes -= m_audioBuffer.front().size();
            dropped += m_audioBuffer.front().size();
            m_audioBuffer.pop_front();
        }
        m_audioBuffer.push_back(block);
        m_audioBufferBytes += block.size();
        if (dropped > 0 && m_isRecording)
            m_droppedAudioDuringRecording = true;
    }
    if (dropped > 0)
        wsLog(
            QStringLiteral("Audio buffer cap reached — dropped %1 oldest bytes; the local file will be sent over HTTP")
                .arg(dropped));
}

qint64 WebSocketService::audioBufferBytes() const
{
    QMutexLocker lock(&m_audioBufferLock);
    return m_audioBufferBytes;
}

void WebSocketService::clearAudioBuffer()
{
    QMutexLocker lock(&m_audioBufferLock);
    m_audioBuffer.clear();
    m_audioBufferBytes = 0;
}

bool WebSocketService::takeOldestBlock(QByteArray &out)
{
    QMutexLocker lock(&m_audioBufferLock);
    if (m_audioBuffer.empty())
        return false;
    out = std::move(m_audioBuffer.front());
    m_audioBuffer.pop_front();
    m_audioBufferBytes -= out.size();
    return true;
}

void WebSocketService::flushAudioBuffer()
{
    if (QThread::currentThread() != thread()) {
        // The socket lives on the main thread; one posted run drains what is queued.
        if (!m_flushPosted.exchange(true))
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_flushPosted = false;
                    flushAudioBuffer();
                },
                Qt::QueuedConnection);
        return;
    }
    while (m_isStreamingEnabled && m_pendingAudioSends < maxPendingAudioSends) {
        QByteArray block;
        if (!takeOldestBlock(block))
            return;
        if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
            sendFrame(block);
        // without an open socket the block is discarded
    }
}

WebSocketService::StopOutcome WebSocketService::stopRecording(bool chatMode, const std::optional<QString> &requestID,
                                                              std::optional<qint64> clientTimestamp,
                                                              std::optional<qint64> recordedDurationMs,
                                                              std::optional<qint64> responseTimeoutMs,
                                                              const std::optional<TakeTranslation> &translation)
{
    if (!m_isRecording) {
        wsLog(QStringLiteral("stopRecording called but not recording — ignoring"));
        return StopOutcome::Ignored;
    }
    m_isRecording = false;
    const bool wasStreaming = m_isStreamingEnabled.exchange(false);
    const bool open = m_socket && m_socket->state() == QAbstractSocket::ConnectedState;

    if (!wasStreaming || m_hadDisconnectDuringRecording || m_droppedAudioDuringRecording || !open) {
        // The service never took the take, or its copy has holes. A stop would
        // make it answer with an empty or partial text; the take file is whole,
        // so the caller sends that over HTTP and the socket's take is abandoned.
        wsLog(
            QStringLiteral("Take not fully streamed (acknowledged: %1, lost: %2, dropped: %3) — sending it over HTTP")
                .arg(yesNo(wasStreaming), yesNo(m_hadDisconnectDuringRecording), yesNo(m_droppedAudioDuringRecording)));
        clearAudioBuffer();
        m_discardResponsesUntilNextStart = true;
        sendText(QJsonObject{{"type", "cancel"}, {"reason", "disconnect_http_fallback"}});
        return StopOutcome::HTTPFallbackRequired;
    }

    QJsonObject stop{{"type", "stop"}, {"chat_mode", chatMode}};
    if (requestID && !requestID->isEmpty())
        stop["request_id"] = *requestID;
    json::putOptional(stop, "client_timestamp", clientTimestamp);
    json::putOptional(stop, "recorded_duration_ms", recordedDurationMs);
    json::putOptional(stop, "response_timeout_ms", responseTimeoutMs);
    if (translation)
        stop["translate"] = translation->toJson();

    // Drain every queued frame first, ignoring the in-flight bound, so the stop
    // message follows the take's last frame on the wire.
    QByteArray block;
    while (takeOldestBlock(block))
        if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
            sendFrame(block);
    sendText(stop);
    return StopOutcome::AwaitingSocketAnswer;
}

void WebSocketService::cancelRecording(const std::optional<QString> &reason, bool discardResponses)
{
    m_isRecording = false;
    m_isStreamingEnabled = false;
    clearAudioBuffer();
    if (discardResponses)
        m_discardResponsesUntilNextStart = true;
    QJsonObject cancel{{"type", "cancel"}};
    if (reason && !reason->isEmpty())
        cancel["reason"] = *reason;
    sendText(cancel);
}

void WebSocketService::handleMessage(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject() || !doc.object().value(QStringLiteral("type")).isString())
        return;
    QPointer<WebSocketService> self(this);
    const QJsonObject message = doc.object();
    QMetaObject::invokeMethod(
        this,
        [self, message] {
            if (self)
                self->dispatchMessage(message);
        },
        Qt::QueuedConnection);
}

void WebSocketService::dispatchMessage(const QJsonObject &message)
{
    const QString type = message.value(QStringLiteral("type")).toString();
    const QJsonValue textValue = message.value(QStringLiteral("text"));
    const std::optional<QString> text = textValue.isString() ? std::optional<QString>(textValue.toString())
                                                             : std::nullopt;
    const QVariantMap payload = webSocketEventData(message);

    static const QStringList staleTypes = {"transcription", "chat_response", "partial", "error", "recording_canceled"};
    if (m_discardResponsesUntilNextStart && staleTypes.contains(type)) {
        wsLog(QStringLiteral("Discarding stale %1 message").arg(type));
        return;
    }

    if (type == QLatin1String("connected")) {
        wsLog(QStringLiteral("Server: connected (application-level ready)"));
        m_isServerReady = true;
        if (onServerConnected)
            onServerConnected();
    } else if (type == QLatin1String("recording_started")) {
        if (!m_isRecording) {
            // An acknowledgement for a take that already ended must not open
            // the next take's stream before its own acknowledgement.
            wsLog(QStringLiteral("Ignoring recording_started without a recording take"));
            return;
        }
        m_refreshedSinceReady = false;
        wsLog(QStringLiteral("Server: recording started — flushing %1 buffered bytes").arg(audioBufferBytes()));
        m_isStreamingEnabled = true;
        if (onRecordingStarted)
            onRecordingStarted();
        flushAudioBuffer();
    } else if (type == QLatin1String("transcription")) {
        if (!text)
            return;
        m_refreshedSinceReady = false;
        wsLog(QStringLiteral("Transcription received (%1 chars)").arg(text->size()));
        if (onTranscription)
            onTranscription(*text, payload);
    } else if (type == QLatin1String("chat_response")) {
        if (!text)
            return;
        wsLog(QStringLiteral("Chat response received (%1 chars)").arg(text->size()));
        if (onChatResponse)
            onChatResponse(*text, payload);
    } else if (type == QLatin1String("partial")) {
        if (!text)
            return;
        wsLog(QStringLiteral("Partial result: %1").arg(*text));
        if (onPartial)
            onPartial(*text, payload);
    } else if (type == QLatin1String("error")) {
        const QJsonValue m = message.value(QStringLiteral("message"));
        const QString errorText = m.isString() ? m.toString() : QStringLiteral("Unknown server error");
        wsLog(QStringLiteral("Server error: %1").arg(errorText));
        if (isAuthError(errorText))
            refreshAfterAuthError(errorText);
        if (onError)
            onError(errorText, payload);
    } else if (type == QLatin1String("recording_canceled")) {
        wsLog(QStringLiteral("Server acknowledged recording cancellation"));
    } else if (type == QLatin1String("notification")) {
        wsLog(QStringLiteral("Server: desktop notification"));
        if (onServerNotification)
            onServerNotification(payload);
    } else if (type == QLatin1String("hitl_prompt")) {
        wsLog(QStringLiteral("Server: human-in-the-loop prompt"));
        if (onHitlPrompt)
            onHitlPrompt(payload);
    } else {
        wsLog(QStringLiteral("Unknown message type: %1").arg(type));
    }
}

#pragma once
// The streaming transcription socket: one authenticated WebSocket kept open to
// the service so a take can be streamed the moment the dictation key goes down.
//
// Connection: endpoint (hosted or local node server, full or lite), bearer
// header, 5 s connect time-out, 15 s ping keep-alive (two missed pongs end the
// connection), reconnection with back-off 1, 2, 4 … 30 s, at most three
// reconnects against the local server, sleep/wake and network changes, and one
// token refresh after an authentication error.
//
// Takes: start, stop and cancel control messages, 16 kHz 16-bit audio frames
// queued from the first capture buffer and sent after the service says
// "recording_started", at most 50 sends in flight, everything drained before
// the stop message. Server messages come back as signals, always emitted on
// the main thread.
//
// Every method except sendAudioBuffer() runs on the main thread; that one is
// called on the capture thread.

#include "transcription/TakeTranslation.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include "platform/Clock.h"
#include <atomic>
#include <deque>
#include <functional>
#include <optional>

#include <QCoroTask>

class QWebSocket;

// The 16 kHz signed 16-bit little-endian bytes of one channel of float samples
// (nearest earlier sample, no filtering).
QByteArray pcm16Data(const float *samples, int frameCount, double sampleRate);
// The payload handed on with a server message: its "data" object plus its
// top-level "request_id".
QVariantMap webSocketEventData(const QJsonObject &message);

class SessionCredentialStore;
class VantorixSessionManager;
class UserDefaults;

class WebSocketService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(bool isLiteMode READ isLiteMode NOTIFY isLiteModeChanged)
public:
    // Asks the service for a fresh session with the stored token; true on success.
    using TokenRefresher = std::function<QCoro::Task<bool>()>;

    // What a stop left to do.
    enum class StopOutcome {
        Ignored, // no take was recording; nothing sent
        AwaitingSocketAnswer, // every frame and the stop message went out; the answer comes as "transcription"
        HTTPFallbackRequired, // the socket's copy is missing or incomplete (never acknowledged,
        // connection lost, or audio dropped): the take was cancelled on the
        // socket and must be sent over HTTP from the take file
    };

    // The settings hold the session keys, the local-server switch and lite
    // mode; the timers (connect time-out, pings, reconnects) run on the
    // scheduler; refreshToken renews the session after the service refused
    // it (none: a refused session ends at once).
    struct Services {
        std::function<UserDefaults &()> settings; // read at each use
        Scheduler &scheduler;
        TokenRefresher refreshToken;
        SessionCredentialStore &credentials; // the access token
        // Ends the stored session when the socket's authentication and the
        // token's renewal both failed.
        VantorixSessionManager &session;
    };

    explicit WebSocketService(Services services, QObject *parent = nullptr);
    ~WebSocketService() override;

    // --- connection ------------------------------------------------------
    bool isConnected() const { return m_isConnected; }
    bool isLiteMode() const { return m_isLiteMode; }
    bool isServerReady() const { return m_isServerReady; }
    QString webSocketURL() const;
    void connect();
    void disconnect();
    void reconnect();
    void setLiteMode(bool lite);

    void handleSleep();
    void handleWake();
    // The network path's status: satisfied or not.
    void handleNetworkPathStatus(bool satisfied);
    // Follows the system's reachability (when Qt has a backend for it) and
    // logind's sleep and wake signal on the system bus (when there is one).
    void setupSystemObservers();

    void setTokenRefresher(TokenRefresher refresher) { m_tokenRefresher = std::move(refresher); }

    // --- takes -----------------------------------------------------------
    void startRecording(const QJsonObject &message);
    void sendAudioBuffer(const float *samples, int frameCount, double sampleRate);
    StopOutcome stopRecording(bool chatMode, const std::optional<QString> &requestID = {},
                              std::optional<qint64> clientTimestamp = {}, std::optional<qint64> recordedDurationMs = {},
                              std::optional<qint64> responseTimeoutMs = {},
                              const std::optional<TakeTranslation> &translation = {});
    void cancelRecording(const std::optional<QString> &reason, bool discardResponses);
    void clearAudioBuffer();
    void enqueueAudio(const QByteArray &block);
    void flushAudioBuffer();
    void handleMessage(const QString &text);

    bool isRecording() const { return m_isRecording.load(); }
    bool isStreamingEnabled() const { return m_isStreamingEnabled.load(); }
    bool hadDisconnectDuringRecording() const { return m_hadDisconnectDuringRecording; }
    bool droppedAudioDuringRecording() const { return m_droppedAudioDuringRecording.load(); }
    int pendingAudioSends() const { return m_pendingAudioSends; }
    qint64 audioBufferBytes() const;
    qint64 reconnectDelay() const { return m_reconnectDelayMs; }

    static constexpr int maxMissedPongs = 2;
    static constexpr qint64 pingIntervalMs = 15000;
    static constexpr qint64 maxReconnectDelayMs = 30000;
    static constexpr qint64 connectTimeoutMs = 5000;
    static constexpr int maxLocalReconnectAttempts = 3;
    static constexpr int maxPendingAudioSends = 50;
    static constexpr qint64 idleBufferCapBytes = 960000;
    static constexpr qint64 activeBufferCapBytes = 9600000;
    // Token retries while the sign-in markers exist: 3 s, doubling, this many times.
    static constexpr qint64 missingTokenRetryMs = 3000;

    static bool isAuthError(const QString &text);

Q_SIGNALS:
    void isConnectedChanged(bool connected);
    void isLiteModeChanged(bool lite);

    // The server's messages (main thread). A payload is the message's "data"
    // object and its "request_id"; errors of the connection itself have none.
    void transcriptionReceived(const QString &text, const std::optional<QVariantMap> &payload);
    void chatResponseReceived(const QString &text, const std::optional<QVariantMap> &payload);
    void partialReceived(const QString &text, const std::optional<QVariantMap> &payload);
    void errorReceived(const QString &text, const std::optional<QVariantMap> &payload);
    // The service said "recording_started": the take's frames now go out.
    void recordingStarted();
    // The service said "connected": it is ready for takes.
    void serverConnected();
    // The connection was lost while a take was recording.
    void disconnectedDuringRecording();
    // The "notification" and "hitl_prompt" payloads, for the notification service.
    void serverNotificationReceived(const QVariantMap &payload);
    void hitlPromptReceived(const QVariantMap &payload);

private Q_SLOTS:
    void onPrepareForSleep(bool sleeping);

private:
    bool hasConnectionMarkers() const;
    void startConnectTimeout();
    void startPingTimer();
    void schedulePingTick();
    void handleMissedPong();
    void handleDisconnect();
    void scheduleReconnect(qint64 delayMs);
    void cancelTimer(Scheduler::TimerId &id);
    void tearDownSocket(bool notify);
    void setConnected(bool connected);
    void onSocketConnected(QWebSocket *socket);
    void onSocketClosed(QWebSocket *socket);
    void onSocketError(QWebSocket *socket);
    void onBytesWritten(QWebSocket *socket, qint64 bytes);
    void sendFrame(const QByteArray &block);
    void sendText(const QJsonObject &message);
    void dispatchMessage(const QJsonObject &message);
    void refreshAfterAuthError(const QString &message);
    void failAuthentication(const QString &message);
    static QCoro::Task<void> runAuthRefresh(QPointer<WebSocketService> self, TokenRefresher refresher, QString message);
    bool takeOldestBlock(QByteArray &out);

    QPointer<QWebSocket> m_socket;
    bool m_isConnected = false;
    bool m_isLiteMode = false;
    bool m_isServerReady = false;
    bool m_intentionalDisconnect = false;
    Scheduler::TimerId m_reconnectTimer = 0;
    Scheduler::TimerId m_connectTimeoutTimer = 0;
    Scheduler::TimerId m_pingTimer = 0;
    int m_missedPongCount = 0;
    bool m_pingOutstanding = false;
    qint64 m_reconnectDelayMs = 1000;
    int m_localReconnectAttempts = 0;
    bool m_lastNetworkSatisfied = true;

    // Authentication: one refresh per failure; a second failure before the
    // service said "connected" ends the session instead of looping.
    bool m_authRefreshInFlight = false;
    bool m_refreshedSinceReady = false;
    TokenRefresher m_tokenRefresher;
    std::function<UserDefaults &()> m_settings;
    SessionCredentialStore &m_credentials;
    VantorixSessionManager &m_session;
    Scheduler &m_scheduler;

    std::atomic<bool> m_isRecording{false};
    std::atomic<bool> m_isStreamingEnabled{false};
    std::atomic<bool> m_droppedAudioDuringRecording{false};
    bool m_hadDisconnectDuringRecording = false;
    bool m_discardResponsesUntilNextStart = false;
    std::atomic<int> m_sendBufferLogCount{0};

    mutable QMutex m_audioBufferLock;
    std::deque<QByteArray> m_audioBuffer;
    qint64 m_audioBufferBytes = 0;
    std::atomic<bool> m_flushPosted{false};

    // Frames handed to the socket whose bytes are not yet written out.
    struct InFlight {
        qint64 remaining;
        bool audio;
    };
    std::deque<InFlight> m_inFlight;
    int m_pendingAudioSends = 0;
};

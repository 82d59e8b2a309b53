#pragma once
// The stand-in's streaming transcription socket ("/vantorix" and "/vantorix-lite"
// on the API port) and the model catalogue route ("/vantorix/models").
//
// Each connection is checked against the service's sessions: the upgrade is
// accepted (Qt cannot refuse a handshake) and closed with 1008 when the bearer
// token is unknown or revoked. An accepted connection stays signed in as that
// account for its life, as the service authenticates a socket once: a renewal
// of the token meanwhile does not orphan its takes. A good connection gets {"type":"connected"}; a
// "start" gets {"type":"recording_started"}, binary frames are collected, a
// "stop" gets {"type":"transcription"} with the stop's request id, a "cancel"
// gets {"type":"recording_canceled"}.
//
// The transcriber also hears the takes uploaded over HTTP ("/vantorix/transcribe").
// Speech recognition of a socket take or an upload runs on a pool of workers,
// several takes at once, so the service goes on with its other frames,
// connections and requests meanwhile; each answer goes back once its take is
// heard.
//
// Tests steer it: what the transcriber returns, a withheld greeting, a late or
// missing acknowledgement, a dropped socket, silence after the stop (answered
// later by hand), an answer under another request id, an error in place of the
// answer, an authentication error, and a second endpoint that never answers
// pings. With the service's test control on, "POST /__control/socket" sets the
// same controls from outside the process.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QThreadPool;
class QWebSocket;
template<typename T>
class QFuture;

namespace devservice {

class DevService;
class SpeechRecognizer;

struct SocketTake {
    QString path; // "/vantorix" or "/vantorix-lite"
    QByteArray authorization;
    // The account the connection signed in as when it opened: the take is
    // kept for it even after that token was renewed.
    QString userId;
    QJsonObject start;
    QList<QByteArray> frames; // binary frames in arrival order
    int framesBeforeAck = 0; // frames that arrived before "recording_started" was sent
    QJsonObject stop; // empty until a stop arrived
    QJsonObject cancel; // empty unless cancelled
    QString answer; // the text sent back, if any
    bool answered = false; // a transcription or an error went back for the stop
    QByteArray audio() const; // the frames joined
};

class TranscriptionSocketServer : public QObject {
    Q_OBJECT
public:
    enum class Transcriber {
        Scripted, // the service's scripted transcription queue (its default text when empty)
        Recognize, // speech recognition of the received audio
        ToneDigits, // one digit per 20 ms of audio, by its tone (test fixture decoder)
    };
    enum class AuthFailure {
        None,
        CloseOnConnect, // close 1008 right after the upgrade even for a good token
        ErrorOnStart, // answer a "start" with {"type":"error","message":"Token expired"}
    };

    // Mounts the socket paths and the catalogue route on the service.
    static TranscriptionSocketServer *install(DevService &service);

    explicit TranscriptionSocketServer(DevService &service);
    ~TranscriptionSocketServer() override;

    // ---- controls ------------------------------------------------------------
    struct StopError {
        QString message;
        bool withRequestId = true; // echo the stop's request id in the error
    };
    Transcriber transcriber = Transcriber::Scripted;
    bool sendConnected = true; // greet a new connection with {"type":"connected"}
    std::optional<QString> answerRequestId; // answer stops under this id instead of their own
    std::optional<StopError> errorOnStop; // answer stops with {"type":"error"} instead
    int ackDelayMs = 0; // "recording_started" this long after "start"; < 0: never
    bool silentAfterStop = false; // no answer to a stop
    int dropAfterFrames = -1; // abort the connection after this many frames of a take (once)
    QString partialText; // when set, sent as a "partial" after a take's first frame
    AuthFailure authFailure = AuthFailure::None;
    int authFailureTimes = 0; // how many connections it applies to; -1: always
    QJsonArray models; // the "transcription" array of "/vantorix/models"

    // A port whose WebSocket endpoint completes the handshake and then ignores
    // everything, pings included. Started on first call.
    quint16 silentEndpointPort();
    // The workers of the speech recognitions (kRecognitionWorkers threads); a
    // test may hold them busy to see what the service does while a
    // recognition waits.
    static constexpr int kRecognitionWorkers = 4;
    QThreadPool &recognitionPool();
    // The speech recogniser the workers share.
    SpeechRecognizer &recognizer() { return *m_recognizer; }

    // ---- record --------------------------------------------------------------
    int connectionCount() const { return m_connections; }
    int rejectedCount() const { return m_rejected; }
    int openConnections() const;
    QList<SocketTake> takes() const { return m_takes; }
    void closeAll(quint16 code = 1001);
    // Greets every open connection (late, when sendConnected held it back).
    void greetAll();
    // Sends a message of the service ("hitl_prompt", "notification" …) to every
    // open connection; returns how many got it.
    int pushAll(const QJsonObject &message);
    // Answers every stopped take that got no answer yet (see silentAfterStop)
    // with this text and the stop's request id; returns how many were answered.
    int answerStopped(const QString &text);
    // Applies the controls named in a JSON object (the control route's body);
    // false with a reason for an unknown key or a wrongly typed value.
    bool applyControls(const QJsonObject &controls, QString *error);

    static QJsonArray defaultModels();
    static QString toneDigits(const QByteArray &pcm16le);
    // What the transcriber makes of a take's 16 kHz samples; the service's
    // HTTP upload route asks the same.
    QString transcribeAudio(const QByteArray &pcm16le);

Q_SIGNALS:
    void takeStopped(int index);
    void connectionOpened(int count);

private:
    void accept(QWebSocket *socket);
    void onText(QWebSocket *socket, const QString &text);
    void onBinary(QWebSocket *socket, const QByteArray &data);

    DevService &m_service;
    std::unique_ptr<SpeechRecognizer> m_recognizer;
    QList<SocketTake> m_takes;
    QHash<QWebSocket *, int> m_currentTake; // socket -> index of its open take
    QHash<QWebSocket *, bool> m_acked;
    QHash<QWebSocket *, QString> m_connectionUser; // socket -> the account its token named when it opened
    QHash<int, QPointer<QWebSocket>> m_takeSocket; // take index -> its connection
    void sendAnswer(QWebSocket *socket, int index, const QString &text);
    QFuture<QString> recognize(const QByteArray &pcm16le);
    QList<QPointer<QWebSocket>> m_sockets;
    int m_connections = 0;
    int m_rejected = 0;
    QTcpServer *m_silent = nullptr;
    std::unique_ptr<QThreadPool> m_recognitions; // waited for before the recogniser goes
};

} // namespace devservice

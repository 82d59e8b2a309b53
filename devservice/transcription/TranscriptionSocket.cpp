#include "devservice/transcription/TranscriptionSocket.h"
#include "devservice/transcription/SpeechRecognizer.h"

#include "devservice/DevService.h"
#include "devservice/Wav.h"

#include <QCryptographicHash>
#include <QFuture>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>
#include <QWebSocket>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

namespace devservice {

QByteArray SocketTake::audio() const
{
    QByteArray all;
    for (const auto &f : frames)
        all += f;
    return all;
}

TranscriptionSocketServer *TranscriptionSocketServer::install(DevService &service)
{
    return new TranscriptionSocketServer(service);
}

TranscriptionSocketServer::TranscriptionSocketServer(DevService &service)
    : QObject(&service), m_service(service), m_recognizer(std::make_unique<SpeechRecognizer>()),
      m_recognitions(std::make_unique<QThreadPool>())
{
    // Takes are heard side by side: a take's second attempt (or another
    // client's take) does not wait behind a recognition.
    m_recognitions->setMaxThreadCount(kRecognitionWorkers);
    models = defaultModels();
    // The HTTP upload route hears takes as this socket does.
    service.state().setAudioTranscriber([self = QPointer<TranscriptionSocketServer>(this)](const QByteArray &pcm) {
        return self ? self->transcribeAudio(pcm) : QString();
    });
    service.state().setLaterAudioTranscriber(
        [self = QPointer<TranscriptionSocketServer>(this)](const QByteArray &pcm, std::function<void(QString)> done) {
            if (!self)
                return done(QString());
            if (self->transcriber != Transcriber::Recognize)
                return done(self->transcribeAudio(pcm));
            self->recognize(pcm).then(self.data(), [done](const QString &text) { done(text); });
        });
    QHttpServer &http = service.httpServer();
    // Qt 6.4 upgrades only requests that a route claims without answering.
    for (const char *path : {"/vantorix", "/vantorix-lite"})
        http.route(QString::fromLatin1(path), [](const QHttpServerRequest &, QHttpServerResponder &&) {});
    connect(&http, &QHttpServer::newWebSocketConnection, this, [this, &http] {
        while (http.hasPendingWebSocketConnections())
            accept(http.nextPendingWebSocketConnection().release());
    });
    // One model list for the service: the chat models of the base service's
    // answer (scripted by the tests) and this socket's transcription models.
    DevServiceState &state = service.state();
    service.addRoute(QStringLiteral("GET"), QStringLiteral("/vantorix/models"), DevService::Auth::None,
                     [this, &state](Call &) {
                         QJsonObject body = QJsonDocument::fromJson(state.modelsBody).object();
                         if (state.modelsStatus != 200 || body.isEmpty())
                             return Reply::raw(state.modelsStatus, state.modelsBody);
                         body.insert(QStringLiteral("transcription"), models);
                         return Reply::json(body);
                     });
    if (service.options().testControl) {
        service.addRoute(QStringLiteral("POST"), QStringLiteral("/__control/socket"), DevService::Auth::None,
                         [this](Call &call) {
                             QJsonObject body;
                             QString error;
                             if (!call.jsonObject(&body))
                                 return Reply::error(400, QStringLiteral("Expected a JSON object"));
                             if (!applyControls(body, &error))
                                 return Reply::error(400, error);
                             return Reply::json(QJsonObject{{"success", true}});
                         });
        service.addRoute(QStringLiteral("POST"), QStringLiteral("/__control/socket/answer"), DevService::Auth::None,
                         [this](Call &call) {
                             QJsonObject body;
                             if (!call.jsonObject(&body) || !body.value(QStringLiteral("text")).isString())
                                 return Reply::error(400, QStringLiteral("\"text\" is required"));
                             const int n = answerStopped(body.value(QStringLiteral("text")).toString());
                             return Reply::json(QJsonObject{{"success", true}, {"answered", n}});
                         });
    }
}

bool TranscriptionSocketServer::applyControls(const QJsonObject &controls, QString *error)
{
    auto fail = [error](const QString &key, const char *what) {
        *error = QStringLiteral("\"%1\" must be %2").arg(key, QLatin1String(what));
        return false;
    };
    for (auto it = controls.begin(); it != controls.end(); ++it) {
        const QString key = it.key();
        const QJsonValue v = it.value();
        if (key == QLatin1String("push")) {
            // A message to every open connection now ("hitl_prompt", "notification").
            if (!v.isObject() || !v.toObject().value(QStringLiteral("type")).isString())
                return fail(key, "an object with a \"type\"");
            pushAll(v.toObject());
        } else if (key == QLatin1String("send_connected")) {
            if (!v.isBool())
                return fail(key, "true or false");
            sendConnected = v.toBool();
        } else if (key == QLatin1String("silent_after_stop")) {
            if (!v.isBool())
                return fail(key, "true or false");
            silentAfterStop = v.toBool();
        } else if (key == QLatin1String("ack_delay_ms") || key == QLatin1String("drop_after_frames")) {
            if (!v.isDouble() || v.toDouble() != double(qint64(v.toDouble())))
                return fail(key, "a whole number");
            (key == QLatin1String("ack_delay_ms") ? ackDelayMs : dropAfterFrames) = int(v.toDouble());
        } else if (key == QLatin1String("answer_request_id")) {
            if (!v.isString() && !v.isNull())
                return fail(key, "a text or null");
            answerRequestId = v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
        } else if (key == QLatin1String("error_on_stop")) {
            if (v.isNull()) {
                errorOnStop.reset();
                continue;
            }
            const QJsonObject o = v.toObject();
            if (!v.isObject() || !o.value(QStringLiteral("message")).isString())
                return fail(key, "null or {\"message\", \"with_request_id\"?}");
            errorOnStop = StopError{o.value(QStringLiteral("message")).toString(),
                                    o.value(QStringLiteral("with_request_id")).toBool(true)};
        } else if (key == QLatin1String("partial_text")) {
            if (!v.isString())
                return fail(key, "a text");
            partialText = v.toString();
        } else {
            *error = QStringLiteral("Unknown control \"%1\"").arg(key);
            return false;
        }
    }
    return true;
}

TranscriptionSocketServer::~TranscriptionSocketServer()
{
    m_recognitions->waitForDone();
}

QThreadPool &TranscriptionSocketServer::recognitionPool()
{
    return *m_recognitions;
}

QFuture<QString> TranscriptionSocketServer::recognize(const QByteArray &pcm16le)
{
    SpeechRecognizer *recognizer = m_recognizer.get();
    return QtConcurrent::run(m_recognitions.get(), [recognizer, pcm16le] { return recognizer->recognize(pcm16le); });
}

QJsonArray TranscriptionSocketServer::defaultModels()
{
    auto model = [](const char *code, const char *name, const char *shortName, const char *stop, int order,
                    bool isDefault) {
        return QJsonObject{{"code", code},        {"name", name},       {"description", ""}, {"displayName", shortName},
                           {"stop", stop},        {"stopOrder", order}, {"live", true},      {"featured", false},
                           {"default", isDefault}};
    };
    return QJsonArray{
        model("groq-whisper-v3-turbo", "Whisper Large v3 Turbo", "Groq", "Groq", 1, false),
        model("gpt-transcribe", "GPT Transcribe", "GPT", "GPT", 2, false),
        model("vx-qwen3-asr-fast", "Qwen3 ASR Fast", "Qwen", "Qwen", 3, false),
        model("microsoft/mai-transcribe-2", "MAI Transcribe 2", "MAI", "MAI", 4, true),
    };
}

int TranscriptionSocketServer::openConnections() const
{
    int n = 0;
    for (const auto &s : m_sockets)
        if (s && s->state() == QAbstractSocket::ConnectedState)
            ++n;
    return n;
}

void TranscriptionSocketServer::closeAll(quint16 code)
{
    for (const auto &s : m_sockets)
        if (s)
            s->close(QWebSocketProtocol::CloseCode(code));
}

void TranscriptionSocketServer::greetAll()
{
    for (const auto &s : m_sockets)
        if (s && s->state() == QAbstractSocket::ConnectedState)
            s->sendTextMessage(QStringLiteral(R"({"type":"connected"})"));
}

int TranscriptionSocketServer::pushAll(const QJsonObject &message)
{
    const QString text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
    int sent = 0;
    for (const auto &s : m_sockets) {
        if (s && s->state() == QAbstractSocket::ConnectedState) {
            s->sendTextMessage(text);
            ++sent;
        }
    }
    return sent;
}

void TranscriptionSocketServer::accept(QWebSocket *socket)
{
    socket->setParent(this);
    m_sockets.append(socket);
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QObject::destroyed, this, [this, socket] {
        m_currentTake.remove(socket);
        m_acked.remove(socket);
        m_connectionUser.remove(socket);
    });
    ++m_connections;
    Q_EMIT connectionOpened(m_connections);

    const QByteArray authorization = socket->request().rawHeader("Authorization");
    const Session *session = m_service.authorize(authorization);
    bool refuse = session == nullptr;
    if (!refuse && authFailure == AuthFailure::CloseOnConnect && authFailureTimes != 0) {
        refuse = true;
        if (authFailureTimes > 0)
            --authFailureTimes;
    }
    if (refuse) {
        ++m_rejected;
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Invalid token"));
        return;
    }
    m_connectionUser.insert(socket, session->userId);
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &t) { onText(socket, t); });
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, socket](const QByteArray &b) { onBinary(socket, b); });
    if (sendConnected)
        socket->sendTextMessage(QStringLiteral(R"({"type":"connected"})"));
}

void TranscriptionSocketServer::sendAnswer(QWebSocket *socket, int index, const QString &text)
{
    SocketTake &take = m_takes[index];
    const QJsonValue ownId = take.stop.value(QStringLiteral("request_id"));
    QJsonObject reply;
    if (errorOnStop) {
        reply = {{"type", "error"}, {"message", errorOnStop->message}};
        if (errorOnStop->withRequestId && !ownId.isUndefined())
            reply["request_id"] = ownId;
    } else {
        take.answer = text;
        // The service keeps a heard take in the history of the account the
        // connection signed in as, as it keeps an upload's, once per take.
        if (!take.userId.isEmpty())
            m_service.state().storeTranscription(take.userId, text, take.start, wavFile(take.audio(), 16000),
                                                 ownId.toString());
        reply = {{"type", "transcription"}, {"text", text}};
        if (answerRequestId)
            reply["request_id"] = *answerRequestId;
        else if (!ownId.isUndefined())
            reply["request_id"] = ownId;
    }
    take.answered = true;
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
}

int TranscriptionSocketServer::answerStopped(const QString &text)
{
    int answered = 0;
    for (int i = 0; i < m_takes.size(); ++i) {
        const SocketTake &take = m_takes[i];
        const QPointer<QWebSocket> socket = m_takeSocket.value(i);
        if (take.stop.isEmpty() || take.answered || !socket)
            continue;
        sendAnswer(socket, i, text);
        ++answered;
    }
    return answered;
}

void TranscriptionSocketServer::onText(QWebSocket *socket, const QString &text)
{
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = message.value(QStringLiteral("type")).toString();
    auto send = [socket](const QJsonObject &o) {
        socket->sendTextMessage(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
    };
    if (type == QLatin1String("start")) {
        if (authFailure == AuthFailure::ErrorOnStart && authFailureTimes != 0) {
            if (authFailureTimes > 0)
                --authFailureTimes;
            send({{"type", "error"}, {"message", "Token expired"}});
            return;
        }
        SocketTake take;
        take.path = socket->requestUrl().path();
        take.authorization = socket->request().rawHeader("Authorization");
        take.userId = m_connectionUser.value(socket);
        take.start = message;
        m_takes.append(take);
        const int index = int(m_takes.size()) - 1;
        m_currentTake.insert(socket, index);
        m_takeSocket.insert(index, socket);
        m_acked.insert(socket, false);
        if (ackDelayMs < 0)
            return;
        QPointer<QWebSocket> guard(socket);
        QTimer::singleShot(ackDelayMs, this, [this, guard, index, send] {
            if (!guard || m_currentTake.value(guard, -1) != index)
                return;
            m_acked[guard] = true;
            send({{"type", "recording_started"}});
        });
    } else if (type == QLatin1String("stop")) {
        const int index = m_currentTake.value(socket, -1);
        m_currentTake.remove(socket);
        if (index < 0)
            return;
        SocketTake &take = m_takes[index];
        take.stop = message;
        if (!silentAfterStop && !errorOnStop && transcriber == Transcriber::Recognize) {
            // Heard on the worker; the answer goes back once it is ready.
            QPointer<QWebSocket> guard(socket);
            recognize(take.audio()).then(this, [this, guard, index](const QString &text) {
                if (guard && !m_takes[index].answered)
                    sendAnswer(guard, index, text);
                Q_EMIT takeStopped(index);
            });
            return;
        }
        if (!silentAfterStop)
            sendAnswer(socket, index, errorOnStop ? QString() : transcribeAudio(take.audio()));
        Q_EMIT takeStopped(index);
    } else if (type == QLatin1String("cancel")) {
        // A cancel after the stop belongs to the connection's latest take.
        int index = m_currentTake.value(socket, -1);
        for (int i = int(m_takes.size()) - 1; index < 0 && i >= 0; --i)
            if (m_takeSocket.value(i) == socket)
                index = i;
        m_currentTake.remove(socket);
        if (index >= 0)
            m_takes[index].cancel = message;
        send({{"type", "recording_canceled"}});
        if (index >= 0)
            Q_EMIT takeStopped(index);
    }
}

void TranscriptionSocketServer::onBinary(QWebSocket *socket, const QByteArray &data)
{
    const int index = m_currentTake.value(socket, -1);
    if (index < 0)
        return;
    SocketTake &take = m_takes[index];
    take.frames.append(data);
    if (!m_acked.value(socket))
        ++take.framesBeforeAck;
    if (take.frames.size() == 1 && !partialText.isEmpty())
        socket->sendTextMessage(QString::fromUtf8(
            QJsonDocument(QJsonObject{{"type", "partial"}, {"text", partialText}}).toJson(QJsonDocument::Compact)));
    if (dropAfterFrames >= 0 && take.frames.size() >= dropAfterFrames) {
        dropAfterFrames = -1;
        socket->abort();
    }
}

QString TranscriptionSocketServer::transcribeAudio(const QByteArray &pcm16le)
{
    switch (transcriber) {
    case Transcriber::Scripted:
        return m_service.state().nextTranscription();
    case Transcriber::Recognize:
        // Here, as the caller waits for the text.
        return m_recognizer->recognize(pcm16le);
    case Transcriber::ToneDigits:
        return toneDigits(pcm16le);
    }
    return {};
}

QString TranscriptionSocketServer::toneDigits(const QByteArray &pcm16le)
{
    // Digit d is a tone of 500 + 200·d Hz filling one 20 ms block (320 samples);
    // each block is read by its strongest tone (Goertzel).
    constexpr int block = 320;
    constexpr double rate = 16000.0;
    const int count = int(pcm16le.size() / 2);
    const auto *bytes = reinterpret_cast<const unsigned char *>(pcm16le.constData());
    QString digits;
    for (int start = 0; start + block <= count; start += block) {
        int best = -1;
        double bestPower = 0;
        for (int d = 0; d < 10; ++d) {
            const double coeff = 2.0 * std::cos(2.0 * M_PI * (500.0 + 200.0 * d) / rate);
            double s1 = 0, s2 = 0;
            for (int i = 0; i < block; ++i) {
                const int k = start + i;
                const double x = double(qint16(quint16(bytes[2 * k]) | (quint16(bytes[2 * k + 1]) << 8)));
                const double s0 = x + coeff * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
            if (power > bestPower) {
                bestPower = power;
                best = d;
            }
        }
        digits += best < 0 ? QChar('?') : QChar('0' + best);
    }
    return digits;
}

quint16 TranscriptionSocketServer::silentEndpointPort()
{
    if (!m_silent) {
        m_silent = new QTcpServer(this);
        m_silent->listen(QHostAddress::LocalHost, 0);
        connect(m_silent, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *peer = m_silent->nextPendingConnection()) {
                ++m_connections;
                connect(peer, &QTcpSocket::disconnected, peer, &QObject::deleteLater);
                auto *request = new QByteArray;
                connect(peer, &QObject::destroyed, peer, [request] { delete request; });
                connect(peer, &QTcpSocket::readyRead, peer, [peer, request] {
                    if (request->endsWith("\r\n\r\n")) {
                        peer->readAll(); // frames after the handshake: never answered
                        return;
                    }
                    request->append(peer->readAll());
                    if (!request->contains("\r\n\r\n"))
                        return;
                    QByteArray key;
                    for (const QByteArray &line : request->split('\n'))
                        if (line.toLower().startsWith("sec-websocket-key:"))
                            key = line.mid(18).trimmed();
                    const QByteArray accept = QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                                                       QCryptographicHash::Sha1)
                                                  .toBase64();
                    peer->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                                "Connection: Upgrade\r\nSec-WebSocket-Accept: "
                                + accept + "\r\n\r\n");
                    *request = "\r\n\r\n";
                });
            }
        });
    }
    return m_silent->serverPort();
}

} // namespace devservice

#include "moc_TranscriptionSocket.cpp"

#include "devservice/speech/SpeechStandIn.h"

#include "devservice/DevService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUuid>
#include <QWebSocket>
#include <QWebSocketServer>

#include <lame/lame.h>

#include <cmath>
#include <vector>

namespace devservice {

namespace {

struct HttpHead {
    QByteArray method;
    QString path;
    QHash<QByteArray, QByteArray> headers; // lower-case names
};

std::optional<HttpHead> parseHead(const QByteArray &bytes)
{
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0)
        return std::nullopt;
    const QList<QByteArray> lines = bytes.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    if (first.size() < 2)
        return HttpHead{};
    HttpHead head{first[0], QString::fromUtf8(first[1]), {}};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            head.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    return head;
}

void writeStatus(QTcpSocket *socket, int status, const QByteArray &body = {})
{
    socket->write("HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Length: "
                  + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
}

QString unescapeXml(QString s)
{
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    s.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s;
}

QHash<QString, QString> speechHeaders(const QString &head)
{
    QHash<QString, QString> out;
    for (const QString &line : head.split(QStringLiteral("\r\n"))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            out.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    return out;
}

QByteArray binaryFrame(const QString &requestId, const QByteArray &payload)
{
    const QByteArray head = "X-RequestId:" + requestId.toLatin1() + "\r\nContent-Type:audio/mpeg\r\nPath:audio";
    QByteArray frame;
    frame.append(char((head.size() >> 8) & 0xff));
    frame.append(char(head.size() & 0xff));
    return frame + head + payload;
}

} // namespace

SpeechStandIn::SpeechStandIn(QObject *parent) : QObject(parent) {}

SpeechStandIn::~SpeechStandIn() = default;

bool SpeechStandIn::start(quint16 port)
{
    m_server = new QTcpServer(this);
    m_sockets = new QWebSocketServer(QStringLiteral("speech stand-in"), QWebSocketServer::NonSecureMode, this);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
    connect(m_sockets, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket *socket = m_sockets->nextPendingConnection()) {
            const QString path = socket->requestUrl().path();
            session(socket, path.section(QLatin1Char('/'), 1, 1));
        }
    });
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 SpeechStandIn::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

QString SpeechStandIn::origin() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(port());
}

SpeechStandIn *SpeechStandIn::install(DevService &service)
{
    auto *standIn = new SpeechStandIn(&service);
    if (standIn->start())
        service.reportPort(QStringLiteral("speech_port"), standIn->port());
    return standIn;
}

void SpeechStandIn::serve(QTcpSocket *socket)
{
    // Only peeked: an upgrade hands the untouched request to the socket server.
    const std::optional<HttpHead> head = parseHead(socket->peek(64 * 1024));
    if (!head)
        return;
    socket->disconnect(this);
    const QStringList segments = head->path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QByteArray key = head->headers.value("ocp-apim-subscription-key");
    const bool known = validKeys.contains(QString::fromUtf8(key));
    if (head->method == "POST" && head->path.endsWith(QLatin1String("/sts/v1.0/issueToken")) && segments.size() == 4) {
        ++tokenRequests;
        if (tokenStalls) {
            m_stalled.append(socket);
            return;
        }
        const int status = tokenStatus ? tokenStatus : (known ? 200 : 401);
        writeStatus(socket, status, status == 200 ? QByteArray("stand-in-token") : QByteArray());
        return;
    }
    if (head->path.endsWith(QLatin1String("/cognitiveservices/websocket/v1")) && segments.size() == 4
        && head->headers.value("upgrade").toLower() == "websocket") {
        const int status = handshakeStatus ? handshakeStatus : (known ? 0 : 401);
        if (status) {
            writeStatus(socket, status);
            return;
        }
        socket->setParent(nullptr);
        m_sockets->handleConnection(socket);
        return;
    }
    writeStatus(socket, 404);
}

void SpeechStandIn::session(QWebSocket *socket, const QString &region)
{
    socket->setParent(this);
    Synthesis s;
    s.region = region;
    s.key = socket->request().rawHeader("Ocp-Apim-Subscription-Key");
    s.connectionId = socket->request().rawHeader("X-ConnectionId");
    static const QRegularExpression upperHex(QStringLiteral("^[0-9A-F]{32}$"));
    if (!upperHex.match(QString::fromLatin1(s.connectionId)).hasMatch())
        s.problems.append(QStringLiteral("connection id"));
    syntheses.append(s);
    const int index = int(syntheses.size()) - 1;
    if (answer == Answer::DropAfterUpgrade) {
        QPointer<QWebSocket> guard(socket);
        QMetaObject::invokeMethod(
            this,
            [guard] {
                if (guard)
                    guard->abort();
            },
            Qt::QueuedConnection);
        return;
    }
    auto requestIds = std::make_shared<QStringList>();
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket, index, requestIds](const QString &m) {
        Synthesis &rec = syntheses[index];
        const qsizetype blank = m.indexOf(QStringLiteral("\r\n\r\n"));
        const QHash<QString, QString> headers = speechHeaders(blank < 0 ? m : m.left(blank));
        const QString body = blank < 0 ? QString() : m.mid(blank + 4);
        const QString path = headers.value(QStringLiteral("path"));
        rec.paths.append(path);
        if (path != QLatin1String("speech.config"))
            requestIds->append(headers.value(QStringLiteral("x-requestid")));
        if (path != QLatin1String("ssml"))
            return;
        const QStringList expected{QStringLiteral("speech.config"), QStringLiteral("synthesis.context"),
                                   QStringLiteral("ssml")};
        if (rec.paths != expected)
            rec.problems.append(QStringLiteral("message order"));
        if (requestIds->size() != 2 || requestIds->at(0) != requestIds->at(1) || requestIds->at(0).size() != 32)
            rec.problems.append(QStringLiteral("request id"));
        static const QRegularExpression voice(
            QStringLiteral("<voice name='([a-z]{2}-[A-Z]{2}-[A-Za-z]+Neural)'>(.*)</voice>"),
            QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch match = voice.match(body);
        rec.ssml = body;
        if (!body.startsWith(QLatin1String("<speak version='1.0'")) || !match.hasMatch()) {
            rec.problems.append(QStringLiteral("ssml"));
        } else {
            rec.voice = match.captured(1);
            rec.text = unescapeXml(match.captured(2));
        }
        Q_EMIT synthesisRecorded(index);
        respond(socket, index, requestIds->value(1));
    });
}

void SpeechStandIn::respond(QWebSocket *socket, int index, const QString &requestId)
{
    const Synthesis &rec = syntheses[index];
    if (answer == Answer::Stall)
        return;
    if (answer == Answer::CloseInvalidSsml || !rec.problems.isEmpty()) {
        socket->close(QWebSocketProtocol::CloseCode(1007), QStringLiteral("Invalid SSML"));
        return;
    }
    // Word boundaries at 300 ms per word, as the text's runs of non-space.
    static const QRegularExpression wordRun(QStringLiteral("\\S+"));
    QJsonArray metadata;
    int words = 0;
    for (const QRegularExpressionMatch &m : wordRun.globalMatch(rec.text)) {
        QString word = m.captured(0);
        static const QRegularExpression edges(QStringLiteral("^\\W+|\\W+$"),
                                              QRegularExpression::UseUnicodePropertiesOption);
        word.remove(edges);
        if (!word.isEmpty())
            metadata.append(
                QJsonObject{{QStringLiteral("Type"), QStringLiteral("WordBoundary")},
                            {QStringLiteral("Data"),
                             QJsonObject{{QStringLiteral("Offset"), double(words) * kWordMs * 10000.0},
                                         {QStringLiteral("Duration"), double(kWordMs - 50) * 10000.0},
                                         {QStringLiteral("text"), QJsonObject{{QStringLiteral("Text"), word}}}}}});
        ++words;
    }
    if (answer != Answer::MetadataOnly) {
        const QByteArray mp3 = toneMp3(std::max(1, words) * kWordMs);
        const int step = answer == Answer::OneByteFrames ? 1 : 2048;
        for (qsizetype at = 0; at < mp3.size(); at += step)
            socket->sendBinaryMessage(binaryFrame(requestId, mp3.mid(at, step)));
    }
    const QJsonObject meta{{QStringLiteral("Metadata"), metadata}};
    socket->sendTextMessage(QStringLiteral("X-RequestId:") + requestId
                            + QStringLiteral("\r\nContent-Type:application/json\r\nPath:audio.metadata\r\n\r\n")
                            + QString::fromUtf8(QJsonDocument(meta).toJson(QJsonDocument::Compact)));
    socket->sendTextMessage(QStringLiteral("X-RequestId:") + requestId
                            + QStringLiteral("\r\nContent-Type:application/json\r\nPath:turn.end\r\n\r\n{}"));
}

QByteArray SpeechStandIn::toneMp3(int milliseconds)
{
    constexpr int rate = 24000;
    const int count = rate * milliseconds / 1000;
    std::vector<short> pcm(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        pcm[size_t(i)] = short(8000 * std::sin(2 * M_PI * 440.0 * i / rate));
    lame_global_flags *lame = lame_init();
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 48);
    lame_set_quality(lame, 7);
    QByteArray out;
    if (lame_init_params(lame) >= 0) {
        std::vector<unsigned char> buffer(size_t(count) * 5 / 4 + 7200 + 16384);
        int n = lame_encode_buffer(lame, pcm.data(), pcm.data(), count, buffer.data(), int(buffer.size()));
        if (n > 0)
            out.append(reinterpret_cast<const char *>(buffer.data()), n);
        n = lame_encode_flush(lame, buffer.data(), int(buffer.size()));
        if (n > 0)
            out.append(reinterpret_cast<const char *>(buffer.data()), n);
    }
    lame_close(lame);
    return out;
}

} // namespace devservice

#include "moc_SpeechStandIn.cpp"

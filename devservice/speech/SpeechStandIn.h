#pragma once
// A stand-in of the cloud voice on a port of its own, under which each region
// is the first path segment: "POST /<region>/sts/v1.0/issueToken" checks a key,
// and "/<region>/cognitiveservices/websocket/v1" is the synthesis socket. The
// handshake is answered here (401 for an unknown key, or a forced status)
// before the socket is upgraded. Each synthesis is checked (key, 32 upper-hex
// connection id, message order, one request id on the context and the SSML,
// a catalogue-shaped voice) and recorded; the answer is an MP3 tone of 300 ms
// per word in frames, the word boundaries, then "turn.end".

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace devservice {

class DevService;

class SpeechStandIn : public QObject {
    Q_OBJECT
public:
    static constexpr int kWordMs = 300;

    struct Synthesis {
        QString region;
        QByteArray key;
        QByteArray connectionId;
        QStringList paths; // of the text messages, in order
        QString voice;
        QString text; // the SSML's text, unescaped
        QString ssml;
        QStringList problems; // what the checks found wrong
    };

    enum class Answer { Speak, MetadataOnly, CloseInvalidSsml, Stall, DropAfterUpgrade, OneByteFrames };

    explicit SpeechStandIn(QObject *parent = nullptr);
    ~SpeechStandIn() override;

    bool start(quint16 port = 0);
    quint16 port() const;
    QString origin() const; // "http://127.0.0.1:<port>"
    static SpeechStandIn *install(DevService &service);

    // ---- controls ----
    QStringList validKeys{QStringLiteral("speech-test-key")};
    int tokenStatus = 0; // 0: by the key; else this status (e.g. 403, 429)
    bool tokenStalls = false;
    int handshakeStatus = 0; // 0: by the key; else refuse the upgrade with it
    Answer answer = Answer::Speak;

    QList<Synthesis> syntheses;
    int tokenRequests = 0;

    // The MP3 of a tone of the given length (24 kHz mono, 48 kb/s).
    static QByteArray toneMp3(int milliseconds);

Q_SIGNALS:
    void synthesisRecorded(int index);

private:
    void serve(QTcpSocket *socket);
    void session(QWebSocket *socket, const QString &region);
    void respond(QWebSocket *socket, int index, const QString &requestId);

    QTcpServer *m_server = nullptr;
    QWebSocketServer *m_sockets = nullptr;
    QList<QTcpSocket *> m_stalled;
};

} // namespace devservice

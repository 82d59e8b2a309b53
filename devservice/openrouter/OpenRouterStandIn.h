#pragma once
// A stand-in of OpenRouter's API on a port of its own: the transcription model
// list, the key check and audio transcriptions (multipart), with scripted busy
// answers and Retry-After headers for tests.

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>

class QHttpServer;

namespace devservice {

class DevService;

class OpenRouterStandIn : public QObject {
    Q_OBJECT
public:
    struct ScriptedReply {
        int status = 200;
        QByteArray body; // empty with 200: {"text": the next text}
        QByteArray retryAfter; // the Retry-After header; empty: none
    };
    struct Request {
        QString method;
        QString path; // with its query
        QByteArray authorization;
        QByteArray title; // "X-OpenRouter-Title"
        QByteArray contentType;
        QMap<QString, QString> fields; // text parts of a multipart body
        QString fileName;
        QByteArray fileContentType;
        QByteArray file;
    };

    explicit OpenRouterStandIn(QObject *parent = nullptr);
    ~OpenRouterStandIn() override;

    // Listens on 127.0.0.1 (port 0: a free one); false when it cannot. With a
    // TLS configuration (a certificate and its key) it speaks https.
    bool start(quint16 port = 0, const std::optional<QSslConfiguration> &tls = std::nullopt);
    quint16 port() const { return m_port; }
    QUrl origin() const;

    // Starts one beside a DevService (over TLS when the service is) and reports
    // its port as "openrouter_port".
    static OpenRouterStandIn *install(DevService &service);

    // ---- controls -------------------------------------------------------------
    QStringList validKeys{QStringLiteral("sk-or-test-key")};
    QJsonArray transcriptionModels; // the "data" of "/api/v1/models?output_modalities=transcription"
    QString defaultText = QStringLiteral("Scripted OpenRouter transcript.");
    void scriptTranscription(const ScriptedReply &reply) { m_script.append(reply); }

    QList<Request> requests() const { return m_requests; }
    QList<Request> requestsTo(const QString &pathPrefix) const;

private:
    std::unique_ptr<QHttpServer> m_server;
    QList<ScriptedReply> m_script;
    QList<Request> m_requests;
    quint16 m_port = 0;
    bool m_tls = false;
};

} // namespace devservice

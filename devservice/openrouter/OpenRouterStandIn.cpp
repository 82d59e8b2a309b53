#include "devservice/openrouter/OpenRouterStandIn.h"

#include "devservice/DevService.h"
#include "devservice/Multipart.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslServer>
#include <QTcpServer>
#include <QUrlQuery>

namespace devservice {

namespace {

QHttpServerResponse jsonResponse(const QJsonObject &o, int status)
{
    return QHttpServerResponse("application/json", QJsonDocument(o).toJson(QJsonDocument::Compact),
                               QHttpServerResponder::StatusCode(status));
}

QHttpServerResponse errorResponse(int status, const QString &message)
{
    return jsonResponse(QJsonObject{{"error", QJsonObject{{"code", status}, {"message", message}}}}, status);
}

} // namespace

OpenRouterStandIn::OpenRouterStandIn(QObject *parent) : QObject(parent), m_server(std::make_unique<QHttpServer>())
{
    transcriptionModels = QJsonArray{
        QJsonObject{{"id", "microsoft/mai-transcribe-2"}, {"name", "Microsoft: MAI Transcribe 2"}},
        QJsonObject{{"id", "openai/gpt-transcribe"}, {"name", "OpenAI: GPT Transcribe"}},
        QJsonObject{{"id", "qwen/qwen3-asr-1.7b"}, {"name", "Qwen: Qwen3 ASR 1.7B"}},
    };
    auto record = [this](const QHttpServerRequest &r) {
        Request rec;
        rec.method = r.method() == QHttpServerRequest::Method::Post ? QStringLiteral("POST") : QStringLiteral("GET");
        rec.path = r.url().path() + (r.url().hasQuery() ? QStringLiteral("?") + r.url().query() : QString());
        rec.authorization = r.value("Authorization");
        rec.title = r.value("X-OpenRouter-Title");
        rec.contentType = r.value("Content-Type");
        if (const auto parts = parseMultipart(rec.contentType, r.body())) {
            for (const auto &p : *parts) {
                if (p.filename.isEmpty()) {
                    rec.fields.insert(p.name, QString::fromUtf8(p.data));
                } else {
                    rec.fileName = p.filename;
                    rec.fileContentType = p.contentType;
                    rec.file = p.data;
                }
            }
        }
        m_requests.append(rec);
        return rec;
    };
    auto keyOf = [](const QByteArray &authorization) {
        return authorization.startsWith("Bearer ") ? QString::fromUtf8(authorization.mid(7)) : QString();
    };

    m_server->route("/api/v1/models", QHttpServerRequest::Method::Get, [this, record](const QHttpServerRequest &r) {
        record(r);
        const QUrlQuery q(r.url());
        if (q.queryItemValue(QStringLiteral("output_modalities")) != QLatin1String("transcription"))
            return jsonResponse(QJsonObject{{"data", QJsonArray{}}}, 200);
        return jsonResponse(QJsonObject{{"data", transcriptionModels}}, 200);
    });
    m_server->route("/api/v1/key", QHttpServerRequest::Method::Get, [this, record, keyOf](const QHttpServerRequest &r) {
        const Request rec = record(r);
        if (!validKeys.contains(keyOf(rec.authorization)))
            return errorResponse(401, QStringLiteral("No auth credentials found"));
        return jsonResponse(QJsonObject{{"data", QJsonObject{{"label", "sk-or-...key"}, {"usage", 0}}}}, 200);
    });
    m_server->route("/api/v1/audio/transcriptions", QHttpServerRequest::Method::Post,
                    [this, record, keyOf](const QHttpServerRequest &r) {
                        const Request rec = record(r);
                        if (!validKeys.contains(keyOf(rec.authorization)))
                            return errorResponse(401, QStringLiteral("No auth credentials found"));
                        if (rec.file.isEmpty() || rec.fields.value(QStringLiteral("model")).isEmpty())
                            return errorResponse(400, QStringLiteral("model and file are required"));
                        if (!m_script.isEmpty()) {
                            const ScriptedReply s = m_script.takeFirst();
                            QByteArray body = s.body;
                            if (body.isEmpty())
                                body = s.status == 200
                                    ? QJsonDocument(QJsonObject{{"text", defaultText}}).toJson(QJsonDocument::Compact)
                                    : QByteArray(R"({"error":{"message":"busy"}})");
                            QHttpServerResponse response("application/json", body,
                                                         QHttpServerResponder::StatusCode(s.status));
                            if (!s.retryAfter.isEmpty())
                                response.addHeader("Retry-After", s.retryAfter);
                            return response;
                        }
                        return jsonResponse(QJsonObject{{"text", defaultText}}, 200);
                    });
}

OpenRouterStandIn::~OpenRouterStandIn() = default;

bool OpenRouterStandIn::start(quint16 port, const std::optional<QSslConfiguration> &tls)
{
    QTcpServer *tcp = nullptr;
    if (tls) {
        auto *secure = new QSslServer(m_server.get());
        secure->setSslConfiguration(*tls);
        secure->setHandshakeTimeout(10000);
        tcp = secure;
    } else {
        tcp = new QTcpServer(m_server.get());
    }
    if (!tcp->listen(QHostAddress::LocalHost, port)) {
        delete tcp;
        return false;
    }
    m_server->bind(tcp);
    m_port = tcp->serverPort();
    m_tls = tls.has_value();
    return true;
}

QUrl OpenRouterStandIn::origin() const
{
    return QUrl(
        QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? QLatin1String("https") : QLatin1String("http")).arg(m_port));
}

QList<OpenRouterStandIn::Request> OpenRouterStandIn::requestsTo(const QString &pathPrefix) const
{
    QList<Request> out;
    for (const auto &r : m_requests)
        if (r.path.startsWith(pathPrefix))
            out.append(r);
    return out;
}

OpenRouterStandIn *OpenRouterStandIn::install(DevService &service)
{
    auto *standIn = new OpenRouterStandIn(&service);
    if (standIn->start(0, service.options().tls))
        service.reportPort(QStringLiteral("openrouter_port"), standIn->port());
    return standIn;
}

} // namespace devservice

#include "moc_OpenRouterStandIn.cpp"

#include "devservice/tallyform/TallyformStandIn.h"

#include "devservice/DevService.h"
#include "devservice/tallyform/TallyformRules.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>

namespace devservice {

QJsonObject TallyformStandIn::Request::json() const
{
    return QJsonDocument::fromJson(body).object();
}

TallyformStandIn::TallyformStandIn(QObject *parent) : QObject(parent), m_server(std::make_unique<QHttpServer>())
{
    m_server->route("/v1/decide", [this](const QHttpServerRequest &r, QHttpServerResponder &&responder) {
        Request rec;
        rec.method = r.method() == QHttpServerRequest::Method::Post ? QStringLiteral("POST")
            : r.method() == QHttpServerRequest::Method::Options     ? QStringLiteral("OPTIONS")
                                                                    : QStringLiteral("OTHER");
        rec.authorization = r.value("Authorization");
        rec.contentType = r.value("Content-Type");
        rec.body = r.body();
        m_requests.append(rec);
        Q_EMIT requestRecorded(int(m_requests.size() - 1));
        const QByteArray json = "application/json";
        const QString key = rec.authorization.startsWith("Bearer ") ? QString::fromUtf8(rec.authorization.mid(7))
                                                                    : QString();
        if (!validKeys.contains(key)) {
            responder.write(QByteArray(R"({"error":"invalid key"})"), json, QHttpServerResponder::StatusCode(401));
            return;
        }
        if (rec.method == QLatin1String("OPTIONS")) {
            responder.write(QByteArray(), json, QHttpServerResponder::StatusCode::NoContent);
            return;
        }
        if (rec.method != QLatin1String("POST")) {
            responder.write(QByteArray(R"({"error":"method"})"), json, QHttpServerResponder::StatusCode(405));
            return;
        }
        if (!m_script.isEmpty()) {
            const ScriptedReply s = m_script.takeFirst();
            if (s.stall) {
                // Held until the client goes: a responder must not outlive its socket.
                auto held = std::make_unique<QHttpServerResponder>(std::move(responder));
                QTcpSocket *socket = held->socket();
                m_stalled.push_back(std::move(held));
                if (socket)
                    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                        std::erase_if(m_stalled, [socket](const auto &r) { return r->socket() == socket; });
                    });
                return;
            }
            if (!s.body.isEmpty() || s.status < 200 || s.status > 299) {
                responder.write(s.body, json, QHttpServerResponder::StatusCode(s.status));
                return;
            }
        }
        const QJsonObject answers = tallyformrules::answer(rec.json());
        responder.write(QJsonDocument(QJsonObject{{"answers", answers}}).toJson(QJsonDocument::Compact), json,
                        QHttpServerResponder::StatusCode::Ok);
    });
}

TallyformStandIn::~TallyformStandIn()
{
    // The held responders go while their sockets still exist.
    m_stalled.clear();
}

void TallyformStandIn::scriptAnswers(const QJsonObject &answers)
{
    script({200, QJsonDocument(QJsonObject{{"answers", answers}}).toJson(QJsonDocument::Compact), false});
}

QList<TallyformStandIn::Request> TallyformStandIn::posts() const
{
    QList<Request> out;
    for (const Request &r : m_requests)
        if (r.method == QLatin1String("POST"))
            out << r;
    return out;
}

bool TallyformStandIn::start(quint16 port, const std::optional<QSslConfiguration> &tls)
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

QUrl TallyformStandIn::origin() const
{
    return QUrl(
        QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? QLatin1String("https") : QLatin1String("http")).arg(m_port));
}

TallyformStandIn *TallyformStandIn::install(DevService &service)
{
    auto *standIn = new TallyformStandIn(&service);
    if (standIn->start(0, service.options().tls))
        service.reportPort(QStringLiteral("tallyform_port"), standIn->port());
    return standIn;
}

} // namespace devservice

#include "moc_TallyformStandIn.cpp"

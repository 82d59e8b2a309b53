#pragma once
// A stand-in of the classification service on a port of its own: POST and
// OPTIONS "/v1/decide" with a bearer key, answered by fixed rules, with
// controls for scripted answers (a status and a body, non-JSON bodies,
// busy sequences) and stalls that never answer. Requests are recorded.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>
#include <vector>

class QHttpServer;
class QHttpServerResponder;

namespace devservice {

class DevService;

class TallyformStandIn : public QObject {
    Q_OBJECT
public:
    struct ScriptedReply {
        int status = 200;
        QByteArray body; // empty with 2xx: the rules' answer
        bool stall = false; // never answers
    };
    struct Request {
        QString method;
        QByteArray authorization;
        QByteArray contentType;
        QByteArray body;
        QJsonObject json() const;
    };

    explicit TallyformStandIn(QObject *parent = nullptr);
    ~TallyformStandIn() override;

    bool start(quint16 port = 0, const std::optional<QSslConfiguration> &tls = std::nullopt);
    quint16 port() const { return m_port; }
    QUrl origin() const;

    // Starts one beside a DevService and reports its port as "tallyform_port".
    static TallyformStandIn *install(DevService &service);

    // ---- controls -------------------------------------------------------------
    QStringList validKeys{QStringLiteral("tallyform-test-key")};
    void script(const ScriptedReply &reply) { m_script.append(reply); }
    // Answers to the next POSTs, in order, before the rules take over again.
    void scriptAnswers(const QJsonObject &answers);

    QList<Request> requests() const { return m_requests; }
    QList<Request> posts() const;

Q_SIGNALS:
    void requestRecorded(int index);

private:
    std::unique_ptr<QHttpServer> m_server;
    QList<ScriptedReply> m_script;
    QList<Request> m_requests;
    std::vector<std::unique_ptr<QHttpServerResponder>> m_stalled;
    quint16 m_port = 0;
    bool m_tls = false;
};

} // namespace devservice

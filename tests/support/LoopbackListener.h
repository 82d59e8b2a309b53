#pragma once
// A small HTTP listener on a free loopback port that gives one fixed raw
// answer to every connection: a redirect to somewhere else, an answer
// trickled one byte at a time, or nothing at all. It counts the connections
// and the bytes it received, so a test can tell that nothing reached it.

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace testsupport {

class LoopbackListener {
public:
    // answer: written as it is (empty: nothing is answered). trickleMs > 0:
    // the status line and headers at once, then the rest one byte per pause.
    explicit LoopbackListener(QByteArray reply = {}, int trickleMs = 0)
        : m_answer(std::move(reply)), m_trickleMs(trickleMs)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++connections;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    received += socket->readAll();
                    if (!socket->property("answered").toBool()) {
                        socket->setProperty("answered", true);
                        this->answer(socket);
                    }
                });
            }
        });
    }

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    QUrl origin() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port())); }

    // A 307 to `location`, as a captive portal or a hijacked address would send.
    static QByteArray redirectTo(const QString &location)
    {
        return "HTTP/1.1 307 Temporary Redirect\r\nLocation: " + location.toUtf8()
            + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }
    // A 200 whose body is announced whole.
    static QByteArray ok(const QByteArray &body, const QByteArray &type = "application/json")
    {
        return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\nConnection: close\r\n\r\n" + body;
    }

    int connections = 0;
    QByteArray received;

private:
    void answer(QTcpSocket *socket)
    {
        if (m_answer.isEmpty())
            return;
        const qsizetype headEnd = m_answer.indexOf("\r\n\r\n");
        if (m_trickleMs <= 0 || headEnd < 0) {
            socket->write(m_answer);
            socket->disconnectFromHost(); // one answer per connection
            return;
        }
        socket->write(m_answer.left(headEnd + 4));
        auto rest = std::make_shared<QByteArray>(m_answer.mid(headEnd + 4));
        auto *timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, rest, timer] {
            if (rest->isEmpty()) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(rest->left(1));
            rest->remove(0, 1);
        });
        timer->start(m_trickleMs);
    }

    QTcpServer m_server;
    QByteArray m_answer;
    int m_trickleMs = 0;
};

} // namespace testsupport

#pragma once
// One synthesis's socket: sends the three messages once connected, gathers
// the audio frames and word boundaries, and ends with the turn, a failure or
// a cancellation (done()).

#include <QJsonArray>
#include <QNetworkRequest>
#include <QObject>
#include <QStringList>
#include <QWebSocket>

class AzureSocketSession : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Running, TurnEnded, Failed, Cancelled };

    AzureSocketSession(QString region, QObject *parent = nullptr);

    void start(const QNetworkRequest &request, const QStringList &messages);
    // Closes the socket as going away.
    void cancel();
    void timeOut();

    Outcome outcome() const { return m_outcome; }
    QString failure() const { return m_failure; }
    QByteArray audio() const { return m_audio; }
    QJsonArray metadata() const { return m_metadata; }

Q_SIGNALS:
    void done();
    // Something arrived from the voice.
    void received();

private:
    void finish(Outcome outcome, const QString &failure = {});
    void failFromSocket();

    QString m_region;
    QWebSocket m_socket;
    QStringList m_messages;
    bool m_connected = false;
    Outcome m_outcome = Outcome::Running;
    QString m_failure;
    QByteArray m_audio;
    QJsonArray m_metadata;
};

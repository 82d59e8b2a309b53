#pragma once
// One synthesis's socket: sends the three messages once connected, gathers
// the audio frames and word boundaries, and ends with the turn, a failure or
// a cancellation (done()). The server is held to what one passage can
// bring: no message over kMaxMessageBytes (the socket refuses it), at most
// kMaxTurnAudioBytes of audio and kMaxTurnMarks word boundaries a turn;
// past either the synthesis fails.

#include <QJsonArray>
#include <QNetworkRequest>
#include <QObject>
#include <QStringList>
#include <QWebSocket>

class AzureSocketSession : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Running, TurnEnded, Failed, Cancelled };
    static constexpr qint64 kMaxMessageBytes = 1024 * 1024;
    // About 20 minutes of the 48 kbit/s voice.
    static constexpr qint64 kMaxTurnAudioBytes = 8 * 1024 * 1024;
    static constexpr qsizetype kMaxTurnMarks = 10000;
    static inline const QString kTooMuchText = QStringLiteral(
        "Azure Speech sent more than one passage can have; reading stopped.");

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

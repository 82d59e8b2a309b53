#pragma once
// The browser route through the sibling reader application: while it runs it
// speaks for this program over a local socket ("edge-speech.sock" in its data
// folder), one compact JSON object per line each way. Requests go over the
// socket while one is open; without one, to the program's own speech browser
// (none given: such requests are not delivered). Events from either side come
// back as SpeechLinkEvent; the own browser's end is a "closed" only while no
// socket is open.
//
// The socket is trusted only when its folder is the user's own and closed to
// others (0700) and the peer's user (SO_PEERCRED) is this user: the texts sent
// are what the user selected. A line over 1 MiB is dropped.

#include "Lectorine/engine/SpeechLink.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class EdgeBrowser;
class QLocalSocket;

class SiblingSpeechLink : public SpeechLink {
    Q_OBJECT
public:
    static constexpr qsizetype kMostLineBytes = 1 << 20;

    // socketPath: the sibling's socket (its folder must be the user's, 0700).
    explicit SiblingSpeechLink(QString socketPath, QObject *parent = nullptr);
    ~SiblingSpeechLink() override;

    // "$XDG_DATA_HOME/Vellumtide/edge-speech.sock"
    static QString defaultSocketPath();

    // True when a connection is open afterwards.
    bool connectToSibling();
    bool isConnected() const;
    bool send(const QVariantMap &request) override;
    // The program's own speech browser, which takes requests while no socket
    // is open (not owned; none: there is none).
    void setBrowser(EdgeBrowser *browser);
    EdgeBrowser *browser() const { return m_browser; }
    int connectionNumber() const { return m_connection; }

    // One event object of the protocol to an event (none: ignored).
    static std::optional<SpeechLinkEvent> eventOf(const QJsonObject &object);

private:
    void readLines();
    void closed(int connection);

    QString m_path;
    EdgeBrowser *m_browser = nullptr;
    QLocalSocket *m_socket = nullptr;
    int m_connection = 0;
    QByteArray m_pending;
    bool m_dropping = false; // inside a line over the limit
};

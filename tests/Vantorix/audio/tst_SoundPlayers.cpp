// The recording player over the sound module: a recording fetched from a
// loopback server is played, or, without the module, its play fails with
// the reason in the user's words instead of ending silently.

#include "platform/audio/linux/MediaAudioUrlPlayer.h"

#include "support/TestRunner.h"

#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Answers every request with the same body (a WAV header is enough here).
class OneAnswerServer : public QTcpServer {
public:
    explicit OneAnswerServer(QByteArray body) : m_body(std::move(body))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    ++requests;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: audio/wav\r\nConnection: close\r\nContent-Length: "
                                  + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    int requests = 0;

private:
    QByteArray m_body;
};

} // namespace

class MediaAudioUrlPlayerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void withoutTheSoundModuleAPlayFails()
    {
        OneAnswerServer server(QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16));
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("vantorix_sound.so"));
        QNetworkAccessManager network;
        MediaAudioUrlPlayer player(network, SoundModule(QStringList{missing}));
        QSignalSpy failed(&player, &AudioUrlPlayer::failed);
        QSignalSpy finished(&player, &AudioUrlPlayer::finished);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^\\[SoundModule\\] .*")
                                                + QRegularExpression::escape(missing + ": no such file")));
        player.play(QUrl(QStringLiteral("http://127.0.0.1:%1/recording.wav").arg(server.serverPort())));
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
        QCOMPARE(server.requests, 1);
        QCOMPARE(failed.at(0).at(0).toString(),
                 QStringLiteral("the sound module could not be loaded: %1: no such file").arg(missing));
        QCOMPARE(finished.size(), 0);
    }
};
VANTORIX_TEST(MediaAudioUrlPlayerTest)

#include "tst_SoundPlayers.moc"

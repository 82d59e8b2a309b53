// The sibling reader's speech socket: the event lines it reads (defaults,
// lines that are not events, lines split and joined across reads, a line
// over the limit), one "closed" when the sibling goes, and a socket whose
// folder others may enter is never used.

#include "Lectorine/engine/SiblingSpeechLink.h"

#include "support/TestRunner.h"

#include <QFile>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Sibling {
    QTemporaryDir dir;
    QLocalServer server;
    QList<QLocalSocket *> clients;
    QByteArray received;

    explicit Sibling(QFile::Permissions folder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
    {
        QFile::setPermissions(dir.path(), folder);
        server.listen(path());
        QObject::connect(&server, &QLocalServer::newConnection, &server, [this] {
            while (QLocalSocket *s = server.nextPendingConnection()) {
                clients.append(s);
                QObject::connect(s, &QLocalSocket::readyRead, s, [this, s] { received += s->readAll(); });
            }
        });
    }
    QString path() const { return dir.path() + QStringLiteral("/edge-speech.sock"); }
    void write(const QByteArray &bytes)
    {
        clients.last()->write(bytes);
        clients.last()->flush();
    }
};

} // namespace

class SiblingSpeechLinkTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void events_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("kind"); // -1: ignored
        QTest::addColumn<int>("chunk");
        QTest::addColumn<int>("charIndex");
        QTest::addColumn<bool>("last");
        QTest::addColumn<QString>("message");
        using K = SpeechLinkEvent::Kind;
        QTest::newRow("end without last")
            << QByteArray(R"({"type":"event","id":"a","event":"end"})") << int(K::Ended) << 0 << 0 << true << QString();
        QTest::newRow("end, not last") << QByteArray(R"({"type":"event","id":"a","event":"end","last":false})")
                                       << int(K::Ended) << 0 << 0 << false << QString();
        QTest::newRow("word without places") << QByteArray(R"({"type":"event","id":"a","event":"word"})")
                                             << int(K::Word) << 0 << 0 << false << QString();
        QTest::newRow("word") << QByteArray(R"({"type":"event","id":"a","event":"word","chunk":2,"charIndex":17})")
                              << int(K::Word) << 2 << 17 << false << QString();
        QTest::newRow("error without a message")
            << QByteArray(R"({"type":"event","id":"a","event":"error","message":""})") << int(K::Failed) << 0 << 0
            << false << QStringLiteral("Microsoft Edge could not read this.");
        QTest::newRow("not an event") << QByteArray(R"({"type":"ready","id":"a","event":"start"})") << -1 << 0 << 0
                                      << false << QString();
        QTest::newRow("no string id") << QByteArray(R"({"type":"event","id":4,"event":"start"})") << -1 << 0 << 0
                                      << false << QString();
        QTest::newRow("unknown event") << QByteArray(R"({"type":"event","id":"a","event":"boundary"})") << -1 << 0 << 0
                                       << false << QString();
    }
    void events()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, kind);
        QFETCH(int, chunk);
        QFETCH(int, charIndex);
        QFETCH(bool, last);
        QFETCH(QString, message);
        const std::optional<SpeechLinkEvent> e = SiblingSpeechLink::eventOf(QJsonDocument::fromJson(line).object());
        QCOMPARE(e ? int(e->kind) : -1, kind);
        if (!e)
            return;
        QCOMPARE(e->id, QStringLiteral("a"));
        QCOMPARE(e->chunk, chunk);
        QCOMPARE(e->charIndex, charIndex);
        QCOMPARE(e->last, last);
        QCOMPARE(e->message, message);
    }

    void linesAcrossReads()
    {
        Sibling sibling;
        SiblingSpeechLink link(sibling.path());
        QVERIFY(link.connectToSibling());
        QVERIFY(link.connectToSibling()); // still the one connection
        QTRY_COMPARE(sibling.clients.size(), 1);
        QCOMPARE(link.connectionNumber(), 1);
        QVERIFY(link.send({{QStringLiteral("type"), QStringLiteral("pause")}}));
        QTRY_COMPARE(sibling.received, QByteArray("{\"type\":\"pause\"}\n"));
        QList<SpeechLinkEvent> events;
        connect(&link, &SpeechLink::event, this, [&](const SpeechLinkEvent &e) { events.append(e); });
        sibling.write(R"({"type":"event","id":"1","event":"start"})"
                      "\n"
                      R"({"type":"event","id":"1",)");
        sibling.write(R"("event":"word","charIndex":3})"
                      "\n");
        // A line over the limit is dropped whole; the next one counts.
        sibling.write(QByteArray(2 << 20, 'x'));
        sibling.write("\n"
                      R"({"type":"event","id":"1","event":"end"})"
                      "\n");
        QTRY_COMPARE(events.size(), 3);
        QCOMPARE(events[0].kind, SpeechLinkEvent::Kind::Started);
        QCOMPARE(events[1].kind, SpeechLinkEvent::Kind::Word);
        QCOMPARE(events[1].charIndex, 3);
        QCOMPARE(events[2].kind, SpeechLinkEvent::Kind::Ended);
    }

    void theSiblingGoingIsToldOnce()
    {
        Sibling sibling;
        SiblingSpeechLink link(sibling.path());
        QVERIFY(link.connectToSibling());
        QTRY_COMPARE(sibling.clients.size(), 1);
        QList<SpeechLinkEvent::Kind> kinds;
        connect(&link, &SpeechLink::event, this, [&](const SpeechLinkEvent &e) { kinds.append(e.kind); });
        sibling.clients.first()->disconnectFromServer();
        QTRY_COMPARE(kinds, QList<SpeechLinkEvent::Kind>{SpeechLinkEvent::Kind::Closed});
        QVERIFY(!link.send({{QStringLiteral("type"), QStringLiteral("stop")}}));
        QCoreApplication::processEvents();
        QCOMPARE(kinds.size(), 1);
        // It comes back: a new connection.
        QVERIFY(link.connectToSibling());
        QCOMPARE(link.connectionNumber(), 2);
    }

    void aFolderOthersMayEnterIsNotUsed()
    {
        Sibling sibling(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        SiblingSpeechLink link(sibling.path());
        QVERIFY(!link.connectToSibling());
        QVERIFY(sibling.clients.isEmpty());
    }

    void noSiblingNoRoute()
    {
        QTemporaryDir dir;
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SiblingSpeechLink link(dir.path() + QStringLiteral("/edge-speech.sock"));
        QVERIFY(!link.connectToSibling());
        QVERIFY(!link.send({{QStringLiteral("type"), QStringLiteral("stop")}}));
    }
};
VANTORIX_TEST(SiblingSpeechLinkTest)
#include "tst_SiblingSpeechLink.moc"

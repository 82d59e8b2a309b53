// Who holds a loopback port: the kernel's tables read right (state, address
// and port, IPv4 and IPv6), a process name with spaces and brackets, and the
// live check against a socket of this process's own group.

#include "platform/linux/ProcLoopbackListeners.h"

#include "support/TestRunner.h"

#include <QTcpServer>
#include <QTest>

#include <unistd.h>

class LoopbackListenersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listeningInodes_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("found");
        // Port 8767 is 223F.
        QTest::newRow("loopback, listening")
            << QByteArray("0: 0100007F:223F 00000000:0000 0A 0 0 0 1000 0 4242") << true;
        QTest::newRow("127.0.0.2") << QByteArray("0: 0200007F:223F 00000000:0000 0A 0 0 0 1000 0 4242") << true;
        QTest::newRow("every address") << QByteArray("0: 00000000:223F 00000000:0000 0A 0 0 0 1000 0 4242") << true;
        QTest::newRow("LAN address") << QByteArray("0: 0101A8C0:223F 00000000:0000 0A 0 0 0 1000 0 4242") << false;
        QTest::newRow("established") << QByteArray("0: 0100007F:223F 0100007F:9C40 01 0 0 0 1000 0 4242") << false;
        QTest::newRow("other port") << QByteArray("0: 0100007F:2240 00000000:0000 0A 0 0 0 1000 0 4242") << false;
        QTest::newRow("IPv6 loopback") << QByteArray(
            "0: 00000000000000000000000001000000:223F 00000000000000000000000000000000:0000 0A 0 0 0 "
            "1000 0 4242") << true;
        QTest::newRow("IPv6 any") << QByteArray(
            "0: 00000000000000000000000000000000:223F 00000000000000000000000000000000:0000 0A 0 0 0 "
            "1000 0 4242") << true;
        QTest::newRow("IPv4-mapped loopback")
            << QByteArray("0: 0000000000000000FFFF00000100007F:223F 00000000000000000000000000000000:0000 0A 0 0 0 "
                          "1000 0 4242")
            << true;
        QTest::newRow("truncated") << QByteArray("0: 0100007F:223F 00000000:0000 0A") << false;
    }
    void listeningInodes()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, found);
        const QByteArray table = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
                                 "timeout inode\n   "
            + line + "\n";
        QCOMPARE(ProcLoopbackListeners::listeningInodes(table, 8767), found ? QSet<quint64>{4242} : QSet<quint64>{});
    }

    void processGroupOfStat_data()
    {
        QTest::addColumn<QByteArray>("stat");
        QTest::addColumn<qint64>("group");
        QTest::newRow("plain") << QByteArray("123 (python3) S 1 120 120 0 -1") << qint64(120);
        QTest::newRow("name with spaces and brackets") << QByteArray("123 (a) b (c)) R 1 77 77 0") << qint64(77);
        QTest::newRow("empty") << QByteArray() << qint64(-1);
        QTest::newRow("cut short") << QByteArray("123 (x) S 1") << qint64(-1);
    }
    void processGroupOfStat()
    {
        QFETCH(QByteArray, stat);
        QFETCH(qint64, group);
        QCOMPARE(ProcLoopbackListeners::processGroupOfStat(stat), group);
    }

    // A socket this process listens on belongs to its group and to no other.
    void liveSocketOfOwnGroup()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const ProcLoopbackListeners listeners;
        QVERIFY(listeners.heldByProcessGroup(server.serverPort(), ::getpgrp()));
        QVERIFY(!listeners.heldByProcessGroup(server.serverPort(), ::getpgrp() + 100000));
        const quint16 port = server.serverPort();
        server.close();
        QVERIFY(!listeners.heldByProcessGroup(port, ::getpgrp()));
    }
};

VANTORIX_TEST(LoopbackListenersTest)
#include "tst_LoopbackListeners.moc"

#include "support/TestRunner.h"

#include "pipeline/DictationResponseGate.h"
#include "pipeline/PendingRequest.h"

#include <QTest>

class DictationResponseGateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondAttemptOnlyBesideOneOther()
    {
        DictationResponseGate gate;
        const QUuid id = QUuid::createUuid();
        QVERIFY(!gate.addSecondAttempt(id, responder::HttpHedge)); // unregistered
        QVERIFY(!gate.contains(id));

        gate.registerRequest(id, responder::WebSocket);
        QVERIFY(!gate.addSecondAttempt(id, responder::WebSocket)); // same responder
        QVERIFY(gate.addSecondAttempt(id, responder::HttpHedge));
        QCOMPARE(gate.attempts(id), (QSet<QString>{responder::WebSocket, responder::HttpHedge}));
        QVERIFY(!gate.addSecondAttempt(id, responder::Http)); // two already open
        QCOMPARE(gate.attempts(id).size(), 2);
    }

    void dropKeepsTheLastAttempt()
    {
        DictationResponseGate gate;
        const QUuid id = QUuid::createUuid();
        gate.registerRequest(id, responder::Http);
        QVERIFY(!gate.dropAttempt(id, responder::Http));
        QCOMPARE(gate.attempts(id), QSet<QString>{responder::Http});

        QVERIFY(gate.addSecondAttempt(id, responder::HttpHedge));
        QVERIFY(!gate.dropAttempt(id, responder::WebSocket)); // not open
        QVERIFY(gate.dropAttempt(id, responder::Http));
        QVERIFY(gate.isAttemptActive(id, responder::HttpHedge));
        QVERIFY(!gate.isAttemptActive(id, responder::Http));
    }

    void unregisteredIdsStayUnregistered()
    {
        DictationResponseGate gate;
        const QUuid known = QUuid::createUuid();
        const QUuid other = QUuid::createUuid();
        gate.registerRequest(known, responder::WebSocket);
        gate.replaceAttempts(other, responder::Http);
        QVERIFY(!gate.dropAttempt(other, responder::Http));
        gate.remove(other);
        QVERIFY(!gate.contains(other));
        QVERIFY(!gate.isAttemptActive(std::nullopt, responder::WebSocket));

        gate.replaceAttempts(known, responder::Http);
        QCOMPARE(gate.attempts(known), QSet<QString>{responder::Http});
        gate.remove(known);
        QVERIFY(gate.isEmpty());
    }
};

VANTORIX_TEST(DictationResponseGateTest)
#include "tst_DictationResponseGate.moc"

#include "support/TestRunner.h"

#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

class NotificationCenterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void postFromWorkerArrivesOnMainThread()
    {
        NotificationCenter &center = NotificationCenter::defaultCenter();
        QObject context;
        QList<Notification> received;
        QList<QThread *> threads;
        center.observe("SessionEnded", &context, [&](const Notification &n) {
            received << n;
            threads << QThread::currentThread();
        });
        QObject sender;
        QThread *worker = QThread::create([&] {
            center.post("SomethingElse", {{"ignored", true}});
            center.post("SessionEnded", {{"reason", "expired"}}, &sender);
        });
        worker->start();
        QVERIFY(worker->wait(10000));
        delete worker;

        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received[0].name, QStringLiteral("SessionEnded"));
        QCOMPARE(received[0].userInfo.value("reason").toString(), QStringLiteral("expired"));
        QCOMPARE(received[0].object, &sender);
        QCOMPARE(threads[0], QCoreApplication::instance()->thread());
    }

    void postOnMainThreadIsImmediateAndPostAsyncIsNot()
    {
        NotificationCenter center;
        QObject context;
        QStringList log;
        center.observe("N", &context, [&](const Notification &n) { log << n.userInfo.value("step").toString(); });
        center.postAsync("N", {{"step", "async"}});
        center.post("N", {{"step", "sync"}});
        log << "returned";
        QCOMPARE(log, (QStringList{"sync", "returned"}));
        QTRY_COMPARE(log, (QStringList{"sync", "returned", "async"}));
    }
};

VANTORIX_TEST(NotificationCenterTest)
#include "tst_NotificationCenter.moc"

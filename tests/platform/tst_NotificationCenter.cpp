#include "support/TestRunner.h"

#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace {
struct SessionEndedForTest {
    QString reason;
};
struct StepForTest {
    QString step;
};
const notifications::Name<SessionEndedForTest> kSessionEndedForTest{QStringLiteral("SessionEnded")};
const notifications::Name<SessionEndedForTest> kSomethingElseForTest{QStringLiteral("SomethingElse")};
const notifications::Name<StepForTest> kStepForTest{QStringLiteral("N")};
const notifications::Name<> kBareForTest{QStringLiteral("Bare")};
// The same text under another payload: a mistake the types cannot see.
const notifications::Name<StepForTest> kSessionEndedMistypedForTest{QStringLiteral("SessionEnded")};
} // namespace

class NotificationCenterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void postFromWorkerArrivesOnMainThread()
    {
        NotificationCenter center;
        QObject context;
        QStringList reasons;
        QList<QThread *> threads;
        center.observe(kSessionEndedForTest, &context, [&](const SessionEndedForTest &ended) {
            reasons << ended.reason;
            threads << QThread::currentThread();
        });
        QSignalSpy posted(&center, &NotificationCenter::posted);
        QObject sender;
        QThread *worker = QThread::create([&] {
            center.post(kSomethingElseForTest, SessionEndedForTest{QStringLiteral("ignored")});
            center.post(kSessionEndedForTest, SessionEndedForTest{QStringLiteral("expired")}, &sender);
        });
        worker->start();
        QVERIFY(worker->wait(10000));
        delete worker;

        QTRY_COMPARE(reasons, QStringList{"expired"});
        QCOMPARE(threads[0], QCoreApplication::instance()->thread());
        // What every listener of the centre sees: the name's text and the object.
        QCOMPARE(posted.size(), 2);
        const auto last = posted.last().first().value<Notification>();
        QCOMPARE(last.name, QStringLiteral("SessionEnded"));
        QCOMPARE(last.object, &sender);
    }

    void postOnMainThreadIsImmediateAndPostAsyncIsNot()
    {
        NotificationCenter center;
        QObject context;
        QStringList log;
        center.observe(kStepForTest, &context, [&](const StepForTest &s) { log << s.step; });
        center.observe(kBareForTest, &context, [&] { log << QStringLiteral("bare"); });
        center.postAsync(kStepForTest, StepForTest{QStringLiteral("async")});
        center.postAsync(kBareForTest);
        center.post(kStepForTest, StepForTest{QStringLiteral("sync")});
        center.post(kBareForTest);
        log << "returned";
        QCOMPARE(log, (QStringList{"sync", "bare", "returned"}));
        QTRY_COMPARE(log, (QStringList{"sync", "bare", "returned", "async", "bare"}));
    }

    void aPayloadOfAnotherTypeIsNotDelivered()
    {
        NotificationCenter center;
        QObject context;
        int heard = 0;
        center.observe(kSessionEndedMistypedForTest, &context, [&](const StepForTest &) { ++heard; });
        center.post(kSessionEndedForTest, SessionEndedForTest{QStringLiteral("expired")});
        QCOMPARE(heard, 0);
        center.post(kSessionEndedMistypedForTest, StepForTest{});
        QCOMPARE(heard, 1);
    }

    void observingEndsWithTheContext()
    {
        NotificationCenter center;
        int heard = 0;
        {
            QObject context;
            center.observe(kBareForTest, &context, [&] { ++heard; });
            center.post(kBareForTest);
        }
        center.post(kBareForTest);
        QCOMPARE(heard, 1);
    }
};

VANTORIX_TEST(NotificationCenterTest)
#include "tst_NotificationCenter.moc"

#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"

#include "support/TestRunner.h"
#include "support/VerboseLogging.h"

#include "platform/Platform.h"
#include "platform/UserDefaults.h"

#include <QCoroTimer>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

QCoro::Task<void> failLater(bool *reached)
{
    QTimer timer;
    timer.start(1);
    co_await timer;
    *reached = true;
    throw std::runtime_error("the service refused");
}

QCoro::Task<void> finishLater(bool *done)
{
    QTimer timer;
    timer.start(1);
    co_await timer;
    *done = true;
}

QByteArray logText()
{
    filelog::flush();
    QFile f(filelog::logFileURL());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class DetachedTaskTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A task that throws after its caller has moved on is logged with the
    // caller's tag instead of vanishing; one that finishes runs to its end.
    void failureIsLoggedWithItsTag()
    {
        platform::MemoryServices services;
        const testsupport::VerboseLogging verbose;
        bool reached = false;
        bool done = false;
        startDetached(failLater(&reached), QStringLiteral("[DetachedTaskTest] refresh"));
        startDetached(finishLater(&done), QStringLiteral("[DetachedTaskTest] other"));
        QTRY_VERIFY(reached && done);
        QTRY_VERIFY(logText().contains("[DetachedTaskTest] refresh failed: the service refused"));
        QVERIFY(!logText().contains("[DetachedTaskTest] other"));
    }
};

VANTORIX_TEST(DetachedTaskTest)

#include "tst_DetachedTask.moc"

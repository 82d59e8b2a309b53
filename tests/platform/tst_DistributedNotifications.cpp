// Notifications between this program and its sibling applications: over the
// session bus, a sibling's post (sent by dbus-send, as another process would)
// reaches the observers of its name only, and this program's post reaches
// another connection; in memory, an observer whose context is gone hears
// nothing.

#include "platform/linux/DBusDistributedNotifications.h"
#include "platform/memory/MemoryDistributedNotifications.h"

#include "support/TestRunner.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {
const QString kYield = QStringLiteral("marrowfen.fennick.clipboardDidYield");
const QString kActivity = QStringLiteral("marrowfen.vantorix.clipboardActivityChanged");

bool siblingPosts(const QString &name)
{
    QProcess send;
    send.start(QStringLiteral("dbus-send"),
               {QStringLiteral("--session"), QStringLiteral("--type=signal"),
                QString::fromLatin1(DistributedNotifications::kPath),
                QStringLiteral("%1.%2").arg(QLatin1String(DistributedNotifications::kInterface),
                                            QLatin1String(DistributedNotifications::kMember)),
                QStringLiteral("string:") + name});
    return send.waitForFinished(5000) && send.exitCode() == 0;
}
} // namespace

class DistributedNotificationsTest : public QObject {
    Q_OBJECT
    QStringList m_heard;

public Q_SLOTS:
    void heard(const QString &name) { m_heard << name; }

private Q_SLOTS:
    void overTheSessionBus()
    {
        DBusDistributedNotifications notifications;
        if (!notifications.isConnected() || QStandardPaths::findExecutable(QStringLiteral("dbus-send")).isEmpty())
            QSKIP("needs a session bus and dbus-send (the platform_distributed_notifications entry has them)");
        int yields = 0;
        QObject context;
        notifications.observe(kYield, &context, [&yields] { ++yields; });
        QVERIFY(siblingPosts(kActivity));
        QVERIFY(siblingPosts(kYield));
        QTRY_COMPARE(yields, 1);
        QTest::qWait(100);
        QCOMPARE(yields, 1); // the other name was not this observer's

        // Another process (a connection of its own) hears this one's post.
        QDBusConnection peer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("peer"));
        QVERIFY(peer.connect(QString(), QString::fromLatin1(DistributedNotifications::kPath),
                             QString::fromLatin1(DistributedNotifications::kInterface),
                             QString::fromLatin1(DistributedNotifications::kMember), this, SLOT(heard(QString))));
        notifications.post(kActivity);
        QTRY_COMPARE(m_heard, QStringList{kActivity});
        QDBusConnection::disconnectFromBus(QStringLiteral("peer"));
    }

    void inMemory()
    {
        MemoryDistributedNotifications notifications;
        int heard = 0;
        auto context = std::make_unique<QObject>();
        notifications.observe(kYield, context.get(), [&heard] { ++heard; });
        notifications.deliver(kYield);
        notifications.deliver(kActivity);
        QCOMPARE(heard, 1);
        context.reset();
        notifications.deliver(kYield);
        QCOMPARE(heard, 1);
        notifications.post(kActivity);
        notifications.post(kActivity);
        QCOMPARE(notifications.postedCount(kActivity), 2);
    }
};

VANTORIX_TEST(DistributedNotificationsTest)
#include "tst_DistributedNotifications.moc"

// One Vantorix per user: a second process hands its link (or a reopen) to the
// running one over a user-only socket; a socket left by a crashed process is
// replaced. The waiting of a restarted process for the old one.

#include "shell/SingleInstance.h"
#include "shell/UrlSchemeRegistration.h"
#include "shell/WaitForProcess.h"

#include "support/TestRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

class SingleInstanceTest : public QObject {
    Q_OBJECT
    static QString name() { return QStringLiteral("vantorix-test-%1").arg(QCoreApplication::applicationPid()); }

private Q_SLOTS:
    void secondProcessHandsOver()
    {
        SingleInstance first(name());
        QVERIFY(first.listen());
        QSignalSpy urls(&first, &SingleInstance::urlReceived);
        QSignalSpy reopens(&first, &SingleInstance::reopenRequested);
        SingleInstance second(name());
        QVERIFY(!second.listen());
        // The hand-over blocks the caller; run it beside the running instance's loop.
        const QUrl link(QStringLiteral("vantorix://connect?connect_token=abc&email=a%40b.c"));
        auto sent = QtConcurrent::run([link] { return SingleInstance(name()).handOver(link); });
        QTRY_COMPARE(urls.size(), 1);
        QCOMPARE(urls.first().first().toUrl(), link);
        QVERIFY(sent.result());
        auto reopen = QtConcurrent::run([] { return SingleInstance(name()).handOver(QUrl()); });
        QTRY_COMPARE(reopens.size(), 1);
        QVERIFY(reopen.result());
    }

    void socketIsUserOnly()
    {
        SingleInstance first(name());
        QVERIFY(first.listen());
        const QString path = QDir::tempPath() + QLatin1Char('/') + name();
        struct stat st {};
        // Qt puts the socket in a private folder (UserAccessOption): no one else gets in.
        QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 0077), 0);
    }

    void staleSocketIsReplaced()
    {
        const QString path = QDir::tempPath() + QLatin1Char('/') + name();
        QFile::remove(path);
        // A socket file nobody listens on any more.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        qstrncpy(addr.sun_path, QFile::encodeName(path).constData(), sizeof addr.sun_path);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        ::close(fd);
        QVERIFY(QFileInfo::exists(path));
        SingleInstance instance(name());
        QVERIFY(instance.listen());
    }

    void desktopEntryHandsLinksToThisProgram()
    {
        const QString entry = urlschemes::desktopEntry(QStringLiteral("/opt/my \"apps\"/vantorix"));
        QVERIFY(entry.contains(QStringLiteral("Exec=\"/opt/my \\\"apps\\\"/vantorix\" %u\n")));
        QVERIFY(entry.contains(QStringLiteral("MimeType=x-scheme-handler/vantorix;x-scheme-handler/vantorix-auth;\n")));
        QVERIFY(urlschemes::registerHandler(QStringLiteral("/opt/vantorix/current/vantorix")));
        QFile written(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                      + QStringLiteral("/applications/vantorix.desktop"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(written.readAll()),
                 urlschemes::desktopEntry(QStringLiteral("/opt/vantorix/current/vantorix")));
        // The entry's icon is found in the user's own icon folder.
        QVERIFY(entry.contains(QStringLiteral("\nIcon=vantorix\n")));
        QVERIFY(QFile::exists(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                              + QStringLiteral("/icons/hicolor/scalable/apps/vantorix.svg")));
    }

    void waitsForTheOldProcess()
    {
        QProcess old;
        old.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(old.waitForStarted());
        const qint64 pid = old.processId();
        QVERIFY(!waitforprocess::waitUntilGone(pid, 200));
        auto waiting = QtConcurrent::run([pid] { return waitforprocess::waitUntilGone(pid, 10000); });
        QThread::msleep(100);
        QVERIFY(!waiting.isFinished());
        old.kill();
        old.waitForFinished();
        QVERIFY(waiting.result());
    }
};

VANTORIX_TEST(SingleInstanceTest)
#include "tst_SingleInstance.moc"

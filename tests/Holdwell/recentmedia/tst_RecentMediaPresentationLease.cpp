// The presentation lease between processes: a child process holding the lock
// file keeps this one waiting without an error, its death frees it; the
// folder is made user-only; a file that cannot be opened fails every call.

#include "Holdwell/recentmedia/RecentMediaPresentationLease.h"

#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// A child process that takes the lock the same way and holds it until killed.
pid_t leaseHoldingChild(const QString &path)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const QByteArray native = QFile::encodeName(path);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        const char ok = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char ok = 'n';
    (void)!::read(ready[0], &ok, 1);
    ::close(ready[0]);
    if (ok != 'y') {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}
} // namespace

class RecentMediaPresentationLeaseTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aHolderKeepsUsWaitingUntilItDies()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history/recent-media-presentation.lock"));
        QDir().mkpath(dir.filePath(QStringLiteral("history")));
        const pid_t child = leaseHoldingChild(path);
        QVERIFY(child > 0);
        RecentMediaPresentationLease lease(path);
        for (int i = 0; i < 3; ++i) {
            const auto r = lease.acquire();
            QCOMPARE(r.outcome, RecentMediaPresentationLease::Outcome::HeldElsewhere);
            QVERIFY(r.error.isEmpty());
            QVERIFY(!lease.isOwner());
        }
        const int descriptor = lease.descriptor();
        QVERIFY(descriptor >= 0);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        QCOMPARE(lease.acquire().outcome, RecentMediaPresentationLease::Outcome::Owner);
        // The same descriptor, and an owner answers at once from then on.
        QCOMPARE(lease.descriptor(), descriptor);
        QCOMPARE(lease.acquire().outcome, RecentMediaPresentationLease::Outcome::Owner);
    }

    void destroyingTheLeaseReleasesIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("recent-media-presentation.lock"));
        {
            RecentMediaPresentationLease first(path);
            QCOMPARE(first.acquire().outcome, RecentMediaPresentationLease::Outcome::Owner);
            RecentMediaPresentationLease second(path);
            QCOMPARE(second.acquire().outcome, RecentMediaPresentationLease::Outcome::HeldElsewhere);
        }
        RecentMediaPresentationLease third(path);
        QCOMPARE(third.acquire().outcome, RecentMediaPresentationLease::Outcome::Owner);
    }

    void theMissingFolderIsMadeUserOnly()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("a/b/ClipboardHistory"));
        const QString path = folder + QStringLiteral("/recent-media-presentation.lock");
        ::umask(022);
        RecentMediaPresentationLease lease(path);
        QCOMPARE(lease.acquire().outcome, RecentMediaPresentationLease::Outcome::Owner);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0700);
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
    }

    void anExistingFileIsUsedUnchanged()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("recent-media-presentation.lock"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("left by an earlier run");
        f.close();
        {
            RecentMediaPresentationLease lease(path);
            QCOMPARE(lease.acquire().outcome, RecentMediaPresentationLease::Outcome::Owner);
        }
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("left by an earlier run"));
    }

    void aFileThatCannotBeOpenedFailsEveryCall()
    {
        QTemporaryDir dir;
        // A folder where the file should be.
        const QString path = dir.filePath(QStringLiteral("recent-media-presentation.lock"));
        QVERIFY(QDir().mkpath(path));
        RecentMediaPresentationLease lease(path);
        for (int i = 0; i < 2; ++i) {
            const auto r = lease.acquire();
            QCOMPARE(r.outcome, RecentMediaPresentationLease::Outcome::Failed);
            QVERIFY2(!r.error.isEmpty(), "the system's reason");
            QCOMPARE(lease.descriptor(), -1);
            QVERIFY(!lease.isOwner());
        }
    }
};

VANTORIX_TEST(RecentMediaPresentationLeaseTest)
#include "tst_RecentMediaPresentationLease.moc"

// One Vantorix per user: a second process hands its link (or a reopen) to the
// running one over a user-only socket; a socket left by a crashed process is
// replaced. The waiting of a restarted process for the old one.

#include "shell/SingleInstance.h"
#include "shell/UrlSchemeRegistration.h"
#include "shell/WaitForProcess.h"

#include "support/FileMode.h"
#include "support/TestRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr uid_t kOtherUid = 65534;

// A program run as another user (setpriv), for the tests that need a second
// local user; empty when this test does not run as root.
QString otherUserCommand()
{
    if (::getuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()
        || !QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable())
        return {};
    return QStringLiteral("setpriv");
}

QStringList asOtherUser(const QStringList &command)
{
    return QStringList{QStringLiteral("--reuid=%1").arg(kOtherUid), QStringLiteral("--regid=%1").arg(kOtherUid),
                       QStringLiteral("--clear-groups"), QStringLiteral("--")}
    + command;
}

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT
    QTemporaryDir runtime; // a runtime folder of this user's own (0700)
    QString name() const { return runtime.filePath(SingleInstance::defaultName()); }

private Q_SLOTS:
    void init() { QFile::remove(name()); }

    void secondProcessHandsOver()
    {
        SingleInstance first(name());
        QVERIFY(first.listen());
        QSignalSpy urls(&first, &SingleInstance::urlReceived);
        QSignalSpy reopens(&first, &SingleInstance::reopenRequested);
        SingleInstance second(name());
        QVERIFY(!second.listen());
        QVERIFY(second.problem().isEmpty()); // another instance of this user: not a refusal
        // The hand-over blocks the caller; run it beside the running instance's loop.
        const QString path = name();
        const QUrl link(QStringLiteral("vantorix://connect?connect_token=a+b&email=ann+work%40b.c"));
        auto sent = QtConcurrent::run([link, path] { return SingleInstance(path).handOver(link); });
        QTRY_COMPARE(urls.size(), 1);
        QCOMPARE(urls.first().first().toUrl(), link);
        QVERIFY(sent.result());
        auto reopen = QtConcurrent::run([path] { return SingleInstance(path).handOver(QUrl()); });
        QTRY_COMPARE(reopens.size(), 1);
        QVERIFY(reopen.result());
    }

    void socketIsInTheUsersRuntimeFolder()
    {
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const QString path = SingleInstance::defaultPath();
        qputenv("XDG_RUNTIME_DIR", saved);
        QCOMPARE(path, name());
        SingleInstance first(path);
        QVERIFY(first.listen());
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
        QVERIFY(S_ISSOCK(st.st_mode));
        QCOMPARE(int(st.st_mode & 0077), 0);
    }

    void staleSocketIsReplaced()
    {
        const QString path = name();
        // A socket file nobody listens on any more.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        qstrncpy(addr.sun_path, QFile::encodeName(path).constData(), sizeof addr.sun_path);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        ::close(fd);
        QVERIFY(QFileInfo::exists(path));
        SingleInstance instance(path);
        QVERIFY(instance.listen());
    }

    // A place other users can reach is refused, before anything is sent.
    void placesOthersReachAreRefused_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("fileOfAnotherUser");
        QTest::addColumn<bool>("folderOfAnotherUser");
        QTest::addColumn<QString>("problem");
        QTest::newRow("folder others may enter") << 0777 << false << false << "Other users may enter";
        QTest::newRow("a file of another user at the socket's place") << 0700 << true << false << "another user";
        QTest::newRow("folder of another user") << 0700 << false << true << "belongs to another user";
    }
    void placesOthersReachAreRefused()
    {
        QFETCH(int, folderMode);
        QFETCH(bool, fileOfAnotherUser);
        QFETCH(bool, folderOfAnotherUser);
        QFETCH(QString, problem);
        if ((fileOfAnotherUser || folderOfAnotherUser) && ::getuid() != 0)
            QSKIP("needs root to give a file to another user");
        QTemporaryDir folder;
        const QString path = folder.filePath(SingleInstance::defaultName());
        if (fileOfAnotherUser) {
            QFile squat(path);
            QVERIFY(squat.open(QIODevice::WriteOnly));
            squat.close();
            QCOMPARE(::chown(QFile::encodeName(path).constData(), kOtherUid, kOtherUid), 0);
        }
        QCOMPARE(::chmod(QFile::encodeName(folder.path()).constData(), mode_t(folderMode)), 0);
        if (folderOfAnotherUser)
            QCOMPARE(::chown(QFile::encodeName(folder.path()).constData(), kOtherUid, kOtherUid), 0);
        SingleInstance instance(path);
        QVERIFY(!instance.listen());
        QVERIFY2(instance.problem().contains(problem), qPrintable(instance.problem()));
        QVERIFY(!instance.handOver(QUrl(QStringLiteral("vantorix://connect?connect_token=t&email=a%40b.c"))));
        if (fileOfAnotherUser)
            QVERIFY(QFileInfo(path).isFile()); // left as it was
        ::chown(QFile::encodeName(folder.path()).constData(), ::getuid(), ::getgid());
    }

    // A listener of another user at the socket's place (its file given to
    // this user, so only the peer's credentials tell) gets no byte of a
    // start's link, and this user's instance does not run beside it.
    void aListenerOfAnotherUserGetsNothing()
    {
        const QString setpriv = otherUserCommand();
        if (setpriv.isEmpty())
            QSKIP("needs root, setpriv and /usr/bin/python3 for a listener of another user");
        QTemporaryDir shared;
        QCOMPARE(::chmod(QFile::encodeName(shared.path()).constData(), 0777), 0);
        const QString squatPath = shared.filePath(QStringLiteral("squat.socket"));
        const QString received = shared.filePath(QStringLiteral("received"));
        const QString script = QStringLiteral(
            "import socket,sys,os\n"
            "s=socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); os.chmod(sys.argv[1],0o777); s.listen(4)\n"
            "print('ready',flush=True)\n"
            "while True:\n"
            "  c,_=s.accept(); c.settimeout(1)\n"
            "  try: data=c.recv(4096)\n"
            "  except Exception: data=b''\n"
            "  open(sys.argv[2],'ab').write(data); c.close()\n");
        QProcess squatter;
        squatter.start(
            setpriv,
            asOtherUser({QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"), script, squatPath, received}));
        QVERIFY(squatter.waitForStarted());
        QVERIFY(squatter.waitForReadyRead(10000));
        QCOMPARE(squatter.readAll().trimmed(), QByteArray("ready"));
        // Moved into this user's private folder and given to this user.
        const QString path = name();
        QVERIFY(::rename(QFile::encodeName(squatPath).constData(), QFile::encodeName(path).constData()) == 0);
        QCOMPARE(::chown(QFile::encodeName(path).constData(), ::getuid(), ::getgid()), 0);

        SingleInstance instance(path);
        QVERIFY(!instance.handOver(QUrl(QStringLiteral("vantorix://connect?connect_token=secret&email=a%40b.c"))));
        QVERIFY(!instance.listen());
        QVERIFY2(instance.problem().contains(QStringLiteral("Another user")), qPrintable(instance.problem()));
        QTest::qWait(300); // the listener writes what it received after each connection
        QFile log(received);
        const QByteArray got = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        QVERIFY2(!got.contains("secret") && got.isEmpty(), got.constData());
        squatter.kill();
        squatter.waitForFinished();
    }

    // A connection of another user to the running instance is dropped unread.
    void aClientOfAnotherUserIsNotHeard()
    {
        const QString setpriv = otherUserCommand();
        if (setpriv.isEmpty())
            QSKIP("needs root, setpriv and /usr/bin/python3 for a client of another user");
        QTemporaryDir folder;
        const QString path = folder.filePath(SingleInstance::defaultName());
        SingleInstance first(path);
        QVERIFY(first.listen());
        QSignalSpy urls(&first, &SingleInstance::urlReceived);
        // Opened up for the test only, so the other user can reach the socket at all.
        QCOMPARE(::chmod(QFile::encodeName(folder.path()).constData(), 0711), 0);
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0777), 0);
        QProcess client;
        client.start(
            setpriv,
            asOtherUser({QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"),
                         QStringLiteral("import socket,sys\n"
                                        "s=socket.socket(socket.AF_UNIX); s.connect(sys.argv[1])\n"
                                        "print('connected',flush=True)\n"
                                        "try: s.sendall(b'open vantorix://connect?connect_token=x&email=a%40b.c\\n')\n"
                                        "except OSError: pass\n"),
                         path}));
        QVERIFY(client.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(client.state() == QProcess::NotRunning, 10000);
        // It reached the socket; the instance may drop it before its line is written.
        QCOMPARE(client.readAllStandardOutput().trimmed(), QByteArray("connected"));
        QTest::qWait(300);
        QCOMPARE(urls.size(), 0);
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

    // Under umask 000 the entry, its icon and the list xdg-mime writes are
    // still the user's alone to change (0644), also when an earlier run left
    // the entry writable by everyone.
    void desktopFilesAreTheUsersWhateverTheUmask()
    {
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QVERIFY(QDir().mkpath(config));
        const QString list = config + QStringLiteral("/mimeapps.list");
        QFile::remove(list);
        // An xdg-mime that writes its list as the real one does, under the umask it is given.
        QFile fake(bin.filePath(QStringLiteral("xdg-mime")));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        fake.write("#!/bin/sh\nprintf '[Default Applications]\\nx-scheme-handler/vantorix=%s\\n' \"$2\" > \""
                   + QFile::encodeName(list) + ".new\" && mv \"" + QFile::encodeName(list) + ".new\" \""
                   + QFile::encodeName(list) + "\"\n");
        fake.close();
        QVERIFY(fake.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
        const mode_t before = ::umask(0);
        const auto restore = qScopeGuard([&] {
            ::umask(before);
            qputenv("PATH", path);
        });
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        const QString entry = data + QStringLiteral("/applications/vantorix.desktop");
        const QString icon = data + QStringLiteral("/icons/hicolor/scalable/apps/vantorix.svg");
        QDir(data + QStringLiteral("/applications")).removeRecursively();
        QDir(data + QStringLiteral("/icons")).removeRecursively();
        QVERIFY(urlschemes::registerHandler(QStringLiteral("/opt/vantorix/current/vantorix")));
        QCOMPARE(testsupport::fileMode(entry), 0644);
        QCOMPARE(testsupport::fileMode(icon), 0644);
        QCOMPARE(testsupport::fileMode(data + QStringLiteral("/applications")), 0755);
        QCOMPARE(testsupport::fileMode(data + QStringLiteral("/icons/hicolor")), 0755);
        QTRY_VERIFY2(QFile::exists(list), "xdg-mime was not run");
        QCOMPARE(testsupport::fileMode(list), 0644);
        // The same entry left writable by everyone is made the user's again.
        QVERIFY(::chmod(QFile::encodeName(entry).constData(), 0666) == 0);
        QVERIFY(urlschemes::registerHandler(QStringLiteral("/opt/vantorix/current/vantorix")));
        QCOMPARE(testsupport::fileMode(entry), 0644);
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

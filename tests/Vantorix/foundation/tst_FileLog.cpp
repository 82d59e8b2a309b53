#include "foundation/FileLog.h"

#include "support/TestRunner.h"
#include "support/VerboseLogging.h"

#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <thread>

#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(content), content.size());
}

// Puts a new file (new inode) of the given content at the log's path, as
// another program would.
void replaceLogFile(const QByteArray &content)
{
    const QString path = filelog::logFileURL();
    const QString staged = path + ".staged";
    writeFile(staged, content);
    QFile::remove(path);
    QVERIFY(QFile::rename(staged, path));
}

const QRegularExpression kLine(QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d\d\d (.*)$)"));

} // namespace

class FileLogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        filelog::flush();
        m_path = Paths::logs() + "/vantorix.log";
    }

    void firstLineCreatesFolderAndFile_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("afterStamp");
        QTest::newRow("plain") << "[Test] launching" << QByteArray("[Test] launching\n");
        QTest::newRow("empty message") << "" << QByteArray("\n");
        // Control characters are escaped: outside text in a message can
        // neither forge a line of its own nor reach a terminal that shows the log.
        QTest::newRow("line feed escaped") << "[Test] a\nb" << QByteArray("[Test] a\\nb\n");
        QTest::newRow("a forged line")
            << "[TranscriptRouter] Pasted transcribed text: hi\r\n09:00:00.000 [AppDelegate] Signed out"
            << QByteArray(
                   "[TranscriptRouter] Pasted transcribed text: hi\\r\\n09:00:00.000 [AppDelegate] Signed out\n");
        QTest::newRow("escape sequences, bell and NUL")
            << QString::fromUtf8("[Test] \x1b]0;owned\x07\x1b[2J").append(QChar(0)).append(QStringLiteral("end"))
            << QByteArray("[Test] \\x1b]0;owned\\x07\\x1b[2J\\x00end\n");
        QTest::newRow("tab, delete, C1 and separators") << QStringLiteral("[Test] a\tb\x7f\u009b31m\u2028\u2029")
                                                        << QByteArray("[Test] a\\tb\\x7f\\u009b31m\\u2028\\u2029\n");
        QTest::newRow("backslashes and marks stay")
            << QStringLiteral("[Test] C:\\n é ✓") << QStringLiteral("[Test] C:\\n é ✓\n").toUtf8();
        QTest::newRow("utf-8") << "[Test] Grüße ✓" << QString("[Test] Grüße ✓\n").toUtf8();
    }
    void firstLineCreatesFolderAndFile()
    {
        QFETCH(QString, message);
        QFETCH(QByteArray, afterStamp);
        QVERIFY(QDir(Paths::logs()).removeRecursively());

        fileLog(message);
        filelog::flush();

        const QByteArray content = readAll(m_path);
        QCOMPARE(content.size(), 13 + afterStamp.size());
        QVERIFY(
            QRegularExpression(R"(^\d\d:\d\d:\d\d\.\d\d\d $)").match(QString::fromLatin1(content.left(13))).hasMatch());
        QCOMPARE(content.mid(13), afterStamp);
    }

    void fileDeletedOrReplacedWhileRunning_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("deleted") << false;
        QTest::newRow("moved away and replaced") << true;
    }
    void fileDeletedOrReplacedWhileRunning()
    {
        QFETCH(bool, replace);
        QFile::remove(m_path);
        fileLog("[Test] before");
        filelog::flush();
        const QString moved = m_path + ".moved";
        QFile::remove(moved);
        if (replace) {
            QVERIFY(QFile::rename(m_path, moved));
            writeFile(m_path, "other program\n");
        } else {
            QVERIFY(QFile::remove(m_path));
        }

        fileLog("[Test] after");
        filelog::flush();

        const QStringList lines = QString::fromUtf8(readAll(m_path)).split('\n', Qt::SkipEmptyParts);
        const int expected = replace ? 2 : 1;
        QCOMPARE(lines.size(), expected);
        if (replace) {
            QCOMPARE(lines.first(), QString("other program"));
            const QStringList old = QString::fromUtf8(readAll(moved)).split('\n', Qt::SkipEmptyParts);
            QCOMPARE(old.size(), 1);
            QCOMPARE(kLine.match(old.first()).captured(1), QString("[Test] before"));
        }
        QCOMPARE(kLine.match(lines.last()).captured(1), QString("[Test] after"));
    }

    void rotatedOnlyPastTheLimit_data()
    {
        QTest::addColumn<qint64>("existing");
        QTest::addColumn<bool>("rotated");
        QTest::newRow("just under") << qint64(1999999) << false;
        QTest::newRow("exactly the limit") << qint64(2000000) << false;
        QTest::newRow("one past") << qint64(2000001) << true;
        QTest::newRow("far past") << qint64(3000000) << true;
    }
    void rotatedOnlyPastTheLimit()
    {
        QFETCH(qint64, existing);
        QFETCH(bool, rotated);
        replaceLogFile(QByteArray(existing, 'x'));
        const QString previous = m_path + ".1";
        writeFile(previous, "the log before the last\n");

        fileLog("[Test] line");
        filelog::flush();

        const QByteArray content = readAll(m_path);
        const qint64 lineSize = 13 + qint64(sizeof("[Test] line")); // stamp, text, line feed
        if (rotated) {
            // The full log is the previous one now, whole; the new one starts with the line.
            QCOMPARE(qint64(content.size()), lineSize);
            QVERIFY(content.endsWith("[Test] line\n"));
            QCOMPARE(readAll(previous), QByteArray(existing, 'x'));
            return;
        }
        // Appended whole, even when it carries the file past the limit …
        QCOMPARE(qint64(content.size()), existing + lineSize);
        QVERIFY(content.startsWith(QByteArray(existing, 'x')));
        QCOMPARE(readAll(previous), QByteArray("the log before the last\n"));
        if (existing + lineSize <= filelog::kSizeLimit)
            return;
        // … and the next line starts a new file, the full one kept beside it.
        fileLog("[Test] next");
        filelog::flush();
        const QByteArray after = readAll(m_path);
        QCOMPARE(qint64(after.size()), lineSize);
        QVERIFY(after.endsWith("[Test] next\n"));
        QCOMPARE(qint64(readAll(previous).size()), existing + lineSize);
    }

    // A whole take in one line: the line is cut, so it neither fills the log
    // nor makes the next line push out what the log held before it.
    void aLongLineIsCutAndTheEarlierLinesStay_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("written");
        const QString limit(filelog::kLineLimit, QLatin1Char('a'));
        QTest::newRow("exactly the limit") << limit << limit;
        QTest::newRow("one past") << limit + "b" << limit + QChar(0x2026);
        QTest::newRow("one megabyte") << QString(1 << 20, QLatin1Char('a')) << limit + QChar(0x2026);
        // Never half a character: the pair before the cut goes whole.
        const QString pair = QString(filelog::kLineLimit - 1, QLatin1Char('a')) + QString::fromUtf8("\U0001F600");
        QTest::newRow("a surrogate pair at the cut")
            << pair + "b" << pair.left(filelog::kLineLimit - 1) + QChar(0x2026);
    }
    void aLongLineIsCutAndTheEarlierLinesStay()
    {
        QFETCH(QString, message);
        QFETCH(QString, written);
        QFile::remove(m_path);
        for (int i = 0; i < 3; ++i)
            fileLog(QStringLiteral("[Test] before %1").arg(i));
        fileLog(message);
        for (int i = 0; i < 200; ++i)
            fileLog(QStringLiteral("[Test] after %1").arg(i));
        filelog::flush();

        const QStringList lines = QString::fromUtf8(readAll(m_path)).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 204);
        QCOMPARE(kLine.match(lines.first()).captured(1), QStringLiteral("[Test] before 0"));
        QCOMPARE(kLine.match(lines.at(3)).captured(1), written);
        QCOMPARE(kLine.match(lines.last()).captured(1), QStringLiteral("[Test] after 199"));
    }

    void manyThreadsWriteWholeLinesInOrder()
    {
        QFile::remove(m_path);
        const int threads = 8;
        const int perThread = 400;
        const QString padding(80, QLatin1Char('.'));
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([t, perThread, padding] {
                for (int i = 0; i < perThread; ++i)
                    fileLog(QStringLiteral("[T%1] %2 %3").arg(t).arg(i).arg(padding));
            });
        for (auto &w : workers)
            w.join();
        filelog::flush();

        const QStringList lines = QString::fromUtf8(readAll(m_path)).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), threads * perThread);
        const QRegularExpression body(QStringLiteral(R"(^\[T(\d)\] (\d+) \.{80}$)"));
        QList<int> next(threads, 0);
        for (const QString &line : lines) {
            const auto m = body.match(kLine.match(line).captured(1));
            QVERIFY2(m.hasMatch(), qPrintable(line));
            const int t = m.captured(1).toInt();
            QCOMPARE(m.captured(2).toInt(), next[t]); // each thread's lines keep their order
            ++next[t];
        }
    }

    // A link in the log's place is written through only to the user's own
    // file; a link to another user's file is set aside, that file keeps its
    // bytes, mode and owner, and the lines go to a new log of the user's.
    void linkIsWrittenThroughOnlyToTheUsersFile_data()
    {
        QTest::addColumn<bool>("anotherUser");
        QTest::newRow("the user's own file") << false;
        QTest::newRow("another user's file") << true;
    }
    void linkIsWrittenThroughOnlyToTheUsersFile()
    {
        QFETCH(bool, anotherUser);
        if (anotherUser && ::geteuid() != 0)
            QSKIP("only the superuser can make a file of another user");
        const uid_t nobody = 65534;
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath("their.log");
        writeFile(target, "their line\n");
        QVERIFY(QFile::setPermissions(target,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ReadOther));
        if (anotherUser) {
            QCOMPARE(::chown(QFile::encodeName(elsewhere.path()).constData(), nobody, nobody), 0);
            QCOMPARE(::chown(QFile::encodeName(target).constData(), nobody, nobody), 0);
        }
        fileLog("[Test] before the link");
        filelog::flush();
        QVERIFY(QFile::remove(m_path));
        QVERIFY(QFile::link(target, m_path));
        const auto unlink = qScopeGuard([this] { QFile::remove(m_path); });

        fileLog("[Test] through the link");
        filelog::flush();

        struct stat onDisk {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &onDisk), 0);
        const QByteArray targetContent = readAll(target);
        if (!anotherUser) {
            QVERIFY(QFileInfo(m_path).isSymLink());
            QVERIFY(targetContent.startsWith("their line\n"));
            QVERIFY(targetContent.endsWith("[Test] through the link\n"));
            return;
        }
        QCOMPARE(targetContent, QByteArray("their line\n"));
        QCOMPARE(int(onDisk.st_mode & 0777), 0644);
        QCOMPARE(onDisk.st_uid, nobody);
        QVERIFY(!QFileInfo(m_path).isSymLink());
        QCOMPARE(QFileInfo(m_path).ownerId(), ::geteuid());
        QVERIFY(readAll(m_path).endsWith("[Test] through the link\n"));
        const QStringList kept = QDir(Paths::logs()).entryList({"vantorix.link-*.log"}, QDir::System | QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(QFileInfo(Paths::logs() + "/" + kept.first()).symLinkTarget(), target);
        QFile::remove(Paths::logs() + "/" + kept.first());
    }

    void unwritableFolderLosesLinesAndRecovers()
    {
        const QByteArray saved = qgetenv("XDG_STATE_HOME");
        QTemporaryDir dir;
        writeFile(dir.path() + "/blocker", "a file, not a folder");
        qputenv("XDG_STATE_HOME", QFile::encodeName(dir.path() + "/blocker"));
        fileLog("[Test] lost");
        filelog::flush(); // returns: the failure is swallowed
        qputenv("XDG_STATE_HOME", saved);

        fileLog("[Test] recovered");
        filelog::flush();
        const QByteArray content = readAll(m_path);
        QVERIFY(!content.contains("[Test] lost"));
        QVERIFY(content.endsWith("[Test] recovered\n"));
    }

private:
    QString m_path;

    // A verbose line is built only when the switch is on: the message
    // expression is not evaluated otherwise.
    void verboseLineBuiltOnlyWhenSwitchedOn()
    {
        testsupport::VerboseLogging verbose(false);
        int built = 0;
        auto message = [&built] {
            ++built;
            return QStringLiteral("[FileLogTest] built line");
        };
        verboseLog(message());
        QCOMPARE(built, 0);
        setVerboseLoggingEnabled(true);
        verboseLog(message());
        QCOMPARE(built, 1);
        filelog::flush();
        QFile file(filelog::logFileURL());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("[FileLogTest] built line"));
    }
};

VANTORIX_TEST(FileLogTest)
#include "tst_FileLog.moc"

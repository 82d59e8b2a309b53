#include "foundation/FileLog.h"

#include "support/TestRunner.h"
#include "support/VerboseLogging.h"

#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <thread>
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
        QTest::newRow("line feed kept") << "[Test] a\nb" << QByteArray("[Test] a\nb\n");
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

    void emptiedOnlyPastTheLimit_data()
    {
        QTest::addColumn<qint64>("existing");
        QTest::addColumn<bool>("emptied");
        QTest::newRow("just under") << qint64(1999999) << false;
        QTest::newRow("exactly the limit") << qint64(2000000) << false;
        QTest::newRow("one past") << qint64(2000001) << true;
        QTest::newRow("far past") << qint64(3000000) << true;
    }
    void emptiedOnlyPastTheLimit()
    {
        QFETCH(qint64, existing);
        QFETCH(bool, emptied);
        replaceLogFile(QByteArray(existing, 'x'));

        fileLog("[Test] line");
        filelog::flush();

        const QByteArray content = readAll(m_path);
        const qint64 lineSize = 13 + qint64(sizeof("[Test] line")); // stamp, text, line feed
        if (emptied) {
            QCOMPARE(qint64(content.size()), lineSize);
            QVERIFY(content.endsWith("[Test] line\n"));
            return;
        }
        // Appended whole, even when it carries the file past the limit …
        QCOMPARE(qint64(content.size()), existing + lineSize);
        QVERIFY(content.startsWith(QByteArray(existing, 'x')));
        if (existing + lineSize <= filelog::kSizeLimit)
            return;
        // … and the next line starts an empty file.
        fileLog("[Test] next");
        filelog::flush();
        const QByteArray after = readAll(m_path);
        QCOMPARE(qint64(after.size()), lineSize);
        QVERIFY(after.endsWith("[Test] next\n"));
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

// The reader of files the program did not make: what it opens, what it
// refuses before waiting or reading without end, and the bounds it keeps.

#include "platform/RegularFile.h"

#include "support/NotAFile.h"
#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class RegularFileTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(m_dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        return f.fileName();
    }

private Q_SLOTS:
    void cleanup()
    {
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    // What is no regular file is refused at once by every way in, and says
    // what it is; the link to /dev/zero is never read.
    void refusedWithoutWaiting_data()
    {
        QTest::addColumn<testsupport::NotAFile>("kind");
        QTest::addColumn<regularfile::Refusal>("refusal");
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO") << testsupport::NotAFile::Fifo << regularfile::Refusal::NotRegular
                              << "a FIFO, not a regular file";
        QTest::newRow("link to /dev/zero") << testsupport::NotAFile::LinkToDevZero << regularfile::Refusal::NotRegular
                                           << "a character device, not a regular file";
        QTest::newRow("one byte past the limit")
            << testsupport::NotAFile::Oversized << regularfile::Refusal::TooLarge << "larger than 1000 bytes";
    }
    void refusedWithoutWaiting()
    {
        QFETCH(testsupport::NotAFile, kind);
        QFETCH(regularfile::Refusal, refusal);
        QFETCH(QString, reason);
        const QString path = m_dir.filePath("thing");
        QVERIFY(testsupport::makeNotAFile(kind, path, 1000));
        regularfile::Read whole;
        regularfile::Read opened;
        bool isOpen = true;
        QVERIFY(testsupport::returnsPromptly(
            [&] {
                whole = regularfile::read(path, 1000);
                QFile file;
                isOpen = regularfile::open(file, path, 1000, &opened);
            },
            path));
        QVERIFY(!whole);
        QCOMPARE(whole.refusal, refusal);
        QCOMPARE(whole.reason, reason);
        QVERIFY(!isOpen);
        QCOMPARE(opened.refusal, refusal);
        // Its head is refused too, whatever the size, unless it is a regular file.
        QCOMPARE(bool(regularfile::readHead(path, 10)), kind == testsupport::NotAFile::Oversized);
        QCOMPARE(regularfile::isRegular(path), kind == testsupport::NotAFile::Oversized);
    }

    // The bounds: a file of exactly the limit is read whole, one past is
    // refused; a head is cut; a link to a regular file is followed; nothing
    // there says so.
    void readsRegularFilesWithinTheLimit()
    {
        const QByteArray bytes(1000, 'a');
        const QString path = write("exact", bytes);
        QCOMPARE(regularfile::read(path, 1000).bytes, bytes);
        QCOMPARE(regularfile::read(path, 999).refusal, regularfile::Refusal::TooLarge);
        QCOMPARE(regularfile::readHead(path, 10).bytes, QByteArray(10, 'a'));
        QCOMPARE(regularfile::readHead(path, 5000).bytes, bytes);
        QCOMPARE(regularfile::read(write("empty", {}), 10).bytes, QByteArray());

        const QString link = m_dir.filePath("link");
        QVERIFY(::symlink(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()) == 0);
        QCOMPARE(regularfile::read(link, 1000).bytes, bytes);

        const regularfile::Read missing = regularfile::read(m_dir.filePath("missing"), 10);
        QCOMPARE(missing.refusal, regularfile::Refusal::Missing);
        QCOMPARE(regularfile::read(m_dir.path(), 10).refusal, regularfile::Refusal::NotRegular);
        QFile opened;
        QVERIFY(regularfile::open(opened, path, 1000));
        QCOMPARE(opened.size(), qint64(1000));
        QCOMPARE(opened.read(3), QByteArray("aaa"));
    }

    // A file whose size says 0 (the kernel's) is still read to its end, and
    // still bounded.
    void aFileWithoutASizeIsBounded()
    {
        const regularfile::Read status = regularfile::read(QStringLiteral("/proc/self/status"), 1 << 20);
        QVERIFY(status);
        QVERIFY(status.bytes->contains("VmRSS:"));
        QCOMPARE(regularfile::read(QStringLiteral("/proc/self/status"), 16).refusal, regularfile::Refusal::TooLarge);
        QCOMPARE(regularfile::readHead(QStringLiteral("/proc/self/status"), 5).bytes, QByteArray("Name:"));
    }

    // What could not be read is moved beside, as the settings suite keeps an
    // unreadable file, and a line says so.
    void setAsideKeepsTheThing()
    {
        const QString path = m_dir.filePath("store.json");
        QVERIFY(testsupport::makeNotAFile(testsupport::NotAFile::Fifo, path));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("\\[Store\\] .*store\\.json cannot be read \\(a FIFO, "
                                                "not a regular file\\); kept as .*store\\.unreadable-"));
        const std::optional<QString> kept = regularfile::setAside(path, "a FIFO, not a regular file", "Store");
        QVERIFY(kept);
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(kept->endsWith(".json"));
        QVERIFY(QFileInfo(*kept).exists());
    }
};

VANTORIX_TEST(RegularFileTest)
#include "tst_RegularFile.moc"

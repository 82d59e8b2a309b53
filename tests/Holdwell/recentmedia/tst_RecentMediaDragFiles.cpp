// The files image tiles are dragged out as: a private folder of the user's
// runtime folder, a file made anew, never through a link another user left.

#include "Holdwell/recentmedia/RecentMediaDragFiles.h"

#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

class RecentMediaDragFilesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_runtime = std::make_unique<QTemporaryDir>();
        QVERIFY(m_runtime->isValid());
        m_previous = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
    }
    void cleanup() { qputenv("XDG_RUNTIME_DIR", m_previous); }

    void theImageIsWrittenUserOnly()
    {
        const ClipboardItem item = ClipboardItem::image(QByteArray("\x89PNG fake"), QDateTime());
        QString error;
        const std::optional<QString> path = recentmediadrag::writeImage(item, QByteArray("\x89PNG fake"), &error);
        QVERIFY2(path, qPrintable(error));
        QCOMPARE(QFileInfo(*path).fileName(),
                 QStringLiteral("clip-") + item.id.toString(QUuid::WithoutBraces).left(8) + QStringLiteral(".png"));
        QFile f(*path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("\x89PNG fake"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(*path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
        QCOMPARE(::stat(QFile::encodeName(QFileInfo(*path).absolutePath()).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0700);
        // A second drag replaces the file.
        QVERIFY(recentmediadrag::writeImage(item, QByteArray("\x89PNG again")));
        f.close();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("\x89PNG again"));
    }

    void aFolderOthersCanEnterIsRefused()
    {
        const QString folder = m_runtime->filePath(QStringLiteral("vantorix-drags"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        QString error;
        QVERIFY(!recentmediadrag::dragFolder(&error));
        QVERIFY(error.contains(QStringLiteral("not the user's own private folder")));
    }

    void aLinkInTheFoldersPlaceIsRefused()
    {
        QTemporaryDir elsewhere;
        const QString folder = m_runtime->filePath(QStringLiteral("vantorix-drags"));
        QVERIFY(QFile::link(elsewhere.path(), folder));
        QVERIFY(!recentmediadrag::dragFolder());
        const ClipboardItem item = ClipboardItem::image(QByteArray("x"), QDateTime());
        QVERIFY(!recentmediadrag::writeImage(item, QByteArray("x")));
        QVERIFY(QDir(elsewhere.path()).isEmpty());
    }

private:
    std::unique_ptr<QTemporaryDir> m_runtime;
    QByteArray m_previous;
};

VANTORIX_TEST(RecentMediaDragFilesTest)
#include "tst_RecentMediaDragFiles.moc"

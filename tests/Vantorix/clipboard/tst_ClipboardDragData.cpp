// What a history entry carries when dragged out: an image's PNG bytes and a
// new temporary PNG in the user's private drag folder; a file's location and
// name; and the folder and file refused or replaced where another user or a
// planted link could have a hand in them.

#include "clipboard/ClipboardDragData.h"

#include "support/FileMode.h"
#include "support/TestRunner.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

QByteArray encodedPicture(const char *format)
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(QColor(20, 120, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class ClipboardDragDataTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An image offers its PNG bytes and a new 0600 PNG in a 0700 folder of
    // the runtime folder; a picture in another format is converted.
    void imageCarriesPngAndFile_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << QByteArray("PNG");
        QTest::newRow("jpeg is converted") << QByteArray("JPG");
    }
    void imageCarriesPngAndFile()
    {
        QFETCH(QByteArray, format);
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        const ClipboardItem item = ClipboardItem::image(encodedPicture(format.constData()),
                                                        QDateTime::currentDateTimeUtc());
        std::unique_ptr<QMimeData> data(clipboarddrag::mimeData(item, runtime.path()));
        QVERIFY(data);
        QVERIFY(data->hasFormat(QStringLiteral("image/png")));
        QVERIFY(data->hasFormat(QStringLiteral("text/uri-list")));
        const QByteArray png = data->data(QStringLiteral("image/png"));
        QVERIFY(png.startsWith("\x89PNG"));
        QVERIFY(!QImage::fromData(png, "PNG").isNull());
        QCOMPARE(data->urls().size(), 1);
        const QString file = data->urls().first().toLocalFile();
        const QString folder = QDir(runtime.path()).filePath(QStringLiteral("FennickDrags"));
        QCOMPARE(QFileInfo(file).absolutePath(), folder);
        QCOMPARE(QFileInfo(file).fileName(),
                 QStringLiteral("clip-") + item.id.toString(QUuid::WithoutBraces).toUpper().left(8) + ".png");
        QCOMPARE(readAll(file), png);
        QCOMPARE(testsupport::fileMode(folder), 0700);
        QCOMPARE(testsupport::fileMode(file), 0600);
    }

    // A file offers its location and its name; text and a broken location
    // offer nothing.
    void filesAndTexts()
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        std::unique_ptr<QMimeData> file(clipboarddrag::mimeData(
            ClipboardItem::file(QUrl::fromLocalFile(QStringLiteral("/home/ona/report 2.pdf")), now), QString()));
        QVERIFY(file);
        QCOMPARE(file->urls(), QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/ona/report 2.pdf"))});
        QCOMPARE(file->text(), QStringLiteral("report 2.pdf"));
        QVERIFY(!clipboarddrag::mimeData(ClipboardItem::text(QStringLiteral("hello"), now), QString()));
        ClipboardItem broken = ClipboardItem::file(QUrl::fromLocalFile(QStringLiteral("/tmp/a")), now);
        broken.fileURLString.reset();
        QVERIFY(!clipboarddrag::mimeData(broken, QString()));
    }

    // Where no trustworthy folder can be had, the image goes as bytes alone.
    void untrustedFolderMeansBytesOnly_data()
    {
        QTest::addColumn<QString>("plant");
        QTest::newRow("no runtime folder") << "unset";
        QTest::newRow("a folder others can enter") << "open folder";
        QTest::newRow("a link to another folder") << "link";
        QTest::newRow("a plain file of that name") << "file";
    }
    void untrustedFolderMeansBytesOnly()
    {
        QFETCH(QString, plant);
        QTemporaryDir runtime, elsewhere;
        const QString folder = QDir(runtime.path()).filePath(QStringLiteral("FennickDrags"));
        QString runtimePath = runtime.path();
        if (plant == QLatin1String("unset"))
            runtimePath.clear();
        else if (plant == QLatin1String("open folder")) {
            QVERIFY(QDir().mkdir(folder));
            QVERIFY(QFile::setPermissions(
                folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        } else if (plant == QLatin1String("link")) {
            QVERIFY(QFile::link(elsewhere.path(), folder));
        } else {
            QFile f(folder);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QString why;
        QVERIFY(!clipboarddrag::dragFolder(runtimePath, &why));
        QVERIFY(!why.isEmpty());
        const ClipboardItem item = ClipboardItem::image(encodedPicture("PNG"), QDateTime::currentDateTimeUtc());
        std::unique_ptr<QMimeData> data(clipboarddrag::mimeData(item, runtimePath));
        QVERIFY(data);
        QVERIFY(data->hasFormat(QStringLiteral("image/png")));
        QVERIFY(!data->hasUrls());
        QVERIFY(QDir(elsewhere.path()).isEmpty());
    }

    // A second drag of the entry replaces the earlier file; a link planted
    // at the name is removed, never written through.
    void fileIsNewEachTime_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("an earlier file") << false;
        QTest::newRow("a planted link") << true;
    }
    void fileIsNewEachTime()
    {
        QFETCH(bool, link);
        QTemporaryDir runtime, elsewhere;
        const auto folder = clipboarddrag::dragFolder(runtime.path());
        QVERIFY(folder);
        const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("victim"));
        {
            QFile victim(target);
            QVERIFY(victim.open(QIODevice::WriteOnly));
            victim.write("keep me");
        }
        const QString name = QStringLiteral("clip-ABCDEF12.png");
        const QString path = QDir(*folder).filePath(name);
        if (link) {
            QVERIFY(QFile::link(target, path));
        } else {
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("an earlier picture, longer than the new one");
        }
        QCOMPARE(clipboarddrag::writeDragFile(*folder, name, "new"), std::optional<QString>(path));
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(readAll(path), QByteArray("new"));
        QCOMPARE(readAll(target), QByteArray("keep me"));
        QCOMPARE(testsupport::fileMode(path), 0600);
        QString why;
        QVERIFY(!clipboarddrag::writeDragFile(*folder, QStringLiteral("../escape.png"), "x", &why));
        QVERIFY(!QFile::exists(QDir(runtime.path()).filePath(QStringLiteral("escape.png"))));
    }
};

VANTORIX_TEST(ClipboardDragDataTest)
#include "tst_ClipboardDragData.moc"

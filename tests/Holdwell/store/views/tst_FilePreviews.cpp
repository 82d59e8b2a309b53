// Previews of copied files: the bounded preview text, text sniffing, the
// decodings, picture thumbnails, and which files get no picture at all.

#include "Holdwell/store/views/FilePreviews.h"

#include "support/NotAFile.h"
#include "support/OptionalMetaTypes.h"
#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using OptionalPreviewText = std::optional<QString>;

class FilePreviewsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(m_dir.path() + "/" + name);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }

private Q_SLOTS:
    void previewTextIsBounded_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("marked");
        QTest::newRow("600 KB") << 600000 << true;
        QTest::newRow("exactly 512000") << 512000 << true;
        QTest::newRow("511999") << 511999 << false;
    }
    void previewTextIsBounded()
    {
        QFETCH(int, size);
        const auto text = FilePreviews::readFilePreviewText(write("log.txt", QByteArray(size, 'a')));
        QVERIFY(text);
        QTEST(text->endsWith(QStringLiteral("\n\n\u2026")), "marked");
        QCOMPARE(text->size(), std::min(size, 512000) + (text->endsWith(QChar(0x2026)) ? 3 : 0));
    }

    // A copied path that names a FIFO nobody writes to, or a link to a
    // device: every preview answers none at once, never waiting in open()
    // nor reading without end.
    void noPreviewOfWhatIsNoFile_data()
    {
        QTest::addColumn<testsupport::NotAFile>("kind");
        QTest::addColumn<QString>("name");
        for (const QString &name : {QStringLiteral("notes.txt"), QStringLiteral("photo.png"), QStringLiteral("data")}) {
            QTest::addRow("FIFO %s", qPrintable(name)) << testsupport::NotAFile::Fifo << name;
            QTest::addRow("link to /dev/zero %s", qPrintable(name)) << testsupport::NotAFile::LinkToDevZero << name;
        }
    }
    void noPreviewOfWhatIsNoFile()
    {
        QFETCH(testsupport::NotAFile, kind);
        QFETCH(QString, name);
        const QString path = m_dir.filePath(name);
        QFile::remove(path);
        QVERIFY(testsupport::makeNotAFile(kind, path));
        std::optional<QImage> picture = QImage(1, 1, QImage::Format_RGB32);
        std::optional<QImage> thumbnail = picture;
        std::optional<QString> text = QStringLiteral("not read");
        bool sniffed = true;
        QVERIFY(testsupport::returnsPromptly(
            [&] {
                picture = FilePreviews::filePreviewImage(path, 64);
                thumbnail = FilePreviews::imageFileThumbnail(path, 64);
                text = FilePreviews::readFilePreviewText(path);
                sniffed = FilePreviews::looksLikeTextFile(path);
            },
            path));
        QCOMPARE(picture, std::nullopt);
        QCOMPARE(thumbnail, std::nullopt);
        QCOMPARE(text, std::nullopt);
        QVERIFY(!sniffed);
        QFile::remove(path);
    }

    void decodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<OptionalPreviewText>("text");
        QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9") << OptionalPreviewText(QStringLiteral("café"));
        QTest::newRow("Windows-1252") << QByteArray("caf\xe9 \x80") << OptionalPreviewText(QStringLiteral("café €"));
        QTest::newRow("UTF-16 with its mark")
            << QByteArray("\xff\xfeh\0i\0", 6) << OptionalPreviewText(QStringLiteral("hi"));
        QTest::newRow("undefined byte") << QByteArray("\x81") << OptionalPreviewText();
    }
    void decodings()
    {
        QFETCH(QByteArray, bytes);
        QTEST(FilePreviews::decodedText(bytes), "text");
    }

    // Which files render as text, which get a thumbnail and which nothing.
    void previewPictures()
    {
        QCOMPARE(FilePreviews::readFilePreviewText(write("empty.txt", "")), std::nullopt);
        QVERIFY(FilePreviews::filePreviewImage(m_dir.path() + "/empty.txt", 64)); // by its extension
        const QString ascii = write("README", QByteArray(100000, 'x').replace(80, 1, "\n"));
        QVERIFY(FilePreviews::looksLikeTextFile(ascii));
        const auto rendered = FilePreviews::filePreviewImage(ascii, 64);
        QVERIFY(rendered);
        QCOMPARE(rendered->size(), QSize(64, 64));
        QVERIFY(!FilePreviews::looksLikeTextFile(write("BIG", QByteArray(300000, 'x'))));
        QVERIFY(!FilePreviews::looksLikeTextFile(write("BINARY", QByteArray("abc\0def", 7))));
        QCOMPARE(FilePreviews::filePreviewImage(m_dir.path() + "/BINARY", 64), std::nullopt);
        QCOMPARE(FilePreviews::filePreviewImage(write("broken.png", "not a picture"), 64), std::nullopt);
        QCOMPARE(FilePreviews::filePreviewImage(m_dir.path(), 64), std::nullopt);
        QCOMPARE(FilePreviews::filePreviewImage(m_dir.path() + "/missing.txt", 64), std::nullopt);
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(m_dir.path() + "/wide.PNG"));
        const auto thumbnail = FilePreviews::filePreviewImage(m_dir.path() + "/wide.PNG", 50);
        QVERIFY(thumbnail);
        QCOMPARE(thumbnail->size(), QSize(50, 25));
    }
};

VANTORIX_TEST(FilePreviewsTest)
#include "tst_FilePreviews.moc"

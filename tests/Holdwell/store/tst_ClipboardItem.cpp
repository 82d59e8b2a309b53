// The clipboard item: its one-line label, search text, content equality and
// its JSON payload.

#include "Holdwell/store/core/ClipboardItem.h"
#include "Holdwell/store/core/HoldwellConfig.h"

#include "support/TestRunner.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>

namespace {
const QDateTime kItemTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);

ClipboardItem itemOf(ClipboardContentType type, const QString &content)
{
    ClipboardItem item;
    item.id = QUuid::createUuid();
    item.contentType = type;
    item.timestamp = kItemTime;
    if (type == ClipboardContentType::FileURL)
        item.fileURLString = content;
    else if (type != ClipboardContentType::Image)
        item.textContent = content;
    return item;
}
} // namespace

class ClipboardItemTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { HoldwellConfig::reset(); }

    void labelsAndSearchText_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("search");
        const QString hundred(100, QLatin1Char('a'));
        QTest::newRow("100 characters whole") << 0 << hundred << hundred << hundred;
        QTest::newRow("101 cut") << 0 << hundred + "b" << hundred + "..." << hundred + "b";
        QTest::newRow("combining marks count once")
            << 0 << QString(100, QLatin1Char('e')).replace(QLatin1Char('e'), QStringLiteral("e\u0301"))
            << QString(100, QLatin1Char('e')).replace(QLatin1Char('e'), QStringLiteral("e\u0301"))
            << QString(100, QLatin1Char('e')).replace(QLatin1Char('e'), QStringLiteral("e\u0301"));
        QTest::newRow("white space only") << 1 << " \n\t "
                                          << ""
                                          << " \n\t ";
        QTest::newRow("image") << 2 << ""
                               << "📷 Image"
                               << "image img picture photo screenshot";
        QTest::newRow("file") << 3 << "file:///home/u/notes.txt"
                              << "📁 notes.txt"
                              << "file:///home/u/notes.txt";
        QTest::newRow("image file, capitals") << 3 << "file:///p/A.JPG"
                                              << "📁 A.JPG"
                                              << "file:///p/A.JPG image img picture photo";
        QTest::newRow("folder") << 3 << "file:///home/u/src/"
                                << "📁 src"
                                << "file:///home/u/src/";
        QTest::newRow("unparsable") << 3 << ""
                                    << "📁 File"
                                    << "";
    }
    void labelsAndSearchText()
    {
        QFETCH(int, type);
        QFETCH(QString, content);
        const ClipboardItem item = itemOf(ClipboardContentType(type), content);
        QTEST(item.displayText(), "display");
        QTEST(item.searchText(), "search");
    }

    // Equal by content alone; images by their bytes, from memory or file.
    void contentEquality()
    {
        ClipboardItem a = itemOf(ClipboardContentType::Text, "same");
        ClipboardItem b = itemOf(ClipboardContentType::Text, "same");
        b.sourceApplication = "Editor";
        QVERIFY(a == b);
        QVERIFY(!(a == itemOf(ClipboardContentType::RichText, "same")));
        QVERIFY(itemOf(ClipboardContentType::Image, "") == itemOf(ClipboardContentType::Image, ""));
        ClipboardItem inMemory = ClipboardItem::image("PNGBYTES", kItemTime);
        ClipboardItem onDisk = itemOf(ClipboardContentType::Image, "");
        onDisk.imageFileName = "stored.png";
        QVERIFY(!(inMemory == onDisk));
        QFile file(HoldwellConfig::imagesDirectory() + "/stored.png");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PNGBYTES");
        file.close();
        QVERIFY(inMemory == onDisk);
        // A name with a path is never followed.
        onDisk.imageFileName = "../images/stored.png";
        QVERIFY(!onDisk.storedImageData());
    }

    void payloadRoundTrip()
    {
        ClipboardItem item = ClipboardItem::image("bytes", kItemTime.addMSecs(700), QStringLiteral("Viewer"));
        const QJsonObject json = item.toJson();
        QVERIFY(!json.contains("imageData"));
        QCOMPARE(json.value("id").toString(), item.idString());
        QCOMPARE(json.value("id").toString(), json.value("id").toString().toUpper());
        QCOMPARE(json.value("timestamp").toString(), QStringLiteral("2026-03-04T05:06:07Z"));
        QCOMPARE(json.value("contentType").toString(), QStringLiteral("image"));
        const auto back = ClipboardItem::fromJson(json);
        QVERIFY(back);
        QCOMPARE(back->id, item.id);
        QCOMPARE(back->timestamp, kItemTime); // the fraction is not kept
        QCOMPARE(back->imageFileName, item.imageFileName);
        QCOMPARE(back->sourceApplication, std::optional<QString>("Viewer"));
        QVERIFY(!back->imageData);
    }

    void payloadsThatDoNotDecode_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("decodes");
        const QByteArray id = "\"id\":\"0F6E0B3C-2C4B-4D43-9D59-1C1E3C2E9A10\"";
        QTest::newRow("plain") << "{" + id + ",\"contentType\":\"text\",\"timestamp\":\"2026-01-01T00:00:00Z\"}"
                               << true;
        QTest::newRow("null optional") << "{" + id
                + ",\"contentType\":\"text\",\"timestamp\":\"2026-01-01T00:00:00Z\",\"textContent\":null}"
                                       << true;
        QTest::newRow("unknown kind") << "{" + id + ",\"contentType\":\"video\",\"timestamp\":\"2026-01-01T00:00:00Z\"}"
                                      << false;
        QTest::newRow("fractional seconds")
            << "{" + id + ",\"contentType\":\"text\",\"timestamp\":\"2026-01-01T00:00:00.5Z\"}" << false;
        QTest::newRow("no id") << QByteArray("{\"contentType\":\"text\",\"timestamp\":\"2026-01-01T00:00:00Z\"}")
                               << false;
        QTest::newRow("not JSON") << QByteArray("{") << false;
    }
    void payloadsThatDoNotDecode()
    {
        QFETCH(QByteArray, payload);
        QTEST(ClipboardItem::fromPayload(payload).has_value(), "decodes");
    }

    // Older files carry the bytes inline; they are read.
    void inlineImageBytesAreRead()
    {
        const QByteArray payload = "{\"id\":\"0F6E0B3C-2C4B-4D43-9D59-1C1E3C2E9A10\",\"contentType\":\"image\","
                                   "\"timestamp\":\"2026-01-01T00:00:00Z\",\"imageData\":\"AQID\"}";
        const auto item = ClipboardItem::fromPayload(payload);
        QVERIFY(item);
        QCOMPARE(item->imageBytes(), std::optional<QByteArray>(QByteArray("\x01\x02\x03")));
    }
};

VANTORIX_TEST(ClipboardItemTest)
#include "tst_ClipboardItem.moc"

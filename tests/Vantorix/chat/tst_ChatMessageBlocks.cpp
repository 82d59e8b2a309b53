// The chat message splitter, one row of data/chat-blocks.json per case.

#include "chat/ChatMessageBlocks.h"

#include "support/TestRunner.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

Q_DECLARE_METATYPE(QList<ChatMessageBlock>)

namespace {

QList<ChatMessageBlock> expectedBlocks(const QJsonArray &array)
{
    QList<ChatMessageBlock> blocks;
    for (const QJsonValue &v : array) {
        const QJsonObject o = v.toObject();
        ChatMessageBlock b;
        if (o.contains("text")) {
            b.kind = ChatMessageBlock::Kind::Text;
            b.text = o.value("text").toString();
        } else if (o.contains("code")) {
            b.kind = ChatMessageBlock::Kind::CodeBlock;
            b.text = o.value("code").toString();
        } else {
            b.kind = ChatMessageBlock::Kind::Table;
            for (const QJsonValue &row : o.value("rows").toArray()) {
                QStringList cells;
                for (const QJsonValue &cell : row.toArray())
                    cells << cell.toString();
                b.rows << cells;
            }
        }
        blocks << b;
    }
    return blocks;
}

} // namespace

class ChatMessageBlocksTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void splits_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QList<ChatMessageBlock>>("blocks");
        QFile file(QFINDTESTDATA("data/chat-blocks.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonArray rows = QJsonDocument::fromJson(file.readAll()).array();
        QVERIFY(!rows.isEmpty());
        for (const QJsonValue &row : rows) {
            const QJsonObject o = row.toObject();
            QTest::newRow(qPrintable(o.value("name").toString()))
                << o.value("content").toString() << expectedBlocks(o.value("blocks").toArray());
        }
    }
    void splits()
    {
        QFETCH(QString, content);
        QFETCH(QList<ChatMessageBlock>, blocks);
        const QList<ChatMessageBlock> got = chatblocks::parseBlocks(content);
        QCOMPARE(got.size(), blocks.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            QCOMPARE(int(got.at(i).kind), int(blocks.at(i).kind));
            QCOMPARE(got.at(i).text, blocks.at(i).text);
            QCOMPARE(got.at(i).rows, blocks.at(i).rows);
        }
    }

    void separatorRows_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<bool>("separator");
        QTest::newRow("dashes and colons") << QStringList{"---", ":-:", " - "} << true;
        QTest::newRow("empty cell") << QStringList{"", "--"} << true;
        QTest::newRow("one other character") << QStringList{"---", "-x-"} << false;
    }
    void separatorRows()
    {
        QFETCH(QStringList, cells);
        QFETCH(bool, separator);
        QCOMPARE(chatblocks::isSeparatorRow(cells), separator);
    }
};

VANTORIX_TEST(ChatMessageBlocksTest)
#include "tst_ChatMessageBlocks.moc"

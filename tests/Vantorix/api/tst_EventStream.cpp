// The lines of a streamed body and the two grammars over them.

#include "api/EventStreamGrammar.h"
#include "api/EventStreamLines.h"

#include "support/TestRunner.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// The body split into writes of `chunk` bytes; every line taken as soon as it is whole.
QList<QByteArray> linesOf(const QByteArray &body, int chunk, qsizetype maxLine = EventStreamLines::kDefaultMaxLineBytes)
{
    EventStreamLines lines(maxLine);
    QList<QByteArray> out;
    for (qsizetype i = 0; i < body.size(); i += chunk) {
        lines.append(body.mid(i, chunk));
        while (auto line = lines.takeLine())
            out << *line;
    }
    lines.finish();
    while (auto line = lines.takeLine())
        out << *line;
    return out;
}

// The events of an agent body as "name=compact json" texts.
QStringList agentEvents(const QByteArray &body, int chunk)
{
    AgentEventGrammar grammar;
    QStringList out;
    for (const QByteArray &line : linesOf(body, chunk))
        if (auto e = grammar.classify(line))
            out << e->name + QLatin1Char('=')
                    + QString::fromUtf8(QJsonDocument(e->payload).toJson(QJsonDocument::Compact));
    return out;
}

} // namespace

class EventStreamTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lineEndingsAndSplits_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QList<QByteArray>>("lines");
        const QList<QByteArray> abc{"a", "b", "c"};
        QTest::newRow("lf") << QByteArray("a\nb\nc\n") << abc;
        QTest::newRow("cr") << QByteArray("a\rb\rc\r") << abc;
        QTest::newRow("crlf") << QByteArray("a\r\nb\r\nc\r\n") << abc;
        QTest::newRow("last line unterminated") << QByteArray("a\nb\nc") << abc;
        QTest::newRow("blank lines kept") << QByteArray("a\n\nb\r\n\r\nc") << QList<QByteArray>{"a", "", "b", "", "c"};
        QTest::newRow("cr then lf is one ending, lf cr is two")
            << QByteArray("a\n\rb") << QList<QByteArray>{"a", "", "b"};
        QTest::newRow("utf-8 kept whole")
            << QByteArray("d\xc3\xa9j\xc3\xa0\n") << QList<QByteArray>{"d\xc3\xa9j\xc3\xa0"};
    }
    // Every body gives the same lines whatever the sizes of the writes,
    // a CR LF pair split between two writes included.
    void lineEndingsAndSplits()
    {
        QFETCH(QByteArray, body);
        QFETCH(QList<QByteArray>, lines);
        for (int chunk : {1, 2, 3, 1000})
            QCOMPARE(linesOf(body, chunk), lines);
    }

    void overlongLineIsDroppedAlone()
    {
        const QByteArray body = "short\n" + QByteArray(100, 'x') + "\nafter\n" + QByteArray(50, 'y');
        for (int chunk : {1, 7, 1000})
            QCOMPARE(linesOf(body, chunk, 40), (QList<QByteArray>{"short", "after"}));
    }

    void agentGrammar_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("events");
        const QString d = QStringLiteral("delta={\"text\":\"hi\"}");
        QTest::newRow("name after the colon") << QByteArray("event:delta\ndata:{\"text\":\"hi\"}\n") << QStringList{d};
        QTest::newRow("name after a blank") << QByteArray("event: delta\ndata: {\"text\":\"hi\"}\n") << QStringList{d};
        QTest::newRow("name between blanks and tabs")
            << QByteArray("event: \t delta \t\ndata:   {\"text\":\"hi\"}\t\n") << QStringList{d};
        QTest::newRow("capital Event ignored, name kept")
            << QByteArray("event: delta\nEvent: tool\n event: tool\ndata: {\"text\":\"hi\"}\n") << QStringList{d};
        QTest::newRow("data before any name")
            << QByteArray("data: {\"a\":1}\n") << QStringList{QStringLiteral("={\"a\":1}")};
        QTest::newRow("one name, three data lines, blanks between") << QByteArray(
            "event: delta\ndata: {\"text\":\"hi\"}\n\ndata: {\"text\":\"hi\"}\n\n\ndata: {\"text\":\"hi\"}\n")
                                                                    << QStringList{d, d, d};
        QTest::newRow("payloads that are no object")
            << QByteArray("event: delta\ndata: word\ndata: [1,2]\ndata: 3\ndata: \"s\"\ndata: [DONE]\ndata: null\n"
                          "data: {\"text\":\"hi\"}\n")
            << QStringList{d};
        QTest::newRow("comments, ids and retry ignored")
            << QByteArray(": ping\nid: 4\nretry: 10\nevent: delta\ndata: {\"text\":\"hi\"}") << QStringList{d};
        QTest::newRow("cr endings") << QByteArray("event: delta\rdata: {\"text\":\"hi\"}\r") << QStringList{d};
        QTest::newRow("crlf endings") << QByteArray("event: delta\r\ndata: {\"text\":\"hi\"}\r\n") << QStringList{d};
    }
    void agentGrammar()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, events);
        for (int chunk : {1, 5, 1000})
            QCOMPARE(agentEvents(body, chunk), events);
    }

    void chatGrammar_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("isData");
        QTest::newRow("one blank") << QByteArray("data: {\"delta\":\"a\"}") << QByteArray("{\"delta\":\"a\"}") << true;
        QTest::newRow("no blank ignored") << QByteArray("data:{\"delta\":\"a\"}") << QByteArray() << false;
        QTest::newRow("two blanks keep one") << QByteArray("data:  {}") << QByteArray(" {}") << true;
        QTest::newRow("event line ignored") << QByteArray("event: delta") << QByteArray() << false;
    }
    void chatGrammar()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, payload);
        QFETCH(bool, isData);
        const auto got = EventStreamGrammar::chatDataPayload(line);
        QCOMPARE(got.has_value(), isData);
        if (isData)
            QCOMPARE(*got, payload);
    }
};

VANTORIX_TEST(EventStreamTest)
#include "tst_EventStream.moc"

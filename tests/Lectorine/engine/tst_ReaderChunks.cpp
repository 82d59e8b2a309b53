// The pieces a text is spoken in: limits of the first and later pieces,
// sentence marks, and starting in the middle of a text.

#include "Lectorine/engine/ReaderChunks.h"
#include "Lectorine/interface/core/ScreenWords.h"

#include "support/TestRunner.h"

#include <QTest>

namespace {

QList<ReaderChunk> chunksOf(const QString &text, int from)
{
    return readerchunks::chunks(text, screenwords::ranges(text), from);
}

QString fiveLetterWords(int count)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words.append(QStringLiteral("abcde"));
    return words.join(QLatin1Char(' '));
}

} // namespace

class ReaderChunksTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oneWord() { QCOMPARE(chunksOf(QStringLiteral("Hi."), 0), (QList<ReaderChunk>{{QStringLiteral("Hi."), 0}})); }

    void startOutsideTheWords_data()
    {
        QTest::addColumn<int>("from");
        QTest::newRow("-1") << -1;
        QTest::newRow("the count") << 3;
    }
    void startOutsideTheWords()
    {
        QFETCH(int, from);
        QVERIFY(chunksOf(QStringLiteral("one two three"), from).isEmpty());
    }

    void aThousandWordsWithoutMarks()
    {
        const QList<ReaderChunk> chunks = chunksOf(fiveLetterWords(1000), 0);
        QCOMPARE(chunks.value(0).firstWord, 0);
        QCOMPARE(chunks.value(0).text.size(), 197);
        QCOMPARE(chunks.value(1).firstWord, 33);
        QCOMPARE(chunks.value(1).text.size(), 419);
        QCOMPARE(chunks.value(2).firstWord, 103);
        for (qsizetype i = 2; i + 1 < chunks.size(); ++i)
            QCOMPARE(chunks[i + 1].firstWord - chunks[i].firstWord, 70);
        // Every word once, in order.
        int words = 0;
        for (const ReaderChunk &c : chunks)
            words += int(screenwords::ranges(c.text).size());
        QCOMPARE(words, 1000);
    }

    void sentenceMarks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("firstChunk");
        // A mark before 60 units does not end the first chunk; the next one after it does.
        const QString early = QStringLiteral("Short one here. ") + QString(20, QLatin1Char('x'))
            + QStringLiteral(" and then some more words follow here; and the rest goes on");
        QTest::newRow("mark before the limit") << early << early.left(early.indexOf(QLatin1Char(';')) + 1);
        // The mark exactly where the span reaches 60 ends it there.
        const QString exact = QString(56, QLatin1Char('a')) + QStringLiteral(" end. tail words");
        QTest::newRow("mark at 60") << exact << exact.left(61);
        // A closing bracket after the mark: no end of a sentence.
        const QString bracket = QString(56, QLatin1Char('a')) + QStringLiteral(" end.) tail words");
        QTest::newRow("bracket after the mark") << bracket << bracket;
    }
    void sentenceMarks()
    {
        QFETCH(QString, text);
        QFETCH(QString, firstChunk);
        QCOMPARE(chunksOf(text, 0).value(0).text, firstChunk);
    }

    void startingInTheMiddleUsesTheFirstLimits()
    {
        const QString text = fiveLetterWords(1000);
        const QList<ReaderChunk> chunks = chunksOf(text, 500);
        QCOMPARE(chunks.value(0).firstWord, 500);
        QCOMPARE(chunks.value(0).text.size(), 197);
        QCOMPARE(chunks.value(1).firstWord, 533);
    }

    void whiteSpaceInsideStaysOutsideGoes()
    {
        const QList<ReaderChunk> chunks = chunksOf(QStringLiteral("  one  two\n\nthree \t"), 0);
        QCOMPARE(chunks, (QList<ReaderChunk>{{QStringLiteral("one  two\n\nthree"), 0}}));
    }
};
VANTORIX_TEST(ReaderChunksTest)
#include "tst_ReaderChunks.moc"

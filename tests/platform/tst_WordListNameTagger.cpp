#include "support/TestRunner.h"

#include "platform/linux/WordListNameTagger.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A small word list in the system list's form: one word a line, names only
// with a capital, common words also (or only) in lower case.
const char *const kList = "Anna\n"
                          "London\n"
                          "apple\n"
                          "Apple\n"
                          "Will\n"
                          "will\n"
                          "Anna's\n"
                          "O'Neill\n"
                          "\xC3\x85ngstr\xC3\xB6m\n" // Ångström
                          "\xC3\x89lan\n" // Élan
                          "\xC3\xA9lan\n" // élan
                          "Z\xC3\xBCrich\r\n" // Zürich, a CRLF line
                          "\n"
                          "  Paris  \n"
                          "zebra\n"
                          "Anna\n"
                          "Qt"; // no end of line

bool waitLoaded(const WordListNameTagger &tagger)
{
    return QTest::qWaitFor([&tagger] { return tagger.isLoaded(); }, 10000);
}
} // namespace

class WordListNameTaggerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QFile f(m_dir.filePath(QStringLiteral("words")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kList);
    }

    void namesOfTheList_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<bool>("isName");
        QTest::newRow("only with a capital") << QStringLiteral("Anna said") << true;
        QTest::newRow("also in lower case") << QStringLiteral("Apple pie") << false;
        QTest::newRow("listed lower case first") << QStringLiteral("Will do") << false;
        QTest::newRow("possessive of a name") << QStringLiteral("Anna's car") << true;
        QTest::newRow("apostrophe inside") << QStringLiteral("O'Neill") << false;
        QTest::newRow("non-ASCII capital") << QStringLiteral("\u00C5ngstr\u00F6m units") << true;
        QTest::newRow("non-ASCII, also lower") << QStringLiteral("\u00C9lan vital") << false;
        QTest::newRow("CRLF line") << QStringLiteral("Z\u00FCrich") << true;
        QTest::newRow("blanks around") << QStringLiteral("Paris") << true;
        QTest::newRow("last line without end") << QStringLiteral("Qt is") << true;
        QTest::newRow("lower case word") << QStringLiteral("zebra") << false;
        QTest::newRow("written in lower case") << QStringLiteral("anna") << false;
        QTest::newRow("not in the list") << QStringLiteral("Berlin") << false;
        QTest::newRow("a prefix of a name") << QStringLiteral("Ann") << false;
        QTest::newRow("no word") << QStringLiteral("  ") << false;
    }
    void namesOfTheList()
    {
        QFETCH(QString, context);
        QFETCH(bool, isName);
        WordListNameTagger tagger(m_dir.filePath(QStringLiteral("words")));
        QVERIFY(waitLoaded(tagger));
        // Anna (twice in the list), London, Ångström, Zürich, Paris, Qt.
        QCOMPARE(tagger.nameCount(), 6);
        QCOMPARE(tagger.firstTokenIsName(context, 0), isName);
    }

    void noListNoNames()
    {
        WordListNameTagger tagger(m_dir.filePath(QStringLiteral("absent")));
        QVERIFY(waitLoaded(tagger));
        QCOMPARE(tagger.nameCount(), 0);
        QVERIFY(!tagger.firstTokenIsName(QStringLiteral("Anna"), 0));
    }

    // The system's own list gives the names a plain reading of it gives: every
    // line decoded, a set of them all, a capital word whose lower case is not
    // in the set.
    void systemListAsAPlainReading()
    {
        QFile f(WordListNameTagger::defaultPath());
        if (!f.open(QIODevice::ReadOnly))
            QSKIP("no system word list");
        QStringList words;
        while (!f.atEnd())
            words << QString::fromUtf8(f.readLine()).trimmed();
        const QSet<QString> all(words.cbegin(), words.cend());
        QSet<QString> expected;
        for (const QString &w : words) {
            if (!w.isEmpty() && w.front().isUpper() && !w.contains(QLatin1Char('\'')) && !all.contains(w.toLower()))
                expected.insert(w);
        }
        QVERIFY(!expected.isEmpty());

        WordListNameTagger tagger;
        QVERIFY(waitLoaded(tagger));
        QCOMPARE(tagger.nameCount(), expected.size());
        for (const QString &w : std::as_const(all)) {
            if (tagger.firstTokenIsName(w, 0) != expected.contains(w) && w == WordListNameTagger::firstToken(w, 0))
                QFAIL(qPrintable(QStringLiteral("differs on ") + w));
        }
    }

private:
    QTemporaryDir m_dir;
};

VANTORIX_TEST(WordListNameTaggerTest)
#include "tst_WordListNameTagger.moc"

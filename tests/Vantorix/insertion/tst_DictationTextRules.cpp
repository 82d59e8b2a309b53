#include "support/TestRunner.h"

#include "insertion/core/DictationTextRules.h"

#include "platform/linux/WordListNameTagger.h"
#include "platform/memory/MemoryNameTagger.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

namespace {
QStringList strings(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &x : v.toArray())
        out << x.toString();
    return out;
}

// The program's name tagger over the system's word list, read once; none
// without the list.
const NameTagger *wordList()
{
    if (!QFile::exists(WordListNameTagger::defaultPath()))
        return nullptr;
    static WordListNameTagger tagger;
    if (!QTest::qWaitFor([] { return tagger.isLoaded(); }, 10000) || tagger.nameCount() == 0)
        return nullptr;
    return &tagger;
}
} // namespace

// The rules of spoken symbols, web addresses and the text around the caret,
// as one table (text_rules.json beside this file).
class DictationTextRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void table_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QFile f(qEnvironmentVariable("VANTORIX_SOURCE_DIR")
                + QStringLiteral("/tests/Vantorix/insertion/text_rules.json"));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        const QJsonArray rows = QJsonDocument::fromJson(f.readAll()).array();
        QVERIFY(!rows.isEmpty());
        int n = 0;
        for (const QJsonValue &r : rows) {
            const QJsonObject o = r.toObject();
            const QString name = QStringLiteral("%1 %2: %3")
                                     .arg(++n)
                                     .arg(o.value("rule").toString(),
                                          o.contains("in") ? o.value("in").toString()
                                                           : o.value("before").toString() + QStringLiteral(" | ")
                                                  + o.value("text").toString());
            QTest::newRow(qPrintable(name)) << o;
        }
    }

    void table()
    {
        QFETCH(QJsonObject, row);
        const QString rule = row.value("rule").toString();
        const QString expected = row.value("out").toString();
        QString actual;
        if (rule == QLatin1String("slash")) {
            actual = DictationTextRules::applySlashRule(row.value("in").toString());
        } else if (rule == QLatin1String("dotdash")) {
            actual = DictationTextRules::applyDotDashRule(row.value("in").toString());
        } else if (rule == QLatin1String("domain")) {
            actual = DictationTextRules::lowercaseDomains(row.value("in").toString());
        } else if (rule == QLatin1String("context")) {
            // A row that lists names has a scripted tagger; the others have
            // the program's, over the system's word list.
            const QStringList listed = strings(row.value("names"));
            MemoryNameTagger scripted{QSet<QString>(listed.cbegin(), listed.cend())};
            const NameTagger *names = row.contains("names") ? static_cast<const NameTagger *>(&scripted) : wordList();
            if (!names)
                QSKIP("the system's word list (wamerican) is not installed");
            DictationTextRules::NameTagger tagger = [names](const QString &context, qsizetype start) {
                return names->firstTokenIsName(context, start);
            };
            actual = DictationTextRules::adaptToInsertionContext(
                row.value("text").toString(), row.value("before").toString(), row.value("selected").toString(),
                row.value("after").toString(), strings(row.value("words")), tagger);
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown rule ") + rule));
        }
        QCOMPARE(actual, expected);
    }

    // The service's text keeps no control character but its line breaks and
    // tabs; as keys, those are spaces too (never Return or Tab).
    void controlCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("asKeys");
        QTest::newRow("carriage returns")
            << QStringLiteral("hello\rtouch pwned\r\n") << QStringLiteral("hello\ntouch pwned\n")
            << QStringLiteral("hello touch pwned ");
        QTest::newRow("tab, backspace, delete, escape")
            << QStringLiteral("a\tb\bc\x7f\x1b[2Jd") << QStringLiteral("a\tbc[2Jd") << QStringLiteral("a bc[2Jd");
        QTest::newRow("a NUL keeps what follows") << QStringLiteral("before") + QChar(0) + QStringLiteral(" after")
                                                  << QStringLiteral("before after") << QStringLiteral("before after");
        QTest::newRow("C1 controls; a line separator is text")
            << QStringLiteral("x\u0085y\u009bz\u2028w") << QStringLiteral("x\nyz\u2028w")
            << QStringLiteral("x yz\u2028w");
        QTest::newRow("letters outside ASCII stay")
            << QStringLiteral("Café, Привет 😀") << QStringLiteral("Café, Привет 😀") << QStringLiteral("Café, Привет 😀");
        // A surrogate without its pair is no character: no field holds it as
        // written, so its reading never equals the text.
        const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral(" b") + QChar(0xDFFF);
        QTest::newRow("unpaired surrogates")
            << lone << QStringLiteral("a\uFFFD b\uFFFD") << QStringLiteral("a\uFFFD b\uFFFD");
        const QString reversed = QStringLiteral("x") + QChar(0xDE00) + QChar(0xD83D) + QStringLiteral("y");
        QTest::newRow("a pair in the wrong order")
            << reversed << QStringLiteral("x\uFFFD\uFFFDy") << QStringLiteral("x\uFFFD\uFFFDy");
        QTest::newRow("a high surrogate at the end, after a pair")
            << QStringLiteral("😀") + QChar(0xD83D) << QStringLiteral("😀\uFFFD") << QStringLiteral("😀\uFFFD");
    }
    void controlCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QFETCH(QString, asKeys);
        QCOMPARE(DictationTextRules::withoutControlCharacters(text), kept);
        QCOMPARE(DictationTextRules::withoutKeyBreaks(DictationTextRules::withoutControlCharacters(text)), asKeys);
    }

    void nonBmpWordsAndLineBreaks()
    {
        // An emoji is neither a letter nor a number: the sentence does not continue.
        QVERIFY(!DictationTextRules::continuesSentence(QString::fromUtf8("great 😀")));
        QVERIFY(DictationTextRules::continuesSentence(QString::fromUtf8("héllo")));
        QVERIFY(!DictationTextRules::continuesSentence(QStringLiteral("a\u2028")));
        QCOMPARE(DictationTextRules::firstWordLetters(QString::fromUtf8("«Élan» now")), QString::fromUtf8("Élan"));
        QVERIFY(!DictationTextRules::firstWordLetters(QStringLiteral("42 ")));
        QCOMPARE(DictationTextRules::droppingTrailingPeriod(QStringLiteral("done.  ")), QStringLiteral("done  "));
        QCOMPARE(DictationTextRules::droppingTrailingPeriod(QString::fromUtf8("κλπ.")), QString::fromUtf8("κλπ."));
    }
};

VANTORIX_TEST(DictationTextRulesTest)
#include "tst_DictationTextRules.moc"

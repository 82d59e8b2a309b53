// Inline markdown of a chat block: what is styled, what stays literal, and
// what falls back to the verbatim text.

#include "chat/InlineMarkdown.h"

#include "support/TestRunner.h"

#include <QTest>

Q_DECLARE_METATYPE(QList<InlineRun>)

namespace {

InlineRun plainRun(const QString &text)
{
    return InlineRun{text};
}

} // namespace

class InlineMarkdownTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QList<InlineRun>>("runs");
        InlineRun bold{"bold"};
        bold.strong = true;
        InlineRun code{"x < y"};
        code.code = true;
        InlineRun struck{"old"};
        struck.strikethrough = true;
        InlineRun link{"site"};
        link.link = "https://example.com/a";
        InlineRun italic{"it"};
        italic.emphasis = true;
        QTest::newRow("plain") << "just text" << true << QList<InlineRun>{plainRun("just text")};
        QTest::newRow("strong and code") << "a **bold** `x < y`" << true
                                         << QList<InlineRun>{plainRun("a "), bold, plainRun(" "), code};
        QTest::newRow("strikethrough and emphasis")
            << "~~old~~ *it*" << true << QList<InlineRun>{struck, plainRun(" "), italic};
        QTest::newRow("web link") << "see [site](https://example.com/a)" << true
                                  << QList<InlineRun>{plainRun("see "), link};
        QTest::newRow("other link is its text")
            << "[run](javascript:alert(1))" << true << QList<InlineRun>{plainRun("run")};
        QTest::newRow("heading stays literal") << "# Title" << true << QList<InlineRun>{plainRun("# Title")};
        QTest::newRow("list markers and quotes stay")
            << "- one\n> two\n1. three" << true << QList<InlineRun>{plainRun("- one\n> two\n1. three")};
        QTest::newRow("spaces and blank lines kept")
            << "a  b\n\n    indented" << true << QList<InlineRun>{plainRun("a  b\n\n    indented")};
        // Plain text that the parse still changes: blanks at a line's end,
        // escapes, entities, control characters, a broken surrogate pair.
        QTest::newRow("blanks before a line break dropped")
            << "two  \none \ntab\t\nend " << true << QList<InlineRun>{plainRun("two\none\ntab\nend")};
        QTest::newRow("escape and entity") << "a\\*b &amp; c" << true << QList<InlineRun>{plainRun("a*b & c")};
        QTest::newRow("carriage return ends a line") << "a\r\nb" << true << QList<InlineRun>{plainRun("a\nb")};
        QTest::newRow("guard character of the text itself")
            << QString("a") + QChar(0x2000) + "b" << true << QList<InlineRun>{plainRun("ab")};
        QTest::newRow("broken surrogate pair")
            << QString("a") + QChar(0xD800) << true << QList<InlineRun>{plainRun("a?")};
        QTest::newRow("empty") << "" << true << QList<InlineRun>{};
        QTest::newRow("line breaks alone") << "\n\n" << true << QList<InlineRun>{plainRun("\n\n")};
        QTest::newRow("raw HTML falls back") << "a <b>b</b>" << false << QList<InlineRun>{};
        QTest::newRow("image falls back") << "![x](https://example.com/x.png)" << false << QList<InlineRun>{};
    }
    void runs()
    {
        QFETCH(QString, text);
        QFETCH(bool, parsed);
        QFETCH(QList<InlineRun>, runs);
        const auto got = inlinemarkdown::parse(text);
        QCOMPARE(got.has_value(), parsed);
        if (!got)
            return;
        QCOMPARE(got->size(), runs.size());
        for (qsizetype i = 0; i < runs.size(); ++i) {
            QCOMPARE(got->at(i).text, runs.at(i).text);
            QVERIFY2(got->at(i) == runs.at(i), qPrintable(got->at(i).text));
        }
    }
};

VANTORIX_TEST(InlineMarkdownTest)
#include "tst_InlineMarkdown.moc"

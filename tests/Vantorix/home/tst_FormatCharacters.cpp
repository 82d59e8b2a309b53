// Invisible formatting characters leave names and transcripts; what a reader
// sees stays, tabs, line breaks and no-break spaces included; an emoji family
// comes apart into its members.

#include "home/core/FormatCharacters.h"
#include "support/TestRunner.h"

#include <QTest>

class FormatCharactersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void removesFormatCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("plain") << "Notes app"
                               << "Notes app";
        QTest::newRow("zero-width space and LRM") << QStringLiteral("Notes\u200B\u200E") << "Notes";
        QTest::newRow("soft hyphen") << QStringLiteral("co\u00ADoperate") << "cooperate";
        QTest::newRow("byte-order mark") << QStringLiteral("\uFEFFSlack") << "Slack";
        QTest::newRow("heart loses its selector") << QStringLiteral("\u2764\uFE0F") << QStringLiteral("\u2764");
        QTest::newRow("family comes apart") << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467")
                                            << QStringLiteral("\U0001F468\U0001F469\U0001F467");
        QTest::newRow("bidirectional isolates") << QStringLiteral("\u2066abc\u2069") << "abc";
        QTest::newRow("Arabic number sign by category") << QStringLiteral("\u0600 1") << " 1";
        QTest::newRow("tag characters") << QStringLiteral("a\U000E0041b") << "ab";
        QTest::newRow("Hangul filler") << QStringLiteral("x\u3164y") << "xy";
        QTest::newRow("tab, line break and no-break space stay")
            << QStringLiteral("a\tb\nc\u00A0d") << QStringLiteral("a\tb\nc\u00A0d");
    }
    void removesFormatCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(removingFormatCharacters(text), expected);
    }
};

VANTORIX_TEST(FormatCharactersTest)
#include "tst_FormatCharacters.moc"

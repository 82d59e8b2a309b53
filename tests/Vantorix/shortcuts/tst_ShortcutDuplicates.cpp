// The duplicate phrase check: which later shortcut is shadowed by an earlier
// one, its note, and the notice's sentence, over lists of shortcuts written
// as "mode:phrases" (a leading "-" turns one off).

#include "shortcuts/ShortcutDuplicates.h"
#include "support/TestRunner.h"

#include <QTest>

namespace {

QList<VoiceCommand> duplicateList(const QStringList &specs)
{
    QList<VoiceCommand> list;
    int n = 0;
    for (QString spec : specs) {
        VoiceCommand c;
        c.id = QStringLiteral("s%1").arg(++n);
        if (spec.startsWith(QLatin1Char('-'))) {
            c.isEnabled = false;
            spec = spec.mid(1);
        }
        c.matchMode = spec.section(QLatin1Char(':'), 0, 0);
        c.triggerPhrase = spec.section(QLatin1Char(':'), 1);
        list << c;
    }
    return list;
}

// "s2=phrase!" (only the first runs) or "s2=phrase?" (takes priority), sorted.
QStringList notes(const ShortcutDuplicates &found)
{
    QStringList out;
    for (auto it = found.byCommand().cbegin(); it != found.byCommand().cend(); ++it)
        out << it.key() + QLatin1Char('=') + it->phrase + (it->onlyFirstRuns ? QLatin1Char('!') : QLatin1Char('?'));
    out.sort();
    return out;
}

} // namespace

class ShortcutDuplicatesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void check_data()
    {
        QTest::addColumn<QStringList>("shortcuts");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<QString>("summary"); // empty: none
        QTest::newRow("none") << QStringList{"exact:a", "contains:b"} << QStringList{} << "";
        QTest::newRow("empty list") << QStringList{} << QStringList{} << "";
        QTest::newRow("exact, then contains: still runs")
            << QStringList{"exact:Open Mail", "contains:open mail"} << QStringList{"s2=open mail?"}
            << QString::fromUtf8("2 shortcuts use the phrase “Open Mail”. The first one takes priority.");
        QTest::newRow("contains, then exact: never runs")
            << QStringList{"contains:open mail", "exact:Open Mail"} << QStringList{"s2=Open Mail!"}
            << QString::fromUtf8("2 shortcuts use the phrase “open mail”. Only the first one runs.");
        QTest::newRow("three counted: starts, exact, contains")
            << QStringList{"starts_with:go", "exact:go", "contains:go"} << QStringList{"s2=go!", "s3=go?"}
            << QString::fromUtf8("3 shortcuts use the phrase “go”. The first one takes priority.");
        QTest::newRow("turned off and unknown modes take no part")
            << QStringList{"-contains:go", "fuzzy:go", "exact:go"} << QStringList{} << "";
        QTest::newRow("a phrase twice in one shortcut") << QStringList{"exact:go|Go| go "} << QStringList{} << "";
        QTest::newRow("case and blanks") << QStringList{"exact: Go ", "exact:go"} << QStringList{"s2=go!"}
                                         << QString::fromUtf8(
                                                "2 shortcuts use the phrase “Go”. Only the first one runs.");
        QTest::newRow("a second phrase repeats; the first repeated is named")
            << QStringList{"exact:a|b", "exact:c|b|a"} << QStringList{"s2=b!"}
            << "2 phrases are used by more than one shortcut. Only the first shortcut for each one runs.";
        QTest::newRow("two phrases, one still runs: the priority closing")
            << QStringList{"exact:a", "exact:a", "exact:b", "contains:b"} << QStringList{"s2=a!", "s4=b?"}
            << "2 phrases are used by more than one shortcut. The first shortcut for each one takes priority.";
        QTest::newRow("a shortcut's first repeated phrase decides its entry")
            << QStringList{"contains:a", "exact:b", "contains:a|b"} << QStringList{"s3=a!"}
            << "2 phrases are used by more than one shortcut. Only the first shortcut for each one runs.";
        QTest::newRow("a longer phrase that begins with another is no duplicate")
            << QStringList{"starts_with:open", "starts_with:open mail"} << QStringList{} << "";
    }
    void check()
    {
        QFETCH(QStringList, shortcuts);
        QFETCH(QStringList, notes);
        QFETCH(QString, summary);
        const ShortcutDuplicates found(duplicateList(shortcuts));
        QCOMPARE(::notes(found), notes);
        QCOMPARE(found.summary(QLocale(QStringLiteral("en_US"))).value_or(QString()), summary);
    }

    void phrasesInOrderOfFirstUse()
    {
        const ShortcutDuplicates found(duplicateList({"exact:b", "exact:a", "exact:a", "exact:b", "exact:b"}));
        QCOMPARE(found.phrases(),
                 (QList<ShortcutDuplicates::Repeated>{{QStringLiteral("b"), 3}, {QStringLiteral("a"), 2}}));
    }

    void notes_data()
    {
        QTest::addColumn<bool>("onlyFirst");
        QTest::addColumn<QString>("note");
        QTest::newRow("never runs") << true
                                    << QString::fromUtf8(
                                           "An earlier shortcut already uses “go”. Only the first one runs.");
        QTest::newRow("still runs") << false
                                    << QString::fromUtf8("An earlier shortcut already uses “go” and takes priority.");
    }
    void notes()
    {
        QFETCH(bool, onlyFirst);
        QFETCH(QString, note);
        QCOMPARE((ShortcutDuplicates::Duplicate{QStringLiteral("go"), onlyFirst}.note()), note);
    }
};

VANTORIX_TEST(ShortcutDuplicatesTest)
#include "tst_ShortcutDuplicates.moc"

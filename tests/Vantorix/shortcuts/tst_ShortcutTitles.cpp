// The voice shortcuts list's titles: the quoting per match mode, the steps'
// summaries with the catalogue's names and the web page's host, the case of
// later summaries, the runs' styles and the voice agent's row.

#include "shortcuts/ShortcutTitles.h"
#include "support/TestRunner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

using shortcuttitles::commandTitle;

const QList<ActionCatalogEntry> kTitleCatalog = {
    {QStringLiteral("open_web_page"),
     QStringLiteral("Open Web Page"),
     {},
     QStringLiteral("globe"),
     QStringLiteral("#007AFF"),
     QStringLiteral("builtin")},
    {QStringLiteral("open_app"),
     QStringLiteral("Open App"),
     {},
     QStringLiteral("app.badge"),
     QStringLiteral("#FF9500"),
     QStringLiteral("builtin")},
    {QStringLiteral("icloud_sync"), QStringLiteral("iCloud sync"), {}, {}, {}, {}},
    {QStringLiteral("mute"), QStringLiteral("Mute the sound"), {}, {}, {}, {}},
};

VoiceCommand titledShortcut(const QString &phrase, const QString &mode, QList<VoiceCommandAction> steps)
{
    VoiceCommand c;
    c.id = QStringLiteral("t1");
    c.triggerPhrase = phrase;
    c.matchMode = mode;
    const auto [type, config] = VoiceCommand::encodeActions(steps);
    c.actionType = type;
    c.actionConfig = config;
    return c;
}

VoiceCommandAction titledStep(const QString &type, StringMap config = {})
{
    return VoiceCommandAction(type, config);
}

} // namespace

class ShortcutTitlesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void quoting_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("exact") << "exact" << QString::fromUtf8("“open mail”");
        QTest::newRow("contains") << "contains" << QString::fromUtf8("“… open mail …”");
        QTest::newRow("starts_with") << "starts_with" << QString::fromUtf8("“open mail …”");
        QTest::newRow("an unknown mode reads as the start") << "fuzzy" << QString::fromUtf8("“open mail …”");
    }
    void quoting()
    {
        QFETCH(QString, mode);
        QFETCH(QString, quoted);
        QCOMPARE(shortcuttitles::quotedPhrase(QStringLiteral("open mail"), mode), quoted);
    }

    void titles_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QList<VoiceCommandAction>>("steps");
        QTest::addColumn<bool>("withCatalogue");
        QTest::addColumn<QString>("title");
        const auto web = [](const QString &url) { return titledStep("open_web_page", {{"url", url}}); };
        QTest::newRow("two phrases anywhere") << "a|b"
                                              << "contains" << QList<VoiceCommandAction>{titledStep("mute")} << true
                                              << QString::fromUtf8("“… a …” or “… b …” → Mute the sound");
        QTest::newRow("exact") << "open mail"
                               << "exact" << QList<VoiceCommandAction>{titledStep("mute")} << true
                               << QString::fromUtf8("“open mail” → Mute the sound");
        QTest::newRow("only bars and blanks: the stored text whole")
            << " | | "
            << "starts_with" << QList<VoiceCommandAction>{titledStep("mute")} << true
            << QString::fromUtf8("“ | |  …” → Mute the sound");
        QTest::newRow("an app, then a web page")
            << "go"
            << "exact"
            << QList<VoiceCommandAction>{titledStep("open_app", {{"app_name", " Mail "}}),
                                         web("https://www.example.com/x?q=1")}
            << true << QString::fromUtf8("“go” → Open Mail, then open example.com");
        QTest::newRow("no app name: the catalogue's") << "go"
                                                      << "exact" << QList<VoiceCommandAction>{titledStep("open_app")}
                                                      << true << QString::fromUtf8("“go” → Open App");
        QTest::newRow("no app name, no catalogue yet") << "go"
                                                       << "exact" << QList<VoiceCommandAction>{titledStep("open_app")}
                                                       << false << QString::fromUtf8("“go” → Open app");
        QTest::newRow("a template host") << "go"
                                         << "exact" << QList<VoiceCommandAction>{web("https://{{context}}/x")} << true
                                         << QString::fromUtf8("“go” → Open Web Page");
        QTest::newRow("a template in the query keeps the host")
            << "go"
            << "exact" << QList<VoiceCommandAction>{web("example.org/s?q={{context}}")} << true
            << QString::fromUtf8("“go” → Open example.org");
        QTest::newRow("only www.") << "go"
                                   << "exact" << QList<VoiceCommandAction>{web(" www. ")} << true
                                   << QString::fromUtf8("“go” → Open Web Page");
        QTest::newRow("a later brand name keeps its capital")
            << "go"
            << "exact" << QList<VoiceCommandAction>{titledStep("mute"), titledStep("icloud_sync")} << true
            << QString::fromUtf8("“go” → Mute the sound, then iCloud sync");
        QTest::newRow("a later unknown type in words, lower-cased")
            << "go"
            << "exact" << QList<VoiceCommandAction>{titledStep("mute"), titledStep("lock_screen")} << true
            << QString::fromUtf8("“go” → Mute the sound, then lock screen");
    }
    void titles()
    {
        QFETCH(QString, phrase);
        QFETCH(QString, mode);
        QFETCH(QList<VoiceCommandAction>, steps);
        QFETCH(bool, withCatalogue);
        QFETCH(QString, title);
        QCOMPARE(commandTitle(titledShortcut(phrase, mode, steps),
                              withCatalogue ? kTitleCatalog : QList<ActionCatalogEntry>())
                     .plainText(),
                 title);
    }

    void anEmptyStepListEndsAtTheArrow()
    {
        VoiceCommand c = titledShortcut("go", "exact", {});
        c.actionConfig.insert(VoiceCommand::kActionsKey, QStringLiteral("[]"));
        // An empty stored chain reads as the shortcut's own (empty) action.
        const ShortcutTitle title = commandTitle(c, kTitleCatalog);
        QCOMPARE(title.runs.last().text, QString::fromUtf8(" → "));
    }

    void aTurnedOffShortcutDimsItsPhrasesOnly()
    {
        VoiceCommand on = titledShortcut("a|b", "exact", {titledStep("mute")});
        VoiceCommand off = on;
        off.isEnabled = false;
        const ShortcutTitle lit = commandTitle(on, kTitleCatalog);
        const ShortcutTitle dim = commandTitle(off, kTitleCatalog);
        QCOMPARE(lit.runs.size(), 4);
        QCOMPARE(dim.runs.size(), 4);
        QVERIFY(!lit.runs.at(0).secondary);
        QVERIFY(dim.runs.at(0).secondary);
        QVERIFY(dim.runs.at(2).secondary);
        QCOMPARE(dim.runs.at(0).pointSize, 13.5);
        QVERIFY(dim.runs.at(0).medium);
        // The " or " and arrow runs look the same either way.
        QCOMPARE(dim.runs.at(1), lit.runs.at(1));
        QCOMPARE(dim.runs.at(3), lit.runs.at(3));
        QCOMPARE(lit.runs.at(1).text, QStringLiteral(" or "));
    }

    void hosts_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host"); // empty: none
        QTest::newRow("scheme, www, path, query") << "https://www.Example.com/x?q=1"
                                                  << "Example.com";
        QTest::newRow("no scheme") << "example.com#top"
                                   << "example.com";
        QTest::newRow("WWW in capitals") << "WWW.example.com"
                                         << "example.com";
        QTest::newRow("blank") << "   "
                               << "";
        QTest::newRow("template host") << "http://{{context}}.com"
                                       << "";
    }
    void hosts()
    {
        QFETCH(QString, address);
        QFETCH(QString, host);
        QCOMPARE(shortcuttitles::displayHost(address).value_or(QString()), host);
    }

    void leadingLetters_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Open") << "Open Mail"
                              << "open Mail";
        QTest::newRow("an inner capital") << "iCloud sync"
                                          << "iCloud sync";
        QTest::newRow("capitals") << "URL opener"
                                  << "URL opener";
        QTest::newRow("one letter") << "A thing"
                                    << "a thing";
        QTest::newRow("blanks only") << "   "
                                     << "   ";
    }
    void leadingLetters()
    {
        QFETCH(QString, summary);
        QFETCH(QString, shown);
        QCOMPARE(shortcuttitles::lowercasingLeadingLetter(summary), shown);
    }

    void agentTitles_data()
    {
        QTest::addColumn<bool>("speaks");
        QTest::addColumn<QString>("title");
        QTest::newRow("aloud") << true << QString::fromUtf8("“agent …” → An AI agent answers out loud");
        QTest::newRow("on screen") << false << QString::fromUtf8("“agent …” → An AI agent answers on screen");
    }
    void agentTitles()
    {
        QFETCH(bool, speaks);
        QFETCH(QString, title);
        QCOMPARE(shortcuttitles::agentTitle(QStringLiteral("agent"), speaks).plainText(), title);
    }
};

VANTORIX_TEST(ShortcutTitlesTest)
#include "tst_ShortcutTitles.moc"

// The local tests before a classification: what looks like a command, what is
// an obvious web request, which installed applications a request offers, and
// where the service's key comes from.

#include "voicecommands/CommandPrefilter.h"
#include "voicecommands/RouterCatalogues.h"

#include "platform/memory/MemorySystemControl.h"

#include "support/TestRunner.h"

#include <QTest>

using namespace commandprefilter;

class CommandPrefilterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandWordsSplit()
    {
        QCOMPARE(commandWords("Hey computer, open Safari"), (QStringList{"hey", "computer", "open", "safari"}));
        QCOMPARE(commandWords(QString::fromUtf8("What’s (this) [up]?")), (QStringList{"what's", "this", "up"}));
    }

    void voiceCommand_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("apps");
        QTest::addColumn<bool>("expected");
        const QStringList code{"Visual Studio Code"};
        QTest::newRow("verb after fillers") << "Hey computer, open Safari" << QStringList{} << true;
        QTest::newRow("only fillers") << "Please please" << QStringList{} << false;
        QTest::newRow("short question") << "What's the weather" << QStringList{} << true;
        QTest::newRow("long question") << "what do you think we should do about this" << QStringList{} << false;
        QTest::newRow("web hint") << "I watched a video on youtube yesterday" << QStringList{} << true;
        QTest::newRow("curly apostrophe") << QString::fromUtf8("what’s up") << QStringList{} << true;
        QTest::newRow("app's last word") << "my code editor" << code << true;
        QTest::newRow("vs code") << "vs code" << code << true;
        QTest::newRow("no whole word") << "codecs are fun" << code << false;
        QTest::newRow("two-letter app") << "we met at ab" << QStringList{"AB"} << false;
        QTest::newRow("greek verb") << QString::fromUtf8("άνοιξε το chrome") << QStringList{} << true;
        QTest::newRow("prose") << "I think we should meet tomorrow" << QStringList{} << false;
    }
    void voiceCommand()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, apps);
        QFETCH(bool, expected);
        QCOMPARE(looksLikeVoiceCommand(text, apps), expected);
    }

    void browserTask_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("apps");
        QTest::addColumn<bool>("expected");
        QTest::newRow("go to github") << "Go to github" << QStringList{} << true;
        QTest::newRow("in a named browser") << "go to github in safari" << QStringList{} << false;
        QTest::newRow("an installed app") << "open notion" << QStringList{"Notion"} << false;
        QTest::newRow("not installed") << "open notion" << QStringList{} << true;
        QTest::newRow("no web hint") << "Search for flights" << QStringList{} << false;
        QTest::newRow("no browse verb") << "click github" << QStringList{} << false;
    }
    void browserTask()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, apps);
        QFETCH(bool, expected);
        QCOMPARE(looksLikeBrowserTask(text, apps), expected);
    }

    void catalogueAndCandidates()
    {
        MemorySystemControl desktop;
        desktop.running = {RunningApplication{10, "Terminal", "org.gnome.Terminal", {}, 1}};
        desktop.installed = {{"Terminal", "/usr/share/applications/org.gnome.Terminal.desktop"},
                             {"Calculator", "/usr/share/applications/org.gnome.Calculator.desktop"},
                             {"Calculator", "/home/u/.local/share/applications/calc.desktop"},
                             {"App Store", "/usr/share/applications/store.desktop"},
                             {"Visual Studio Code", "/usr/share/applications/code.desktop"},
                             {"Obscure Tool", "/usr/share/applications/obscure.desktop"}};
        const AppCatalogue catalogue = routercatalogues::scan(desktop);
        // The running one keeps its own entry; a name keeps its first entry.
        QCOMPARE(catalogue.entries.value("Terminal"),
                 QStringLiteral("/usr/share/applications/org.gnome.Terminal.desktop"));
        QCOMPARE(catalogue.entries.value("Calculator"),
                 QStringLiteral("/usr/share/applications/org.gnome.Calculator.desktop"));
        QVERIFY(catalogue.running.contains("Terminal"));

        QCOMPARE(routercatalogues::candidateApps(catalogue, "open visual studio please"),
                 (QStringList{"Calculator", "Terminal", "Visual Studio Code"}));
        QVERIFY(routercatalogues::candidateApps(catalogue, "go to the app store").contains("App Store"));
        QVERIFY(!routercatalogues::candidateApps(catalogue, "the app").contains("App Store"));
        QVERIFY(!routercatalogues::candidateApps(catalogue, "open calculator").contains("Obscure Tool"));
    }

    // Which names are offered, and in which order: by code point after
    // canonical normalisation (capitals first, a decomposed accent sorted
    // as its composed form), ASCII names matched ignoring case, others by
    // their lower-case form.
    void candidateNamesAndOrder_data()
    {
        QTest::addColumn<QString>("utterance");
        QTest::addColumn<QStringList>("expected");
        const QString decomposed = QStringLiteral("E\u0301diteur Pro");
        QTest::newRow("name spoken whole, any case") << "open ZED please" << QStringList{"Zed"};
        QTest::newRow("long word of a name") << "switch to photoshop" << QStringList{"Adobe Photoshop"};
        QTest::newRow("short word of a name not enough") << "open pro" << QStringList{};
        QTest::newRow("accented name in capitals")
            << QString::fromUtf8("ouvre \u00c9CRAN") << QStringList{QString::fromUtf8("\u00c9cran")};
        QTest::newRow("composed and decomposed differ") << QString::fromUtf8("ouvre \u00e9diteur") << QStringList{};
        QTest::newRow("decomposed name's word") << QStringLiteral("open e\u0301diteur") << QStringList{decomposed};
        QTest::newRow("order with running ones")
            << "open zed and adobe photoshop"
            << QStringList{"Adobe Photoshop", "Zed", "aardvark", QString::fromUtf8("\u00c9cran"), decomposed};
    }
    void candidateNamesAndOrder()
    {
        QFETCH(QString, utterance);
        QFETCH(QStringList, expected);
        AppCatalogue catalogue;
        for (const QString &name :
             {QStringLiteral("Zed"), QStringLiteral("Adobe Photoshop"), QStringLiteral("aardvark"),
              QStringLiteral("E\u0301diteur Pro"), QString::fromUtf8("\u00c9cran"), QStringLiteral("Obscure")})
            catalogue.entries.insert(name, QString());
        if (QTest::currentDataTag() == QByteArray("order with running ones"))
            catalogue.running = {QStringLiteral("aardvark"), QStringLiteral("E\u0301diteur Pro"),
                                 QString::fromUtf8("\u00c9cran")};
        QCOMPARE(routercatalogues::candidateApps(catalogue, utterance), expected);
    }

    void candidatesAreCapped()
    {
        AppCatalogue catalogue;
        for (int i = 0; i < 100; ++i)
            catalogue.entries.insert(QStringLiteral("App%1").arg(i, 3, 10, QLatin1Char('0')), QString());
        catalogue.running = QSet<QString>(catalogue.entries.keyBegin(), catalogue.entries.keyEnd());
        const QStringList candidates = routercatalogues::candidateApps(catalogue, "open");
        QCOMPARE(candidates.size(), 60);
        QCOMPARE(candidates.first(), QStringLiteral("App000"));
        QCOMPARE(candidates.last(), QStringLiteral("App059"));
    }

    void keyPrecedence_data()
    {
        QTest::addColumn<QString>("stored"); // "<none>": no item
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("file"); // "<none>": no file
        QTest::addColumn<QString>("expected"); // empty: no key
        QTest::newRow("store first") << "k-store"
                                     << "k-env"
                                     << "TALLYFORM_API_KEY=k-file"
                                     << "k-store";
        QTest::newRow("blank store, environment") << "  \n"
                                                  << "k-env"
                                                  << "<none>"
                                                  << "k-env";
        QTest::newRow("blank environment, file") << "<none>"
                                                 << " "
                                                 << "A=1\nTALLYFORM_API_KEY=\"k-file\"\n"
                                                 << "k-file";
        QTest::newRow("single quotes") << "<none>"
                                       << ""
                                       << "  TALLYFORM_API_KEY='k q'  "
                                       << "k q";
        QTest::newRow("export prefix") << "<none>"
                                       << ""
                                       << "export TALLYFORM_API_KEY=k"
                                       << "";
        QTest::newRow("space before =") << "<none>"
                                        << ""
                                        << "TALLYFORM_API_KEY =k"
                                        << "";
        QTest::newRow("first line empty") << "<none>"
                                          << ""
                                          << "TALLYFORM_API_KEY=\nTALLYFORM_API_KEY=later"
                                          << "";
        QTest::newRow("nothing") << "<none>"
                                 << ""
                                 << "<none>"
                                 << "";
    }
    void keyPrecedence()
    {
        QFETCH(QString, stored);
        QFETCH(QString, environment);
        QFETCH(QString, file);
        QFETCH(QString, expected);
        routercatalogues::KeySources sources;
        if (stored != "<none>")
            sources.secretStore = stored;
        sources.environment = environment;
        if (file != "<none>")
            sources.dotEnvText = file;
        QCOMPARE(routercatalogues::resolveKey(sources).value_or(QString()), expected);
    }
};

VANTORIX_TEST(CommandPrefilterTest)
#include "tst_CommandPrefilter.moc"

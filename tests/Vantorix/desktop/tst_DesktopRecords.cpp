// The desktop window's vocabulary: pages by raw value, the staff check, the
// dictionary's order and its local search.

#include "desktop/AppTab.h"
#include "desktop/DictionaryWord.h"
#include "desktop/DictionarySearch.h"
#include "settings/core/StaffAccount.h"
#include "desktop/WorkspaceArea.h"
#include "support/TestRunner.h"

#include <QTest>

class DesktopRecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tabFromRawValue_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("tab"); // -1: no page
        QTest::newRow("raw value") << "Commands" << int(AppTab::Commands);
        QTest::newRow("its title") << "Shortcuts" << -1;
        QTest::newRow("other case") << "commands" << -1;
        QTest::newRow("with a space") << "AI Employee" << int(AppTab::AIEmployee);
        QTest::newRow("empty") << "" << -1;
    }
    void tabFromRawValue()
    {
        QFETCH(QString, raw);
        QFETCH(int, tab);
        const auto found = apptab::fromRawValue(raw);
        QCOMPARE(found ? int(*found) : -1, tab);
    }

    void everyTabRoundTrips()
    {
        QCOMPARE(apptab::allCases().size(), 16);
        for (AppTab tab : apptab::allCases())
            QCOMPARE(apptab::fromRawValue(apptab::rawValue(tab)), std::optional<AppTab>(tab));
        QCOMPARE(apptab::title(AppTab::Transcribe), QStringLiteral("Record"));
        QCOMPARE(apptab::title(AppTab::Commands), QStringLiteral("Shortcuts"));
    }

    void selectedIcons_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("icon");
        QTest::newRow("history keeps its symbol") << int(AppTab::History) << "clock.arrow.circlepath";
        QTest::newRow("home fills") << int(AppTab::Home) << "house.fill";
        QTest::newRow("employee fills inside") << int(AppTab::AIEmployee) << "person.crop.circle.fill.badge.checkmark";
        QTest::newRow("upgrade keeps its symbol") << int(AppTab::Upgrade) << "sparkles";
    }
    void selectedIcons()
    {
        QFETCH(int, tab);
        QFETCH(QString, icon);
        QCOMPARE(apptab::selectedIcon(AppTab(tab)), icon);
    }

    void areaMovesWrap()
    {
        QCOMPARE(workspacearea::moved(WorkspaceArea::Workflows, true), WorkspaceArea::Transcribe);
        QCOMPARE(workspacearea::moved(WorkspaceArea::Transcribe, false), WorkspaceArea::Workflows);
        QCOMPARE(workspacearea::moved(WorkspaceArea::Transcribe, true), WorkspaceArea::Agents);
    }

    void staffAccount_data()
    {
        QTest::addColumn<QString>("staff");
        QTest::addColumn<bool>("hasEmail");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("isStaff");
        QTest::newRow("case and spaces") << "boss@x" << true << " BOSS@x\n" << true;
        QTest::newRow("setting trimmed too") << " Boss@X " << true << "boss@x" << true;
        QTest::newRow("someone else") << "boss@x" << true << "staff@x" << false;
        QTest::newRow("no e-mail") << "boss@x" << false << "" << false;
        QTest::newRow("empty setting, empty e-mail") << "" << true << "" << false;
        QTest::newRow("empty setting") << "" << true << "boss@x" << false;
    }
    void staffAccount()
    {
        QFETCH(QString, staff);
        QFETCH(bool, hasEmail);
        QFETCH(QString, email);
        QFETCH(bool, isStaff);
        const std::optional<QString> address = hasEmail ? std::optional<QString>(email) : std::nullopt;
        QCOMPARE(staffaccount::isStaffAccountEmail(address, staff), isStaff);
    }

    void entriesEqualById()
    {
        QCOMPARE((DictionaryWord{"1", "one", "one", {}}), (DictionaryWord{"1", "other", "x", QStringLiteral("y")}));
        QVERIFY(!(DictionaryWord{"1", "one", "one", {}} == DictionaryWord{"2", "one", "one", {}}));
    }

    void sortByWordIgnoresCaseAndKeepsTies()
    {
        QList<DictionaryWord> entries{
            {"1", "cat", "", {}}, {"2", "Bee", "", {}}, {"3", "ant", "", {}}, {"4", "bee", "", {}}};
        dictionaryword::sortByWord(entries);
        QStringList ids;
        for (const DictionaryWord &e : entries)
            ids << e.id;
        QCOMPARE(ids, (QStringList{"3", "2", "4", "1"}));
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("capitals find a lower-case definition") << "GREETING" << QStringList{"hello"};
        QTest::newRow("shortcut text") << "best regards" << QStringList{"brgds"};
        QTest::newRow("a trailing space is kept") << "new " << QStringList{"new york"};
        QTest::newRow("stored order") << "e" << QStringList{"hello", "new york", "newt", "brgds"};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, words);
        const QList<DictionaryWord> entries{{"1", "hello", "a greeting", {}},
                                            {"2", "new york", "a city", {}},
                                            {"3", "newt", "an animal", {}},
                                            {"4", "brgds", "brgds", QStringLiteral("Best regards")}};
        QStringList found;
        for (const DictionaryResult &r : dictionarysearch::search(entries, query)) {
            found << r.word;
            QCOMPARE(r.partOfSpeech, r.word.contains(' ') ? QStringLiteral("phrase") : QStringLiteral("noun"));
            QVERIFY(!r.phonetic && r.examples.isEmpty() && !r.id.isNull());
        }
        QCOMPARE(found, words);
    }
};

VANTORIX_TEST(DesktopRecordsTest)
#include "tst_DesktopRecords.moc"

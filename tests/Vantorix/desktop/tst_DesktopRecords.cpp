// The desktop window's vocabulary: pages by raw value, the staff check, the
// dictionary's order and its local search, the AI employees' display order.

#include "desktop/AppTab.h"
#include "desktop/DictionaryWord.h"
#include "desktop/DictionarySearch.h"
#include "desktop/EmployeeOrder.h"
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

    // Each employee "id pinned minutes-ago name" ("-": never messaged).
    void employeeOrder_data()
    {
        QTest::addColumn<QStringList>("employees");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("empty") << QStringList{} << QStringList{};
        QTest::newRow("one") << QStringList{"a 0 - Ada"} << QStringList{"a"};
        QTest::newRow("pinned, never messaged, first") << QStringList{"a 0 1 Ada", "b 1 - Bo"} << QStringList{"b", "a"};
        QTest::newRow("newest first") << QStringList{"a 0 9 Ada", "b 0 2 Bo", "c 0 5 Cy"} << QStringList{"b", "c", "a"};
        QTest::newRow("messaged before never, whatever the name")
            << QStringList{"a 0 - Aa", "z 0 30 Zz"} << QStringList{"z", "a"};
        QTest::newRow("names ignore case")
            << QStringList{"b 0 - bert", "a 0 - Anna", "c 0 - Carl"} << QStringList{"a", "b", "c"};
        QTest::newRow("same time keeps the stored order")
            << QStringList{"z 0 4 Zed", "a 0 4 Abe"} << QStringList{"z", "a"};
        QTest::newRow("equal names keep the stored order")
            << QStringList{"2 0 - ada", "1 0 - Ada"} << QStringList{"2", "1"};
    }
    void employeeOrder()
    {
        QFETCH(QStringList, employees);
        QFETCH(QStringList, order);
        const QDateTime now(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
        QList<AIEmployee> list;
        for (const QString &spec : employees) {
            const QStringList f = spec.split(QLatin1Char(' '));
            AIEmployee e;
            e.id = f[0];
            e.isPinned = f[1] == QLatin1String("1");
            if (f[2] != QLatin1String("-"))
                e.lastMessageAt = now.addSecs(-60 * f[2].toInt());
            e.name = f[3];
            list.append(e);
        }
        QStringList ids;
        for (const AIEmployee &e : employeeorder::sortedForDisplay(list))
            ids << e.id;
        QCOMPARE(ids, order);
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

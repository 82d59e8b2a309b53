// The sidebar's lists and names: the More group by its switches, the row
// shown as selected, the area that follows the page, the name made from an
// e-mail address, the plan line and the quick row's words.

#include "desktop/DesktopSettings.h"
#include "desktop/QuickRowTexts.h"
#include "desktop/SidebarRules.h"
#include "desktop/SidebarState.h"
#include "support/TestRunner.h"

#include "platform/UserDefaults.h"

#include <QTest>

using sidebarrules::PageSwitches;

class SidebarRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void moreTabs_data()
    {
        QTest::addColumn<QStringList>("on");
        QTest::addColumn<bool>("staff");
        QTest::addColumn<QStringList>("tabs");
        QTest::newRow("all off") << QStringList{} << true << QStringList{};
        QTest::newRow("lists alone") << QStringList{"lists"} << false << QStringList{"Lists"};
        QTest::newRow("table order") << QStringList{"lists", "chat", "reader", "record"} << false
                                     << QStringList{"Transcribe", "Reader", "Chat", "Lists"};
        QTest::newRow("contacts, not staff") << QStringList{"contacts"} << false << QStringList{};
        QTest::newRow("contacts, staff") << QStringList{"contacts", "lists"} << true
                                         << QStringList{"Contacts", "Lists"};
    }
    void moreTabs()
    {
        QFETCH(QStringList, on);
        QFETCH(bool, staff);
        QFETCH(QStringList, tabs);
        UserDefaults defaults;
        using namespace desktopsettings;
        settings::write(defaults, kShowRecord, on.contains("record"));
        settings::write(defaults, kShowReader, on.contains("reader"));
        settings::write(defaults, kShowChat, on.contains("chat"));
        settings::write(defaults, kShowContacts, on.contains("contacts"));
        settings::write(defaults, kShowLists, on.contains("lists"));
        QStringList names;
        for (AppTab tab : sidebarrules::moreTabs(PageSwitches::read(defaults), staff))
            names << apptab::rawValue(tab);
        QCOMPARE(names, tabs);
    }

    void fixedRowsEndWithSettings()
    {
        QCOMPARE(sidebarrules::transcribeRows().last(), AppTab::Settings);
        QCOMPARE(sidebarrules::settingsHint(), QStringLiteral("Ctrl+,"));
        QCOMPARE(sidebarrules::highlightedTab(AppTab::Analytics), AppTab::Home);
        QCOMPARE(sidebarrules::highlightedTab(AppTab::Dictionary), AppTab::Dictionary);
    }

    void stateFollowsThePage()
    {
        const QList<AppTab> more{AppTab::Reader};
        SidebarState state;
        state.follow(AppTab::AIEmployee, more);
        QCOMPARE(state.activeArea(), WorkspaceArea::Agents);
        QCOMPARE(state.shownArea(false), WorkspaceArea::Transcribe); // picker off: the pages
        state.follow(AppTab::Settings, more); // Settings keeps the area
        QCOMPARE(state.activeArea(), WorkspaceArea::Agents);
        state.follow(AppTab::Reader, more); // a More page opens the group
        QVERIFY(state.showMoreTools());
        QCOMPARE(state.activeArea(), WorkspaceArea::Transcribe);
        state.toggleMore();
        state.follow(AppTab::Reader, {}); // only the header closes it; nothing reopens it here
        QVERIFY(!state.showMoreTools());
        state.follow(AppTab::Workflows, more);
        QCOMPARE(state.shownArea(true), WorkspaceArea::Workflows);
    }

    void nameFromEmail_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("name");
        QTest::newRow("two words") << "ada.lovelace@x.org"
                                   << "Ada Lovelace";
        QTest::newRow("three words, two kept") << "a_b-c@x"
                                               << "A B";
        QTest::newRow("case folded") << "JOHN@x"
                                     << "John";
        QTest::newRow("only @") << "@"
                                << "@";
        QTest::newRow("only separators") << "._-@x"
                                         << "._-@x";
        QTest::newRow("no @") << "plain"
                              << "Plain";
    }
    void nameFromEmail()
    {
        QFETCH(QString, email);
        QFETCH(QString, name);
        QCOMPARE(sidebarrules::nameFromEmail(email), name);
    }

    void planLine_data()
    {
        QTest::addColumn<bool>("pro");
        QTest::addColumn<bool>("upgrade");
        QTest::addColumn<QString>("line");
        QTest::newRow("pro") << true << false << "Pro plan";
        QTest::newRow("free") << false << true << "Free plan";
        QTest::newRow("unknown") << false << false << "";
    }
    void planLine()
    {
        QFETCH(bool, pro);
        QFETCH(bool, upgrade);
        QFETCH(QString, line);
        QCOMPARE(sidebarrules::planLine(pro, upgrade), line);
    }

    void quickRowWords_data()
    {
        QTest::addColumn<QStringList>("dictation");
        QTest::addColumn<QStringList>("chat");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("menu key")
            << QStringList{"Menu"} << QStringList{"Menu", "Shift"}
            << QString::fromUtf8(
                   "Hold Menu to dictate, Menu Shift to chat. Click to change them in Settings › Shortcuts.");
        QTest::newRow("no keys") << QStringList{} << QStringList{}
                                 << QString::fromUtf8(
                                        "Hold  to dictate,  to chat. Click to change them in Settings › Shortcuts.");
    }
    void quickRowWords()
    {
        QFETCH(QStringList, dictation);
        QFETCH(QStringList, chat);
        QFETCH(QString, tooltip);
        QCOMPARE(quickrowtexts::shortcutsTooltip(dictation, chat), tooltip);
    }

    void placementNames()
    {
        QCOMPARE(quickrowtexts::placementName(floatingbarplacement::fromRawValue("bogus")), QStringLiteral("Island"));
        QCOMPARE(quickrowtexts::designTooltip(FloatingBarPlacement::Bottom),
                 QString::fromUtf8("Design: Floating. Click to choose another in Settings › General."));
        QCOMPARE(quickrowtexts::shortcutsAccessibleValue("Menu", "Set Shortcut"),
                 QStringLiteral("Dictation Menu, chat Set Shortcut"));
    }
};

VANTORIX_TEST(SidebarRulesTest)
#include "tst_SidebarRules.moc"

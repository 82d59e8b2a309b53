// The Chat Hub's rules: the search over names and roles, the empty list's
// text, the pickers' titles over the loaded contexts, the sidebar's dragged
// width; and the employee row's badge and status line.

#include "chatviews/ChatHubRules.h"

#include "support/TestRunner.h"

#include <QTest>

namespace {

AIEmployee hubEmployee(const QString &name, const QString &role)
{
    AIEmployee e;
    e.id = name.toLower();
    e.name = name;
    e.role = role;
    return e;
}

VantorixContexts twoCompanies(std::optional<QString> active)
{
    VantorixContexts c;
    c.companies = {VantorixCompany{"c1", "Alpha", {}, {}}, VantorixCompany{"c2", "Beta", {}, {}}};
    c.active_company_id = std::move(active);
    return c;
}

} // namespace

class ChatHubRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void search_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("names");
        const QStringList all{"Anna", "Bob", "Cleo", "Dan", "JOANNA"}; // by name
        QTest::newRow("empty") << "" << all;
        QTest::newRow("spaces only") << "   \t" << all;
        QTest::newRow("ann") << "ann" << QStringList{"Anna", "Cleo", "Dan", "JOANNA"};
        QTest::newRow("ann and a space") << "ann " << QStringList{"Dan"};
        QTest::newRow("upper case") << "BOB" << QStringList{"Bob"};
        QTest::newRow("nobody") << "zzz" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, names);
        const QList<AIEmployee> employees{hubEmployee("Anna", "Sales"), hubEmployee("Bob", "Support"),
                                          hubEmployee("JOANNA", "Design"), hubEmployee("Cleo", "Annual reports"),
                                          hubEmployee("Dan", "Plann ing")};
        QStringList got;
        for (const AIEmployee &e : chathub::filteredEmployees(employees, search))
            got << e.name;
        QCOMPARE(got, names);
    }

    void emptyListText()
    {
        QCOMPARE(chathub::emptyListText(QString()), QStringLiteral("No teammates yet"));
        QCOMPARE(chathub::emptyListText(QStringLiteral("  ")), QStringLiteral("No matches"));
    }

    void companyTitle_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("selectedBefore");
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("title");
        QTest::newRow("not loaded") << false << "all"
                                    << ""
                                    << "All companies";
        QTest::newRow("active c2 over all") << true << "all"
                                            << "c2"
                                            << "Beta";
        QTest::newRow("active unknown") << true << "all"
                                        << "c9"
                                        << "Company";
        QTest::newRow("no active keeps choice") << true << "c1"
                                                << ""
                                                << "Alpha";
    }
    void companyTitle()
    {
        QFETCH(bool, loaded);
        QFETCH(QString, selectedBefore);
        QFETCH(QString, active);
        QFETCH(QString, title);
        std::optional<VantorixContexts> contexts;
        QString selected = selectedBefore;
        if (loaded) {
            contexts = twoCompanies(active.isEmpty() ? std::nullopt : std::optional<QString>(active));
            selected = chathub::companyAfterLoad(*contexts, selected);
        }
        QCOMPARE(chathub::companyTitle(contexts, selected), title);
    }

    void workspaceTitle()
    {
        QCOMPARE(chathub::workspaceTitle(std::nullopt, "personal"), QStringLiteral("Personal"));
        VantorixContexts c;
        QCOMPARE(chathub::workspaceOptions(c).size(), 1);
        c.workspaces = {VantorixWorkspace{"w1", "Acme", {}}};
        QCOMPARE(chathub::workspaceTitle(c, "personal"), QStringLiteral("Personal"));
        QCOMPARE(chathub::workspaceTitle(c, "w1"), QStringLiteral("Acme"));
    }

    void sidebarWidth_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("width");
        QTest::newRow("right 500") << 300.0 << 500.0 << 520.0;
        QTest::newRow("left 200") << 300.0 << -200.0 << 220.0;
        QTest::newRow("within") << 300.0 << 40.5 << 340.5;
    }
    void sidebarWidth()
    {
        QFETCH(double, start);
        QFETCH(double, dx);
        QFETCH(double, width);
        QCOMPARE(chathub::draggedSidebarWidth(start, dx), width);
    }

    void rowBadge_data()
    {
        QTest::addColumn<qint64>("unread");
        QTest::addColumn<QString>("badge");
        QTest::newRow("none") << qint64(0) << "";
        QTest::newRow("seven") << qint64(7) << "7";
        QTest::newRow("ninety-nine") << qint64(99) << "99";
        QTest::newRow("capped") << qint64(250) << "99";
    }
    void rowBadge()
    {
        QFETCH(qint64, unread);
        QFETCH(QString, badge);
        QCOMPARE(employeerow::badgeText(unread).value_or(QString()), badge);
        QCOMPARE(employeerow::badgeText(unread).has_value(), !badge.isEmpty());
    }

    void rowStatusLine()
    {
        AIEmployee e = hubEmployee("Ann", "Sales");
        QCOMPARE(employeerow::statusText(e), QStringLiteral("Sales"));
        e.status = EmployeeStatus::NeedsHuman;
        QCOMPARE(employeerow::statusText(e), QStringLiteral("Needs you"));
        QVERIFY(!employeerow::showsActivity(e.status));
        e.status = EmployeeStatus::Listening;
        QCOMPARE(employeerow::statusText(e), QStringLiteral("Listening…"));
        QVERIFY(employeerow::showsActivity(e.status));
    }
};

VANTORIX_TEST(ChatHubRulesTest)
#include "tst_ChatHubRules.moc"

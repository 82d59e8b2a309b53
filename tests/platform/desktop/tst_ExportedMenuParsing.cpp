// Exported menus as another application sends them, made into entries with
// bounds: labels, bus names and object paths a window names, GMenuModel
// menus (sections, submenus, loops, floods, actions that are missing or
// disabled, targets) and dbusmenu layouts (levels, floods, hidden items,
// submenus filled late).

#include "platform/desktop/linux/ExportedMenuParsing.h"

#include "support/TestRunner.h"

#include <QTest>

using namespace exportedmenus;

namespace {

// Each leaf as its titles joined by "/", a submenu with nothing in it ending in "/".
void flattenInto(const QList<ExportedMenuEntry> &entries, const QString &prefix, QStringList &out)
{
    for (const ExportedMenuEntry &e : entries) {
        const QString path = prefix.isEmpty() ? e.title : prefix + QLatin1Char('/') + e.title;
        if (e.children.isEmpty())
            out << (e.target.kind == ExportedMenuTarget::Kind::None ? path + QLatin1Char('/') : path);
        else
            flattenInto(e.children, path, out);
    }
}

QStringList flat(const QList<ExportedMenuEntry> &entries)
{
    QStringList out;
    flattenInto(entries, {}, out);
    return out;
}

int deepest(const QList<ExportedMenuEntry> &entries)
{
    int most = 0;
    for (const ExportedMenuEntry &e : entries)
        most = std::max(most, 1 + deepest(e.children));
    return most;
}

GMenuItem action(const QString &label, const QString &name, const QVariant &target = {})
{
    GMenuItem item;
    item.label = label;
    item.action = name;
    item.target = target;
    return item;
}

GMenuItem link(const QString &label, uint group, uint menu, bool section = false)
{
    GMenuItem item;
    item.label = label;
    (section ? item.section : item.submenu) = GMenuId{group, menu};
    return item;
}

GMenuSource source()
{
    GMenuSource s;
    s.service = QStringLiteral(":1.7");
    s.pid = 77;
    s.applicationPath = QStringLiteral("/org/example/App");
    s.windowPath = QStringLiteral("/org/example/App/window/1");
    s.applicationActions = {{QStringLiteral("a"), true}, {QStringLiteral("off"), false}};
    s.windowActions = {{QStringLiteral("w"), true}};
    return s;
}

enum class GMenuShape { SectionLoop, SubmenuLoop, Flood, Titles, Actions, Sections };

GMenuMenus gmenuOf(GMenuShape shape)
{
    GMenuMenus m;
    switch (shape) {
    case GMenuShape::SectionLoop:
        // A section that is the menu itself.
        m[{0, 0}] = {link(QString(), 0, 0, true), action("A", "app.a")};
        break;
    case GMenuShape::SubmenuLoop:
        m[{0, 0}] = {link("Loop", 0, 0)};
        break;
    case GMenuShape::Flood: {
        m[{0, 0}] = {link("Big", 1, 0)};
        QList<GMenuItem> many;
        for (int i = 0; i < 5000; ++i)
            many << action(QStringLiteral("Item %1").arg(i), "app.a");
        m[{1, 0}] = many;
        break;
    }
    case GMenuShape::Titles:
        m[{0, 0}] = {link("_Menu", 1, 0)};
        m[{1, 0}] = {action(QString(200, QLatin1Char('x')), "app.a"), action(QString(201, QLatin1Char('y')), "app.a"),
                     action("   ", "app.a"), action("Save__As", "app.a"), action(QString(), "app.a")};
        break;
    case GMenuShape::Actions: {
        m[{0, 0}] = {link("Menu", 1, 0)};
        GMenuItem unusable = action("Struct Target", "app.a");
        unusable.targetUsable = false;
        m[{1, 0}] = {action("App", "app.a"),
                     action("Off", "app.off"),
                     action("Missing", "app.gone"),
                     action("Window", "win.w", "t"),
                     action("Other", "unity.a"),
                     action("None", QString()),
                     unusable,
                     action("Bare", "a")};
        break;
    }
    case GMenuShape::Sections:
        m[{0, 0}] = {link("Menu", 1, 0)};
        m[{1, 0}] = {link(QString(), 1, 1, true), link("Sub", 2, 0), link(QString(), 1, 2, true)};
        m[{1, 1}] = {action("One", "app.a")};
        m[{1, 2}] = {action("Two", "app.a")};
        m[{2, 0}] = {action("Three", "app.a")};
        break;
    }
    return m;
}

DbusmenuNode dbusItem(int id, const QString &label, QVariantMap more = {})
{
    DbusmenuNode n;
    n.id = id;
    n.properties = more;
    n.properties.insert(QStringLiteral("label"), label);
    return n;
}

enum class DbusmenuShape { Chain, Flood, Kinds, Unfilled };

DbusmenuNode dbusmenuOf(DbusmenuShape shape)
{
    DbusmenuNode root;
    switch (shape) {
    case DbusmenuShape::Chain: {
        // Ten levels, each the only child of the one above.
        DbusmenuNode node = dbusItem(10, "Leaf");
        for (int level = 9; level >= 1; --level) {
            DbusmenuNode parent = dbusItem(level, QStringLiteral("L%1").arg(level));
            parent.children = {node};
            node = parent;
        }
        root.children = {node};
        break;
    }
    case DbusmenuShape::Flood: {
        DbusmenuNode big = dbusItem(1, "Big");
        for (int i = 0; i < 5000; ++i)
            big.children << dbusItem(100 + i, QStringLiteral("Item %1").arg(i));
        root.children = {big};
        break;
    }
    case DbusmenuShape::Kinds: {
        DbusmenuNode menu = dbusItem(1, "_Edit");
        menu.children = {
            dbusItem(2, "Undo", {{"shortcut", "Control+z"}}),        dbusItem(3, "Hidden", {{"visible", false}}),
            dbusItem(4, QString(), {{"type", "separator"}}),         dbusItem(5, "Off", {{"enabled", false}}),
            dbusItem(6, "Later", {{"children-display", "submenu"}}), dbusItem(7, "Not A Flag", {{"visible", "no"}})};
        root.children = {menu};
        break;
    }
    case DbusmenuShape::Unfilled: {
        DbusmenuNode file = dbusItem(1, "File", {{"children-display", "submenu"}});
        DbusmenuNode edit = dbusItem(2, "Edit");
        edit.children = {dbusItem(3, "Recent", {{"children-display", "submenu"}}), dbusItem(4, "Undo")};
        DbusmenuNode gone = dbusItem(5, "Gone", {{"children-display", "submenu"}, {"visible", false}});
        root.children = {file, edit, gone};
        break;
    }
    }
    return root;
}

} // namespace

Q_DECLARE_METATYPE(GMenuShape)
Q_DECLARE_METATYPE(DbusmenuShape)

class ExportedMenuParsingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void labels_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::newRow("mnemonic") << "_File"
                                  << "File";
        QTest::newRow("inner mnemonic") << "Save _As"
                                        << "Save As";
        QTest::newRow("doubled underscore") << "snake__case"
                                            << "snake_case";
        QTest::newRow("control characters") << "Two\nLines\tand\x01more"
                                            << "Two Lines and more";
        QTest::newRow("spaces") << "  Open   Recent  "
                                << "Open Recent";
        QTest::newRow("only a mnemonic") << "_"
                                         << "";
    }
    void labels()
    {
        QFETCH(QString, label);
        QFETCH(QString, shown);
        QCOMPARE(plainLabel(label), shown);
    }

    void namesAWindowGives_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("busName");
        QTest::addColumn<bool>("objectPath");
        QTest::newRow("unique name") << ":1.42" << true << false;
        QTest::newRow("well-known name") << "org.kde.StatusNotifierItem-12-1" << true << false;
        QTest::newRow("one element") << "example" << false << false;
        QTest::newRow("element starting with a digit") << "org.1example" << false << false;
        QTest::newRow("empty element") << "org..example" << false << false;
        QTest::newRow("space") << "org.exa mple" << false << false;
        QTest::newRow("too long") << "org." + QString(252, 'a') << false << false;
        QTest::newRow("longest") << "org." + QString(251, 'a') << true << false;
        QTest::newRow("path") << "/org/gtk/Application/anonymous/menus/menubar" << false << true;
        QTest::newRow("root path") << "/" << false << true;
        QTest::newRow("trailing slash") << "/org/" << false << false;
        QTest::newRow("double slash") << "/org//gtk" << false << false;
        QTest::newRow("dash in path") << "/org/my-app" << false << false;
        QTest::newRow("relative") << "org/gtk" << false << false;
        QTest::newRow("path too long") << "/" + QString(1024, 'a') << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void namesAWindowGives()
    {
        QFETCH(QString, text);
        QFETCH(bool, busName);
        QFETCH(bool, objectPath);
        QCOMPARE(isValidBusName(text), busName);
        QCOMPARE(isValidObjectPath(text), objectPath);
    }

    void gmenuModels_data()
    {
        QTest::addColumn<GMenuShape>("shape");
        QTest::addColumn<QStringList>("firstEntries");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("levels");
        // The loop is followed to the section nesting limit, then stops.
        QTest::newRow("section loop") << GMenuShape::SectionLoop << QStringList{"A", "A"} << 5 << 1;
        QTest::newRow("submenu loop") << GMenuShape::SubmenuLoop << QStringList{"Loop/Loop/Loop/"} << 1 << 3;
        // 600 items looked at in all: the submenu's item and 599 of its own.
        QTest::newRow("flood") << GMenuShape::Flood << QStringList{"Big/Item 0", "Big/Item 1"} << 599 << 2;
        QTest::newRow("titles") << GMenuShape::Titles << QStringList{"Menu/" + QString(200, 'x'), "Menu/Save_As"} << 2
                                << 2;
        // Enabled or not as the group says; missing actions, other groups,
        // bare names and targets that are no plain value are left out.
        QTest::newRow("actions") << GMenuShape::Actions << QStringList{"Menu/App", "Menu/Off", "Menu/Window"} << 3 << 2;
        QTest::newRow("sections in place")
            << GMenuShape::Sections << QStringList{"Menu/One", "Menu/Sub/Three", "Menu/Two"} << 3 << 3;
    }
    void gmenuModels()
    {
        QFETCH(GMenuShape, shape);
        QFETCH(QStringList, firstEntries);
        QFETCH(int, entries);
        QFETCH(int, levels);
        const QList<ExportedMenuEntry> read = gmenuEntries(gmenuOf(shape), source());
        const QStringList all = flat(read);
        QCOMPARE(all.mid(0, firstEntries.size()), firstEntries);
        QCOMPARE(all.size(), entries);
        QCOMPARE(deepest(read), levels);
    }

    void gmenuTargets()
    {
        const QList<ExportedMenuEntry> read = gmenuEntries(gmenuOf(GMenuShape::Actions), source());
        const QList<ExportedMenuEntry> &items = read.first().children;
        QCOMPARE(items.size(), 3);
        QVERIFY(items.at(0).enabled);
        QVERIFY(!items.at(1).enabled);
        const ExportedMenuTarget &app = items.at(0).target;
        QCOMPARE(app.kind, ExportedMenuTarget::Kind::Action);
        QCOMPARE(app.service, QStringLiteral(":1.7"));
        QCOMPARE(app.pid, qint64(77));
        QCOMPARE(app.path, QStringLiteral("/org/example/App"));
        QCOMPARE(app.action, QStringLiteral("a"));
        QVERIFY(app.parameter.isEmpty());
        const ExportedMenuTarget &win = items.at(2).target;
        QCOMPARE(win.path, QStringLiteral("/org/example/App/window/1"));
        QCOMPARE(win.action, QStringLiteral("w"));
        QCOMPARE(win.parameter, QVariantList{QStringLiteral("t")});
    }

    // The groups that links name and that are not read, asked for once each.
    void missingGroups_data()
    {
        QTest::addColumn<int>("linked");
        QTest::addColumn<int>("asked");
        QTest::newRow("two") << 2 << 2;
        QTest::newRow("at the limit") << 32 << 32;
        QTest::newRow("past the limit") << 50 << 32;
    }
    void missingGroups()
    {
        QFETCH(int, linked);
        QFETCH(int, asked);
        GMenuMenus m;
        QList<GMenuItem> top;
        for (int g = 1; g <= linked; ++g) {
            top << link(QStringLiteral("M%1").arg(g), uint(g), 0);
            top << link(QStringLiteral("Again %1").arg(g), uint(g), 1);
        }
        m[{0, 0}] = top;
        const QList<uint> missing = missingGMenuGroups(m);
        QCOMPARE(missing.size(), asked);
        QCOMPARE(missing.first(), 1u);
        QCOMPARE(missing.last(), uint(asked));
        // Once read, a group is no longer missing.
        m[{1, 0}] = {action("X", "app.a")};
        m[{1, 1}] = {};
        QVERIFY(!missingGMenuGroups(m).contains(1u));
    }

    void dbusmenuLayouts_data()
    {
        QTest::addColumn<DbusmenuShape>("shape");
        QTest::addColumn<QStringList>("firstEntries");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("levels");
        QTest::newRow("ten levels") << DbusmenuShape::Chain << QStringList{"L1/L2/L3/"} << 1 << 3;
        QTest::newRow("flood") << DbusmenuShape::Flood << QStringList{"Big/Item 0"} << 599 << 2;
        // Hidden items and separators are left out; a disabled item stays
        // (the reader leaves it out), a submenu not filled yet has nothing.
        QTest::newRow("kinds") << DbusmenuShape::Kinds
                               << QStringList{"Edit/Undo", "Edit/Off", "Edit/Later/", "Edit/Not A Flag"} << 4 << 2;
    }
    void dbusmenuLayouts()
    {
        QFETCH(DbusmenuShape, shape);
        QFETCH(QStringList, firstEntries);
        QFETCH(int, entries);
        QFETCH(int, levels);
        const QList<ExportedMenuEntry> read = dbusmenuEntries(dbusmenuOf(shape), QStringLiteral(":1.9"),
                                                              QStringLiteral("/MenuBar"), 99);
        const QStringList all = flat(read);
        QCOMPARE(all.mid(0, firstEntries.size()), firstEntries);
        QCOMPARE(all.size(), entries);
        QCOMPARE(deepest(read), levels);
    }

    void dbusmenuItems()
    {
        const QList<ExportedMenuEntry> read = dbusmenuEntries(dbusmenuOf(DbusmenuShape::Kinds), QStringLiteral(":1.9"),
                                                              QStringLiteral("/MenuBar"), 99);
        const ExportedMenuEntry &undo = read.first().children.first();
        QCOMPARE(undo.shortcut, QStringLiteral("Control+z"));
        QVERIFY(undo.enabled);
        QCOMPARE(undo.target.kind, ExportedMenuTarget::Kind::Item);
        QCOMPARE(undo.target.itemId, 2);
        QCOMPARE(undo.target.service, QStringLiteral(":1.9"));
        QCOMPARE(undo.target.path, QStringLiteral("/MenuBar"));
        QCOMPARE(undo.target.pid, qint64(99));
        QVERIFY(!read.first().children.at(1).enabled);
        QCOMPARE(read.first().children.at(2).target.kind, ExportedMenuTarget::Kind::None);
    }

    // The submenus to ask to fill themselves: shown, empty, marked as submenus.
    void unfilledSubmenus()
    {
        QCOMPARE(unfilledDbusmenuSubmenus(dbusmenuOf(DbusmenuShape::Unfilled)), (QList<int>{1, 3}));
        QCOMPARE(unfilledDbusmenuSubmenus(dbusmenuOf(DbusmenuShape::Kinds)), QList<int>{6});
        DbusmenuNode many;
        for (int i = 0; i < 100; ++i)
            many.children << dbusItem(i, "M", {{"children-display", "submenu"}});
        QCOMPARE(unfilledDbusmenuSubmenus(many).size(), Limits{}.maxGroups);
    }
};

VANTORIX_TEST(ExportedMenuParsingTest)
#include "tst_ExportedMenuParsing.moc"

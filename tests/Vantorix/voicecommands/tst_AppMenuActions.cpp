// The menu reader over an accessibility tree in memory: which items become
// commands (skipped menus and titles, separators, disabled items, submenus
// and the depth limit, the 140 cap), the shortcut's words, the 30 s reuse of
// a reading per process, and pressing; a spoken menu command classified by
// the stand-in with the commands read and pressed through the executor.

#include "TallyformRig.h"

#include "voicecommands/AppMenuActions.h"
#include "voicecommands/RoutingDispatcher.h"
#include "voicecommands/VoiceActionExecutor.h"

#include "platform/Clock.h"
#include "platform/desktop/memory/MemoryAccessibility.h"
#include "platform/desktop/memory/MemoryAccessibleTree.h"
#include "platform/desktop/memory/SimulatedDesktop.h"

#include "support/TestRunner.h"

#include <QTest>

namespace {

using Node = MemoryAccessibleTree::NodePtr;
constexpr qint64 kPid = 4242;

// Menus as one toolkit lays them out: a menu bar of items, each item holding
// a popup menu element whose children are the entries.
struct MenuTree {
    MemoryAccessibleTree &tree;
    Node bar;

    explicit MenuTree(MemoryAccessibleTree &t, qint64 pid = kPid) : tree(t)
    {
        Node window = tree.addWindow(pid, {{"AXTitle", "Notes"}});
        Node toolbar = MemoryAccessibleTree::addChild(window, {{"AXRole", "AXToolbar"}});
        MemoryAccessibleTree::addChild(toolbar, {{"AXRole", "AXButton"}, {"AXTitle", "Bold"}});
        bar = MemoryAccessibleTree::addChild(window, {{"AXRole", "AXMenuBar"}});
    }
    static Node menuUnder(const Node &parent, const QString &title)
    {
        Node item = MemoryAccessibleTree::addChild(parent, {{"AXRole", "AXMenuItem"}, {"AXTitle", title}});
        return MemoryAccessibleTree::addChild(item, {{"AXRole", "AXMenu"}, {"AXTitle", title}});
    }
    Node menu(const QString &title) { return menuUnder(bar, title); }
    static Node item(const Node &menu, const QString &title, const QString &keys = {},
                     std::optional<bool> enabled = true)
    {
        QMap<QString, QString> attributes{{"AXRole", "AXMenuItem"}, {"AXTitle", title}};
        if (!keys.isEmpty())
            attributes.insert("AXKeyShortcut", keys);
        Node n = MemoryAccessibleTree::addChild(menu, attributes);
        if (enabled)
            n->flags.insert("AXEnabled", *enabled);
        n->actions = {"Press"};
        return n;
    }
};

QStringList pathsOf(const QList<AppMenuAction> &actions)
{
    QStringList out;
    for (const AppMenuAction &a : actions)
        out << a.path;
    return out;
}

QString path(std::initializer_list<const char *> titles)
{
    QStringList parts;
    for (const char *t : titles)
        parts << QString::fromUtf8(t);
    return parts.join(QString::fromUtf8(" \u203A "));
}

struct ReaderRig {
    SimulatedDesktop desktop;
    MemoryAccessibility accessibility{desktop};
    ManualClock clock;
    std::optional<RunningApplication> front = RunningApplication{kPid, "Notes", "notes", {}, 7};
    AppMenuActions reader{AppMenuActions::Services{accessibility, clock, 99, [this] { return front; }}};
    MemoryAccessibleTree &tree() { return desktop.tree(); }
};

} // namespace

class AppMenuActionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void whichItemsBecomeCommands()
    {
        MemoryAccessibleTree tree;
        MenuTree m(tree);
        Node file = m.menu("File");
        MenuTree::item(file, "New Note", "<Control>n");
        MenuTree::item(file, ""); // a separator
        MenuTree::item(file, " \tOpen…  ", "<Control>o"); // trimmed
        MenuTree::item(file, "Export", {}, false); // disabled: not listed
        MenuTree::item(file, "Print", {}, std::nullopt); // state unreadable: listed
        MenuTree::item(file, "Quit Notes", "<Control>q");
        MenuTree::item(file, "Restart…");
        MenuTree::item(file, "Empty"); // "Empty Trash" is the whole prefix
        Node recent = MenuTree::menuUnder(file, "Recent");
        MenuTree::item(recent, "Shopping.txt");
        Node more = MenuTree::menuUnder(recent, "More");
        Node deeper = MenuTree::menuUnder(more, "Deeper"); // a fourth level: never read
        MenuTree::item(deeper, "Too Deep");
        MenuTree::item(more, "Archive.txt");
        MenuTree::menuUnder(file, "Templates"); // its submenu is empty: a command
        Node help = m.menu("Help");
        MenuTree::item(help, "About Notes");
        Node untitled = m.menu("");
        MenuTree::item(untitled, "Hidden");
        Node edit = m.menu("Edit");
        MenuTree::item(edit, "Redo", "<Control><Shift>z");

        const QList<AppMenuAction> actions = AppMenuActions::readMenuBar(tree, kPid);
        QCOMPARE(pathsOf(actions),
                 (QStringList{path({"File", "New Note"}), path({"File", "Open…"}), path({"File", "Print"}),
                              path({"File", "Empty"}), path({"File", "Recent", "Shopping.txt"}),
                              path({"File", "Recent", "More", "Archive.txt"}), path({"File", "Templates"}),
                              path({"Edit", "Redo"})}));
        QCOMPARE(actions.at(0).titles, (QStringList{"File", "New Note"}));
        QCOMPARE(actions.at(0).shortcut, QStringLiteral("Ctrl+N"));
        QCOMPARE(actions.at(2).shortcut, QString());
        QCOMPARE(actions.last().shortcut, QStringLiteral("Ctrl+Shift+Z"));
        for (const AppMenuAction &a : actions)
            QVERIFY(a.enabled && a.element);
    }

    // Entries listed right under the menu bar's items (another toolkit's
    // layout), and no menu bar at all.
    void otherLayoutsAndNoMenuBar()
    {
        MemoryAccessibleTree tree;
        MenuTree m(tree);
        Node file = MemoryAccessibleTree::addChild(m.bar, {{"AXRole", "AXMenu"}, {"AXTitle", "File"}});
        MenuTree::item(file, "New", "n;<Alt>f:n;<Primary>n");
        Node recent = MemoryAccessibleTree::addChild(file, {{"AXRole", "AXMenu"}, {"AXTitle", "Recent"}});
        MenuTree::item(recent, "a.txt");
        QCOMPARE(pathsOf(AppMenuActions::readMenuBar(tree, kPid)),
                 (QStringList{path({"File", "New"}), path({"File", "Recent", "a.txt"})}));
        QCOMPARE(AppMenuActions::readMenuBar(tree, kPid).first().shortcut, QStringLiteral("Ctrl+N"));

        MemoryAccessibleTree bare;
        bare.addWindow(kPid, {{"AXTitle", "Terminal"}});
        QVERIFY(AppMenuActions::readMenuBar(bare, kPid).isEmpty());
        QVERIFY(AppMenuActions::readMenuBar(bare, kPid + 1).isEmpty());
    }

    void atMost140InMenuOrder()
    {
        MemoryAccessibleTree tree;
        MenuTree m(tree);
        for (const char *title : {"First", "Second"}) {
            Node menu = m.menu(title);
            for (int i = 1; i <= 100; ++i)
                MenuTree::item(menu, QStringLiteral("Item %1").arg(i));
        }
        const QList<AppMenuAction> actions = AppMenuActions::readMenuBar(tree, kPid);
        QCOMPARE(actions.size(), AppMenuActions::kMaxItems);
        QCOMPARE(actions.at(99).path, path({"First", "Item 100"}));
        QCOMPARE(actions.last().path, path({"Second", "Item 40"}));
    }

    void shortcutWords_data()
    {
        QTest::addColumn<QString>("binding");
        QTest::addColumn<QString>("shown");
        QTest::newRow("control") << "<Control>s"
                                 << "Ctrl+S";
        QTest::newRow("all, in order") << "<Shift><Alt><Super><Control>s"
                                       << "Super+Ctrl+Alt+Shift+S";
        QTest::newRow("primary") << "<Primary>q"
                                 << "Ctrl+Q";
        QTest::newRow("plain text form") << "Ctrl+Shift+s"
                                         << "Ctrl+Shift+S";
        QTest::newRow("plus key") << "Ctrl++"
                                  << "Ctrl++";
        QTest::newRow("named key") << "<Control>Delete"
                                   << "Ctrl+Delete";
        QTest::newRow("key alone") << "F5"
                                   << "F5";
        QTest::newRow("triple") << "s;<Alt>f:s;<Control><Alt>s"
                                << "Ctrl+Alt+S";
        QTest::newRow("triple without accelerator") << "s;<Alt>f:s;"
                                                    << "";
        QTest::newRow("none") << ""
                              << "";
        QTest::newRow("modifier alone") << "<Control>"
                                        << "";
        QTest::newRow("unknown modifier") << "Hyper+x"
                                          << "";
    }
    void shortcutWords()
    {
        QFETCH(QString, binding);
        QFETCH(QString, shown);
        QCOMPARE(AppMenuActions::shortcutText(binding), shown);
    }

    void readingIsReusedFor30Seconds()
    {
        ReaderRig rig;
        MenuTree m(rig.tree());
        Node file = m.menu("File");
        MenuTree::item(file, "New");
        QCOMPARE(rig.reader.actions(rig.front).size(), 1);
        MenuTree::item(file, "Open");
        const int reads = rig.tree().reads;
        QCOMPARE(rig.reader.actions(rig.front).size(), 1); // served from the cache
        QCOMPARE(rig.tree().reads, reads);
        rig.clock.advance(AppMenuActions::kCacheTtlMs);
        QCOMPARE(rig.reader.actions(rig.front).size(), 2);
        MenuTree::item(file, "Save");
        rig.reader.clearCache();
        QCOMPARE(rig.reader.actions(rig.front).size(), 3);

        // No application, and this program itself: nothing is read or kept.
        const int before = rig.tree().reads;
        QVERIFY(rig.reader.actions(std::nullopt).isEmpty());
        QVERIFY(rig.reader.actions(RunningApplication{99, "Vantorix", {}, {}, 0}).isEmpty());
        QCOMPARE(rig.tree().reads, before);

        // Without the accessibility service: empty, and kept like any reading.
        rig.reader.clearCache();
        rig.desktop.trusted = false;
        QVERIFY(rig.reader.actions(rig.front).isEmpty());
        rig.desktop.trusted = true;
        QVERIFY(rig.reader.actions(rig.front).isEmpty());
    }

    void prewarmFillsTheCache()
    {
        ReaderRig rig;
        MenuTree m(rig.tree());
        MenuTree::item(m.menu("File"), "New");
        rig.reader.prewarm();
        rig.reader.waitForPrewarms();
        const int reads = rig.tree().reads;
        QCOMPARE(rig.reader.actions(rig.front).size(), 1);
        QCOMPARE(rig.tree().reads, reads);
    }

    void pressActsOnTheElement()
    {
        ReaderRig rig;
        MenuTree m(rig.tree());
        Node file = m.menu("File");
        Node newNote = MenuTree::item(file, "New Note");
        Node gone = MenuTree::item(file, "Close");
        gone->gone = true;
        const QList<AppMenuAction> actions = rig.reader.actions(rig.front);
        QCOMPARE(actions.size(), 2);
        QVERIFY(rig.reader.press(actions.at(0)));
        QCOMPARE(newNote->presses, 1);
        QVERIFY(!rig.reader.press(actions.at(1)));
        QVERIFY(!rig.reader.press(AppMenuAction{}));
    }

    // "New note." with the notes application in front: the classification
    // request offers its commands, the answer names one, and the executor
    // presses that element; nothing is typed.
    void spokenMenuCommandIsPressed()
    {
        TallyformRig service;
        ReaderRig rig;
        MenuTree m(rig.tree());
        Node file = m.menu("File");
        Node newNote = MenuTree::item(file, "New Note", "<Control>n");
        MenuTree::item(MenuTree::menuUnder(file, "Recent"), "a.txt");
        AppMenuActions *reader = &rig.reader;
        auto front = [&rig] { return rig.front; };
        auto menus = [reader, front] { return reader->actionsAsync(front()); };
        service.router = std::make_unique<OrvelIntentRouter>(OrvelIntentRouter::Services{service.defaults,
                                                                                         service.clock,
                                                                                         service.clock,
                                                                                         service.desktop,
                                                                                         service.secrets,
                                                                                         service.standIn.origin(),
                                                                                         {},
                                                                                         menus,
                                                                                         {}});
        service.router->refreshKeyNow();
        QCoro::waitFor(service.router->freshAppCatalogue());

        VoiceActionExecutor::Services es{
            *service.router, service.desktop, service.clock, service.clock, {}, {}, {}, {}, {}, {}, {}, {}};
        es.frontmostMenu = menus;
        es.clearMenuCache = [reader] { reader->clearCache(); };
        es.pressMenu = [reader](AppMenuAction a) { return reader->pressAsync(std::move(a)); };
        VoiceActionExecutor executor(std::move(es));
        QStringList typed;
        RoutingDispatcher::Services ds{
            *service.router, service.defaults, service.clock, {}, {}, {}, {}, {}, {}, {}, {}, {}};
        ds.execute = [&executor](VoiceRouteDecision d) { return executor.execute(std::move(d)); };
        ds.paste = [&typed](const QString &t) { typed << t; };
        ds.frontmost = front;
        RoutingDispatcher dispatcher(std::move(ds));
        QList<VoiceActionOutcome> executed;
        connect(&dispatcher, &RoutingDispatcher::executed, this,
                [&executed](const VoiceRouteDecision &, const VoiceActionOutcome &o) { executed << o; });

        QCoro::waitFor(dispatcher.routeWithOrvel("New note."));
        QCOMPARE(executed.size(), 1);
        const VoiceActionOutcome outcome = executed.first();
        QCOMPARE(outcome.message, path({"File", "New Note"}));
        QVERIFY(outcome.success);
        QCOMPARE(newNote->presses, 1);
        QVERIFY(typed.isEmpty());
        const QJsonObject request = service.standIn.posts().last().json();
        QCOMPARE(jsonAt(request, {"questions", "menu_item", "criteria"}).toObject().keys(),
                 (QStringList{path({"File", "New Note"}), path({"File", "Recent", "a.txt"}), "NONE"}));
    }
};

VANTORIX_TEST(AppMenuActionsTest)
#include "tst_AppMenuActions.moc"

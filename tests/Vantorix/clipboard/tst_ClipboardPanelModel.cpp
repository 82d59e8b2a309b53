// The history panel's decisions over a local history: its keys, the
// selection, deleting, the empty state and the switch to Ask AI.

#include "CoordinatorRig.h"

#include "clipboard/ClipboardPanelModel.h"

#include "support/TestRunner.h"

#include <QTest>

using namespace coordinatorrig;

namespace {
// A panel over its own history, with its actions recorded.
struct PanelRig {
    Rig rig;
    QStringList actions;
    std::unique_ptr<ClipboardPanelModel> panel;
    explicit PanelRig(int entries)
    {
        // Oldest first, so "entry 1" is on top.
        for (int i = entries; i >= 1; --i)
            rig.copy(QStringLiteral("entry %1").arg(i));
        ClipboardPanelModel::Actions a;
        a.pausePolling = [this] { actions << QStringLiteral("pause"); };
        a.paste = [this] { actions << QStringLiteral("paste ") + rig.desktop.clipboardText().value_or(QString()); };
        a.hide = [this] { actions << QStringLiteral("hide"); };
        a.submitAIPrompt = [this](const QString &q) { actions << QStringLiteral("ask ") + q; };
        a.switchToAI = [this] { actions << QStringLiteral("switch"); };
        panel = std::make_unique<ClipboardPanelModel>(*rig.manager, rig.clock, a);
        panel->appear();
    }
};
} // namespace

class ClipboardPanelModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Ctrl and a digit: 1 is the first entry, 0 the tenth; a number past the
    // list is swallowed; with Shift or Alt the key is not the panel's.
    void quickPasteKeys_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QStringList>("actions");
        const int ctrl = int(Qt::ControlModifier);
        QTest::newRow("Ctrl+1") << 12 << int(Qt::Key_1) << ctrl << true << QStringList({"pause", "paste entry 1"});
        QTest::newRow("Ctrl+0 is the tenth")
            << 12 << int(Qt::Key_0) << ctrl << true << QStringList({"pause", "paste entry 10"});
        QTest::newRow("Ctrl+7 of four") << 4 << int(Qt::Key_7) << ctrl << true << QStringList{};
        QTest::newRow("Ctrl+Shift+1") << 4 << int(Qt::Key_1) << (ctrl | int(Qt::ShiftModifier)) << false
                                      << QStringList{};
        QTest::newRow("Ctrl+Alt+1") << 4 << int(Qt::Key_1) << (ctrl | int(Qt::AltModifier)) << false << QStringList{};
        QTest::newRow("a plain digit is search text") << 4 << int(Qt::Key_1) << 0 << false << QStringList{};
    }
    void quickPasteKeys()
    {
        QFETCH(int, entries);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, taken);
        QFETCH(QStringList, actions);
        PanelRig p(entries);
        QCOMPARE(p.panel->handleKey(key, Qt::KeyboardModifiers(modifiers)), taken);
        QCoreApplication::processEvents(); // the paste comes on a later turn
        QCOMPARE(p.actions, actions);
    }

    // Up and Down wrap around; Return pastes the selection; Escape closes.
    void arrowsWrapAround()
    {
        PanelRig p(3);
        QVERIFY(p.panel->handleKey(Qt::Key_Up, Qt::NoModifier));
        QCOMPARE(p.panel->selectedIndex(), 2);
        QVERIFY(p.panel->handleKey(Qt::Key_Down, Qt::NoModifier));
        QCOMPARE(p.panel->selectedIndex(), 0);
        p.panel->moveSelection(1);
        QVERIFY(p.panel->handleKey(Qt::Key_Return, Qt::NoModifier));
        QCoreApplication::processEvents();
        QCOMPARE(p.actions, QStringList({"pause", "paste entry 2"}));
        p.actions.clear();
        p.panel->setSearchText(QStringLiteral("entry"));
        QVERIFY(p.panel->handleKey(Qt::Key_Escape, Qt::NoModifier));
        QCOMPARE(p.actions, QStringList{"hide"});
        QCOMPARE(p.panel->searchText(), QString());
        QCOMPARE(p.panel->selectedIndex(), 0);
    }

    // The search filters live; Return with no match does nothing.
    void searchFiltersTheRows()
    {
        PanelRig p(12);
        p.panel->setSearchText(QStringLiteral("entry 1"));
        QCOMPARE(p.panel->rowCount(), 4); // 1, 10, 11, 12
        p.panel->setSearchText(QStringLiteral("nothing"));
        QCOMPARE(p.panel->rowCount(), 0);
        p.panel->pasteSelection();
        QVERIFY(p.actions.isEmpty());
        p.panel->setSearchText(QStringLiteral("ENTRY 12"));
        QCOMPARE(p.panel->rowCount(), 1);
    }

    // Deleting the selected last row selects the new last; deleting the
    // only row leaves 0 and the empty state.
    void deletingKeepsTheSelectionInside()
    {
        PanelRig p(3);
        p.panel->moveSelection(-1);
        p.panel->deleteItem(p.panel->items().at(2));
        QCOMPARE(p.panel->selectedIndex(), 1);
        QCOMPARE(p.panel->rowCount(), 2);

        PanelRig one(1);
        one.panel->deleteItem(one.panel->items().at(0));
        QCOMPARE(one.panel->selectedIndex(), 0);
        QCOMPARE(one.panel->rowCount(), 0);
        QCOMPARE(one.panel->emptyState().title, QStringLiteral("No clipboard history"));
    }

    void emptyStates_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("hint");
        QTest::newRow("empty history") << QString() << "clipboard"
                                       << "No clipboard history"
                                       << "Copy something to get started";
        QTest::newRow("no match") << "zzz"
                                  << "search"
                                  << "No matching items"
                                  << "Try a different search term";
    }
    void emptyStates()
    {
        QFETCH(QString, search);
        PanelRig p(0);
        p.panel->setSearchText(search);
        const ClipboardPanelModel::EmptyState state = p.panel->emptyState();
        QTEST(state.symbol, "symbol");
        QTEST(state.title, "title");
        QTEST(state.hint, "hint");
    }

    // The sparkle: the trimmed search text becomes the question; blank text only switches.
    void switchToAI_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("question") << "  q \n" << QStringList{"ask q"};
        QTest::newRow("blank") << "   " << QStringList{"switch"};
    }
    void switchToAI()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, actions);
        PanelRig p(1);
        p.panel->setSearchText(search);
        p.panel->switchToAI();
        QCOMPARE(p.actions, actions);
    }

    // Every appearance starts with an empty search and the first row.
    void appearanceResetsTheState()
    {
        PanelRig p(3);
        p.panel->setSearchText(QStringLiteral("entry"));
        p.panel->moveSelection(2);
        p.panel->appear();
        QCOMPARE(p.panel->searchText(), QString());
        QCOMPARE(p.panel->selectedIndex(), 0);
        QCOMPARE(ClipboardPanelModel::versionText(QStringLiteral("2.4.1")), QStringLiteral("v2.4.1"));
        QCOMPARE(ClipboardPanelModel::versionText(QString()), QStringLiteral("v1.0"));
    }
};

VANTORIX_TEST(ClipboardPanelModelTest)
#include "tst_ClipboardPanelModel.moc"

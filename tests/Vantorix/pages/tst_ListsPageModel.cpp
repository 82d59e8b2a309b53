// The lists page's model over the service in memory: the header's texts, the
// overview's states, the list-name composer, the open list's items, and
// answers that come back late or out of order.

#include "pages/ListsPageModel.h"

#include "FakeListsClient.h"
#include "foundation/FoundationSettings.h"
#include "platform/NotificationCenter.h"
#include "support/TestRunner.h"

#include <QLocale>
#include <QTest>

namespace {

VantorixList list(const QString &id, const QString &title, std::optional<qint64> count = std::nullopt)
{
    VantorixList l;
    l.id = id;
    l.title = title;
    l.item_count = count;
    return l;
}

VantorixListItem item(const QString &id, const QString &content, bool done = false)
{
    VantorixListItem i;
    i.id = id;
    i.content = content;
    i.is_completed = done;
    return i;
}

struct Rig {
    FakeListsClient client;
    NotificationCenter notifications;
    int home = 0;
    ListsPageModel model{client, notifications, [this] { ++home; }};

    // Shows the overview with the stored lists.
    bool loaded()
    {
        model.reloadLists();
        return QTest::qWaitFor([this] { return !model.isLoading(); });
    }
    bool opened(const QString &id)
    {
        model.selectList(*client.find(id));
        return QTest::qWaitFor([this] { return !model.isLoadingItems(); });
    }
};

} // namespace

class ListsPageModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void overviewSubtitle_data()
    {
        QTest::addColumn<int>("lists");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<ListsPageModel::Overview>("overview");
        QTest::newRow("none") << 0 << "Organize tasks, notes, and ideas in reusable lists."
                              << ListsPageModel::Overview::Empty;
        QTest::newRow("one") << 1 << "1 list ready to use." << ListsPageModel::Overview::Cards;
        QTest::newRow("two") << 2 << "2 lists ready to use." << ListsPageModel::Overview::Cards;
    }
    void overviewSubtitle()
    {
        QFETCH(int, lists);
        QFETCH(QString, subtitle);
        QFETCH(ListsPageModel::Overview, overview);
        Rig rig;
        for (int n = 0; n < lists; ++n)
            rig.client.lists << list(QString::number(n), QStringLiteral("List %1").arg(n));
        QCOMPARE(rig.model.overview(), ListsPageModel::Overview::Loading);
        QVERIFY(rig.loaded());
        QCOMPARE(rig.model.title(), QStringLiteral("Lists"));
        QCOMPARE(rig.model.subtitle(), subtitle);
        QCOMPARE(rig.model.overview(), overview);
        QCOMPARE(rig.model.headerButton(), ListsPageModel::HeaderButton::NewList);
        QVERIFY(!rig.model.backLabel());
    }

    void openListSubtitle()
    {
        Rig rig;
        rig.client.lists << list(QStringLiteral("g"), QStringLiteral("Groceries"));
        QVERIFY(rig.loaded());
        QVERIFY(rig.opened(QStringLiteral("g")));
        QCOMPARE(rig.model.subtitle(), QStringLiteral("Keep everything for groceries in one quick list."));
        QCOMPARE(rig.model.backLabel(), std::optional(QStringLiteral("All Lists")));
        QCOMPARE(rig.model.headerButton(), ListsPageModel::HeaderButton::Rename);
        rig.client.items[QStringLiteral("g")] = {item("a", "milk", true), item("b", "eggs"), item("c", "tea")};
        QVERIFY(rig.opened(QStringLiteral("g")));
        QCOMPARE(rig.model.title(), QStringLiteral("Groceries"));
        QCOMPARE(rig.model.subtitle(), QStringLiteral("3 items • 1 completed"));
    }

    // Items the list holds but its answer did not bring are said on the page
    // with true counts; an item added after that counts on both sides.
    void openListSaysWhatWasLeftOut_data()
    {
        QTest::addColumn<int>("held"); // the list's own count; -1: none
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("afterAdding");
        QTest::newRow("all came") << 3 << "3 items • 1 completed"
                                  << "4 items • 1 completed";
        QTest::newRow("no count") << -1 << "3 items • 1 completed"
                                  << "4 items • 1 completed";
        QTest::newRow("a count behind the items") << 2 << "3 items • 1 completed"
                                                  << "4 items • 1 completed";
        QTest::newRow("one left out") << 4 << "Showing 3 of 4 items • 1 completed"
                                      << "Showing 4 of 5 items • 1 completed";
        QTest::newRow("thousands left out")
            << 2003 << QStringLiteral("Showing 3 of %1 items • 1 completed").arg(QLocale().toString(2003))
            << QStringLiteral("Showing 4 of %1 items • 1 completed").arg(QLocale().toString(2004));
    }
    void openListSaysWhatWasLeftOut()
    {
        QFETCH(int, held);
        QFETCH(QString, subtitle);
        QFETCH(QString, afterAdding);
        Rig rig;
        rig.client.lists << list(QStringLiteral("g"), QStringLiteral("Groceries"),
                                 held < 0 ? std::nullopt : std::optional<qint64>(held));
        rig.client.items[QStringLiteral("g")] = {item("a", "milk", true), item("b", "eggs"), item("c", "tea")};
        QVERIFY(rig.loaded());
        QVERIFY(rig.opened(QStringLiteral("g")));
        QCOMPARE(rig.model.subtitle(), subtitle);
        rig.model.setNewItemText(QStringLiteral("bread"));
        rig.model.addItem();
        QTRY_COMPARE(rig.model.items().size(), 4);
        QCOMPARE(rig.model.subtitle(), afterAdding);
        // Back to the overview and in again: nothing stays from before.
        rig.model.goBack();
        QVERIFY(rig.opened(QStringLiteral("g")));
        QCOMPARE(rig.model.items().size(), 4);
    }

    void countsAndColours_data()
    {
        QTest::addColumn<QString>("color"); // "-": absent
        QTest::addColumn<QColor>("expected");
        const QColor accent(Qt::blue);
        QTest::newRow("with a hash") << "#3366FF" << QColor(0x33, 0x66, 0xff);
        QTest::newRow("without") << "3366ff" << QColor(0x33, 0x66, 0xff);
        QTest::newRow("three digits") << "#36F" << accent;
        QTest::newRow("eight digits") << "3366FF80" << accent;
        QTest::newRow("a colour word") << "red" << accent;
        QTest::newRow("not hexadecimal") << "#3366GG" << accent;
        QTest::newRow("empty") << "" << accent;
        QTest::newRow("absent") << "-" << accent;
    }
    void countsAndColours()
    {
        QFETCH(QString, color);
        QFETCH(QColor, expected);
        const auto text = color == QLatin1String("-") ? std::nullopt : std::optional(color);
        QCOMPARE(ListsPageModel::listColor(text, QColor(Qt::blue)), expected);
        QCOMPARE(ListsPageModel::itemCountText(std::nullopt), QStringLiteral("0 items"));
        QCOMPARE(ListsPageModel::itemCountText(1), QStringLiteral("1 item"));
        QCOMPARE(ListsPageModel::itemCountText(2), QStringLiteral("2 items"));
    }

    // A name of spaces is never sent; a created list is appended once the
    // service answered; a rename that fails keeps the composer and its text.
    void listNameComposer()
    {
        Rig rig;
        rig.client.lists << list(QStringLiteral("g"), QStringLiteral("Groceries"));
        QVERIFY(rig.loaded());
        rig.model.headerButtonTapped();
        QVERIFY(rig.model.showsComposer());
        QCOMPARE(rig.model.headerButton(), ListsPageModel::HeaderButton::Cancel);
        rig.model.setListNameDraft(QStringLiteral("   "));
        QVERIFY(!rig.model.canSubmitListName());
        rig.model.submitListName();
        QTest::qWait(20);
        QVERIFY(!rig.client.calls.contains(QStringLiteral("POST /lists")));

        rig.model.setListNameDraft(QStringLiteral("  Ideas \n"));
        rig.model.submitListName();
        QTRY_VERIFY(!rig.model.showsComposer());
        QCOMPARE(rig.model.lists().size(), 2);
        QCOMPARE(rig.model.lists().last().title, QStringLiteral("Ideas"));

        rig.client.failing.insert(QStringLiteral("PUT /lists/g"), 500);
        rig.model.startRenaming(rig.model.lists().first());
        QCOMPARE(rig.model.listNameDraft(), QStringLiteral("Groceries"));
        rig.model.setListNameDraft(QStringLiteral("Food"));
        rig.model.submitListName();
        QTRY_VERIFY(rig.model.error());
        QVERIFY(rig.model.showsComposer());
        QCOMPARE(rig.model.listNameDraft(), QStringLiteral("Food"));
        QCOMPARE(rig.model.lists().first().title, QStringLiteral("Groceries"));

        // Renaming the open list changes its header once the service answers.
        rig.client.failing.clear();
        QVERIFY(rig.opened(QStringLiteral("g")));
        rig.model.headerButtonTapped();
        QCOMPARE(rig.model.editingListId(), std::optional(QStringLiteral("g")));
        rig.model.setListNameDraft(QStringLiteral("Food"));
        rig.model.submitListName();
        QTRY_COMPARE(rig.model.title(), QStringLiteral("Food"));
        QCOMPARE(rig.model.lists().first().title, QStringLiteral("Food"));
        QVERIFY(!rig.model.showsComposer());
    }

    void deletingTheOpenListReturnsToTheOverview()
    {
        Rig rig;
        rig.client.lists << list(QStringLiteral("g"), QStringLiteral("Groceries"));
        rig.client.items[QStringLiteral("g")] = {item("a", "milk")};
        QVERIFY(rig.loaded());
        rig.client.hold(QStringLiteral("DELETE /lists/g"));
        rig.model.deleteList(rig.model.lists().first());
        QVERIFY(rig.opened(QStringLiteral("g")));
        QCOMPARE(rig.model.items().size(), 1);
        rig.client.release(QStringLiteral("DELETE /lists/g"));
        QTRY_VERIFY(!rig.model.selectedList());
        QVERIFY(rig.model.items().isEmpty());
        QVERIFY(rig.model.lists().isEmpty());
    }

    void serverChangeAndFailedLoads()
    {
        Rig rig;
        rig.client.lists << list(QStringLiteral("g"), QStringLiteral("Groceries"));
        QVERIFY(rig.loaded());
        QVERIFY(rig.opened(QStringLiteral("g")));
        rig.model.headerButtonTapped();
        rig.client.hold(QStringLiteral("GET /lists"));
        rig.notifications.post(foundationsettings::kLocalServerModeChanged);
        QVERIFY(!rig.model.selectedList());
        QVERIFY(!rig.model.showsComposer());
        QCOMPARE(rig.model.overview(), ListsPageModel::Overview::Loading);
        rig.client.release(QStringLiteral("GET /lists"));
        QTRY_COMPARE(rig.model.overview(), ListsPageModel::Overview::Cards);

        // A failed load keeps the cards and shows no error; without cards it is the failure state.
        rig.client.failing.insert(QStringLiteral("GET /lists"), 500);
        QVERIFY(rig.loaded());
        QCOMPARE(rig.model.overview(), ListsPageModel::Overview::Cards);
        QVERIFY(rig.model.error());
        rig.client.lists.clear();
        Rig fresh;
        fresh.client.failing.insert(QStringLiteral("GET /lists"), 500);
        QVERIFY(fresh.loaded());
        QCOMPARE(fresh.model.overview(), ListsPageModel::Overview::Failed);

        // Back on the overview goes home; without a way home it does nothing.
        rig.model.goBack();
        QCOMPARE(rig.home, 1);
        FakeListsClient client;
        NotificationCenter centre;
        ListsPageModel alone(client, centre, {});
        alone.goBack();
        QVERIFY(!alone.selectedList());
    }

    // Of two loads in flight, the older answer never replaces the newer one.
    void anOlderLoadNeverReplacesANewerOne()
    {
        Rig rig;
        rig.client.lists << list(QStringLiteral("a"), QStringLiteral("Old"));
        rig.client.hold(QStringLiteral("GET /lists"));
        rig.model.reloadLists();
        std::shared_ptr<QTimer> first = rig.client.held.take(QStringLiteral("GET /lists"));
        rig.client.lists = {list(QStringLiteral("b"), QStringLiteral("New"))};
        QVERIFY(rig.loaded());
        QCOMPARE(rig.model.lists().first().title, QStringLiteral("New"));
        first->start(0);
        QTest::qWait(30);
        QCOMPARE(rig.model.lists().size(), 1);
        QCOMPARE(rig.model.lists().first().title, QStringLiteral("New"));
    }

    // The typed text is trimmed and the field emptied before the answer; a
    // failure puts it back (unless the user typed on) and says why.
    void addingItems()
    {
        Rig rig;
        rig.client.lists << list(QStringLiteral("g"), QStringLiteral("Groceries"));
        QVERIFY(rig.loaded());
        QVERIFY(rig.opened(QStringLiteral("g")));
        rig.model.setNewItemText(QStringLiteral("   "));
        rig.model.addItem();
        QCOMPARE(rig.model.newItemText(), QStringLiteral("   "));
        rig.client.hold(QStringLiteral("POST /lists/g/items"));
        rig.model.setNewItemText(QStringLiteral("  milk \n"));
        rig.model.addItem();
        QVERIFY(rig.model.newItemText().isEmpty());
        rig.client.release(QStringLiteral("POST /lists/g/items"));
        QTRY_COMPARE(rig.model.items().size(), 1);
        QCOMPARE(rig.model.items().first().content, QStringLiteral("milk"));
        QTRY_COMPARE(rig.model.lists().first().item_count, std::optional<qint64>(1));
        QVERIFY(!rig.model.isLoading());

        rig.client.failing.insert(QStringLiteral("POST /lists/g/items"), 500);
        rig.model.setNewItemText(QStringLiteral("bread"));
        rig.model.addItem();
        QTRY_VERIFY(rig.model.itemError());
        QCOMPARE(rig.model.newItemText(), QStringLiteral("bread"));
        QCOMPARE(rig.model.items().size(), 1);

        rig.client.hold(QStringLiteral("POST /lists/g/items"));
        rig.model.setNewItemText(QStringLiteral("tea"));
        rig.model.addItem();
        rig.model.setNewItemText(QStringLiteral("coffee"));
        rig.client.release(QStringLiteral("POST /lists/g/items"));
        QTRY_VERIFY(rig.client.held.isEmpty() && rig.model.itemError());
        QTest::qWait(20);
        QCOMPARE(rig.model.newItemText(), QStringLiteral("coffee"));
    }

    void togglingAndDeletingItems()
    {
        Rig rig;
        rig.client.lists << list(QStringLiteral("g"), QStringLiteral("Groceries"));
        rig.client.items[QStringLiteral("g")] = {item("a", "milk"), item("b", "eggs")};
        QVERIFY(rig.loaded());
        QVERIFY(rig.opened(QStringLiteral("g")));
        rig.model.toggleItem(rig.model.items().first());
        QTRY_VERIFY(rig.model.items().first().is_completed);
        QCOMPARE(rig.model.subtitle(), QStringLiteral("2 items • 1 completed"));
        rig.model.toggleItem(rig.model.items().first());
        QTRY_VERIFY(!rig.model.items().first().is_completed);
        QCOMPARE(rig.client.completions, (QList<bool>{true, false}));

        rig.client.failing.insert(QStringLiteral("PUT /lists/g/items/a"), 500);
        rig.model.toggleItem(rig.model.items().first());
        QTRY_VERIFY(rig.model.error());
        QVERIFY(!rig.model.items().first().is_completed);

        rig.model.deleteItem(rig.model.items().first());
        QTRY_COMPARE(rig.model.items().size(), 1);
        QVERIFY(!rig.model.error());
    }

    // An answer for list A while B is open changes nothing of B.
    void lateAnswersOfAnotherList()
    {
        Rig rig;
        rig.client.lists << list(QStringLiteral("a"), QStringLiteral("A"))
                         << list(QStringLiteral("b"), QStringLiteral("B"));
        rig.client.items[QStringLiteral("a")] = {item("a1", "one")};
        rig.client.items[QStringLiteral("b")] = {item("b1", "two")};
        QVERIFY(rig.loaded());
        QVERIFY(rig.opened(QStringLiteral("a")));
        rig.client.hold(QStringLiteral("PUT /lists/a/items/a1"));
        rig.client.hold(QStringLiteral("POST /lists/a/items"));
        rig.model.toggleItem(rig.model.items().first());
        rig.model.setNewItemText(QStringLiteral("late"));
        rig.model.addItem();
        rig.client.hold(QStringLiteral("GET /lists/a/items"));
        rig.model.selectList(*rig.client.find(QStringLiteral("a")));
        QVERIFY(rig.opened(QStringLiteral("b")));
        rig.client.release(QStringLiteral("PUT /lists/a/items/a1"));
        rig.client.release(QStringLiteral("POST /lists/a/items"));
        rig.client.release(QStringLiteral("GET /lists/a/items"));
        QTRY_VERIFY(rig.client.held.isEmpty());
        QTest::qWait(30);
        QCOMPARE(rig.model.selectedList()->id, QStringLiteral("b"));
        QCOMPARE(rig.model.items().size(), 1);
        QCOMPARE(rig.model.items().first().content, QStringLiteral("two"));
        QVERIFY(!rig.model.items().first().is_completed);
    }
};

VANTORIX_TEST(ListsPageModelTest)
#include "tst_ListsPageModel.moc"

// The user's own collections as the program loads them from the stand-in,
// larger than any page shows at once: every list item, list and playbook
// comes, an item added to a long list is there again when the list is opened
// anew, and nothing is cut for the page to say.

#include "support/StandInDictation.h"
#include "support/TestRunner.h"

#include "pages/ListsClient.h"
#include "pages/ListsPageModel.h"
#include "playbooks/APIPlaybooksClient.h"
#include "playbooks/PlaybookIconStore.h"
#include "playbooks/PlaybooksPageModel.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QCoroTask>
#include <QJsonObject>

namespace {

// More than the program once kept of one collection.
constexpr int kMany = 1203;

QString userOf(standin::Rig &rig)
{
    return rig.app().defaults().string("connected_user_id").value_or(QString());
}

} // namespace

class CollectionsAgainstStandInTest : public standin::RigTest {
    Q_OBJECT

private Q_SLOTS:
    void everyItemOfALongListComesAndAnAddedOneStays()
    {
        APIListsClient client(rig->app().api());
        const VantorixList made = QCoro::waitFor(client.createList(QStringLiteral("Reading")));
        devservice::UserData &data = rig->state().data(userOf(*rig));
        for (int i = 0; i < kMany; ++i)
            data.listItems << QJsonObject{{"id", QStringLiteral("item-%1").arg(i)},
                                          {"list_id", made.id},
                                          {"content", QStringLiteral("Book %1").arg(i + 1)},
                                          {"is_completed", false},
                                          {"position", i},
                                          {"created_at", "2026-01-05T10:00:00Z"},
                                          {"updated_at", "2026-01-05T10:00:00Z"}};

        ListsPageModel page(client, rig->app().notifications(), {});
        page.reloadLists();
        QTRY_VERIFY(!page.isLoading());
        QVERIFY(!page.error());
        const auto open = [&] {
            const auto found = std::find_if(page.lists().cbegin(), page.lists().cend(),
                                            [&](const VantorixList &l) { return l.id == made.id; });
            QVERIFY(found != page.lists().cend());
            page.selectList(*found);
            QTRY_VERIFY(!page.isLoadingItems());
        };
        open();
        QCOMPARE(page.items().size(), kMany);
        QCOMPARE(page.items().last().content, QStringLiteral("Book %1").arg(kMany));
        QCOMPARE(page.subtitle(), QStringLiteral("%1 items • 0 completed").arg(QLocale().toString(kMany)));

        // The last item can be ticked and deleted like the first.
        page.toggleItem(page.items().last());
        QTRY_VERIFY(page.items().last().is_completed);
        page.deleteItem(page.items().at(kMany - 2));
        QTRY_COMPARE(page.items().size(), kMany - 1);

        page.setNewItemText(QStringLiteral("The newest book"));
        page.addItem();
        QTRY_COMPARE(page.items().size(), kMany);
        QCOMPARE(page.items().last().content, QStringLiteral("The newest book"));

        page.goBack();
        QTRY_VERIFY(!page.isLoading());
        open();
        QCOMPARE(page.items().size(), kMany);
        QCOMPARE(page.items().last().content, QStringLiteral("The newest book"));
        QVERIFY(page.items().at(kMany - 2).is_completed);
        QVERIFY(!page.subtitle().startsWith(QStringLiteral("Showing")));
    }

    void everyListAndPlaybookComes()
    {
        devservice::UserData &data = rig->state().data(userOf(*rig));
        data.lists.clear();
        data.playbooks.clear();
        for (int i = 0; i < kMany; ++i) {
            data.lists << QJsonObject{{"id", QStringLiteral("list-%1").arg(i)},
                                      {"title", QStringLiteral("List %1").arg(i + 1)},
                                      {"position", i},
                                      {"created_at", "2026-01-05T10:00:00Z"},
                                      {"updated_at", "2026-01-05T10:00:00Z"}};
            data.playbooks << QJsonObject{{"id", QStringLiteral("playbook-%1").arg(i)},
                                          {"name", QStringLiteral("Playbook %1").arg(i + 1)},
                                          {"created_at", "2026-01-05T10:00:00Z"},
                                          {"updated_at", "2026-01-05T10:00:00Z"}};
        }

        APIListsClient lists(rig->app().api());
        ListsPageModel listsPage(lists, rig->app().notifications(), {});
        listsPage.reloadLists();
        QTRY_VERIFY(!listsPage.isLoading());
        QVERIFY(!listsPage.error());
        QCOMPARE(listsPage.lists().size(), kMany);
        QCOMPARE(listsPage.lists().last().title, QStringLiteral("List %1").arg(kMany));

        APIPlaybooksClient playbooks(rig->app().api());
        UserDefaults defaults;
        PlaybookIconStore icons(defaults, [](const QString &) { return true; });
        PlaybooksPageModel playbooksPage({playbooks, icons, rig->clock(), nullptr, {}, {}});
        playbooksPage.loadPlaybooks();
        QTRY_VERIFY(!playbooksPage.isLoading());
        QVERIFY(!playbooksPage.error());
        QCOMPARE(playbooksPage.playbooks().size(), kMany);
        QStringList names;
        for (const VantorixPlaybook &p : playbooksPage.playbooks())
            names << p.name;
        QVERIFY(names.contains(QStringLiteral("Playbook %1").arg(kMany)));
    }
};

VANTORIX_TEST(CollectionsAgainstStandInTest)
#include "tst_CollectionsAgainstStandIn.moc"

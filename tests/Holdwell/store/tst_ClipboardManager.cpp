// The clipboard history over the shared store (a second connection in the
// same folder stands in for the other application) and in local mode, and
// the search filter.

#include "Holdwell/store/ClipboardManager.h"
#include "Holdwell/store/SharedClipboardStore.h"
#include "Holdwell/store/core/HoldwellConfig.h"

#include "platform/desktop/memory/MemoryPasteboard.h"
#include "platform/desktop/memory/SimulatedDesktop.h"

#include "support/TestRunner.h"
#include "support/WithoutFileOverride.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {
struct ManagerRig {
    ManualClock clock;
    SimulatedDesktop desktop;
    MemoryPasteboard pasteboard{desktop};
    std::unique_ptr<ClipboardManager> manager;
    void make() { manager = std::make_unique<ClipboardManager>(ClipboardManager::Services{clock, clock, pasteboard}); }
    // A manager on the history shared with the sibling application, kept in `folder`.
    void makeShared(const QString &folder)
    {
        HoldwellConfig::setHistoryDirectoryOverride(folder);
        HoldwellConfig::enableSharedHistory("vantorix");
        make();
    }
    // The same, read at once.
    void openShared(const QString &folder)
    {
        makeShared(folder);
        manager->open();
    }
};

QStringList historyTexts(const QList<ClipboardItem> &items)
{
    QStringList t;
    for (const ClipboardItem &i : items)
        t << i.textContent.value_or(i.displayText());
    return t;
}
} // namespace

class ClipboardManagerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QDir(HoldwellConfig::storageDirectory()).removeRecursively(); }
    void cleanup() { HoldwellConfig::reset(); }

    // The other application's adds and deletes show at the next tick; its
    // registration is seen; a copied item moves to the top and reaches the
    // clipboard.
    void sharedHistoryFollowsTheOtherApplication()
    {
        QTemporaryDir dir;
        ManagerRig rig;
        rig.openShared(dir.path());
        ClipboardManager &m = *rig.manager;
        QTRY_VERIFY(m.usesSharedStore());
        QVERIFY(!m.companionDetected());
        m.add(ClipboardItem::text("mine", rig.clock.now()));
        QTRY_COMPARE(historyTexts(m.items()), QStringList{"mine"});

        SharedClipboardStore peer(HoldwellConfig::historyDirectory());
        peer.registerClient("fennick");
        const ClipboardItem theirs = ClipboardItem::text("theirs", rig.clock.now().addSecs(5));
        peer.add(theirs);
        // The clock steps on while waiting: a change seen during a read is
        // read again a moment later.
        QTRY_COMPARE((rig.clock.advance(100), historyTexts(m.items())), (QStringList{"theirs", "mine"}));
        QVERIFY(m.companionDetected());
        peer.deleteItem(theirs.id);
        QTRY_COMPARE((rig.clock.advance(100), historyTexts(m.items())), QStringList{"mine"});

        m.add(ClipboardItem::text("later", rig.clock.now().addSecs(10)));
        QTRY_COMPARE(historyTexts(m.items()), (QStringList{"later", "mine"}));
        rig.clock.setNow(rig.clock.now().addSecs(60));
        m.copyItem(m.items().last(), false);
        QCOMPARE(rig.pasteboard.plainText(), std::optional<QString>("mine"));
        QTRY_COMPARE(historyTexts(m.items()), (QStringList{"mine", "later"}));

        m.setSearchQuery("LAT");
        QCOMPARE(historyTexts(m.filteredItems().toList()), QStringList{"later"});
        m.clearHistory();
        QTRY_VERIFY(m.items().isEmpty());
        QVERIFY(m.storageError().isEmpty());
    }

    // Nothing ticks while nobody writes: the other application's add and its
    // registration show as soon as the store's files change (a change during
    // a read is read again 100 ms later, hence the clock's steps).
    // Copies in quick succession on a full history: every one is kept, newest
    // first, and the rows read again after each (reused from the reading
    // before when unchanged) follow the other application's change of a row.
    void quickCopiesOnAFullHistoryAreAllKept()
    {
        QTemporaryDir dir;
        ManagerRig rig;
        HoldwellConfig::setHistoryDirectoryOverride(dir.path());
        const QDateTime start = rig.clock.now().addSecs(-2 * SharedClipboardStore::kMaxRows);
        {
            SharedClipboardStore seed(HoldwellConfig::historyDirectory());
            for (int i = 0; i < SharedClipboardStore::kMaxRows; ++i)
                seed.add(ClipboardItem::text(QStringLiteral("history row %1").arg(i), start.addSecs(i)));
        }
        rig.openShared(dir.path());
        ClipboardManager &m = *rig.manager;
        QTRY_COMPARE(m.items().size(), SharedClipboardStore::kMaxRows);
        QStringList copies;
        for (int i = 0; i < 20; ++i) {
            copies.prepend(QStringLiteral("quick copy %1").arg(i));
            rig.clock.advance(150);
            m.add(ClipboardItem::text(copies.first(), rig.clock.now()), true);
        }
        QTRY_VERIFY2(historyTexts(m.items()).mid(0, copies.size()) == copies,
                     qPrintable(QStringLiteral("the newest rows are %1")
                                    .arg(historyTexts(m.items()).mid(0, 3).join(QStringLiteral(", ")))));
        QCOMPARE(m.items().size(), SharedClipboardStore::kMaxRows);
        QCOMPARE(historyTexts(m.items()).last(), QStringLiteral("history row 20"));
        // The other application copies an old row again: it moves to the top.
        const ClipboardItem old = m.items().last();
        SharedClipboardStore peer(HoldwellConfig::historyDirectory());
        peer.touch(old.id, rig.clock.now().addSecs(60));
        // (A change seen during a reading is read again 0.1 s later, on the rig's clock.)
        QTRY_COMPARE((rig.clock.advance(100), historyTexts(m.items()).first()), QStringLiteral("history row 20"));
        QCOMPARE(historyTexts(m.items()).mid(1, copies.size()), copies);
    }

    void sharedHistoryFollowsChangesWithoutATick()
    {
        QTemporaryDir dir;
        ManagerRig rig;
        rig.openShared(dir.path());
        ClipboardManager &m = *rig.manager;
        QTRY_VERIFY(m.usesSharedStore());
        QCOMPARE(rig.clock.pendingTimers(), 0);

        SharedClipboardStore peer(HoldwellConfig::historyDirectory());
        peer.registerClient("fennick");
        const auto shows = [&rig, &m](const QStringList &texts) {
            rig.clock.advance(100);
            return historyTexts(m.items()) == texts;
        };
        peer.add(ClipboardItem::text("theirs", rig.clock.now()));
        QTRY_VERIFY(shows({"theirs"}));
        QVERIFY(m.companionDetected());
        peer.add(ClipboardItem::text("again", rig.clock.now().addSecs(1)));
        QTRY_VERIFY(shows({"again", "theirs"}));
        QTRY_VERIFY(shows({"again", "theirs"}) && rig.clock.pendingTimers() == 0);
    }

    // The other application holds the write lock past the busy wait: the
    // change is refused with the sentence, and the GUI thread was not held.
    void lockedStoreRefusesTheChangeWithoutHoldingTheCaller()
    {
        QTemporaryDir dir;
        ManagerRig rig;
        rig.openShared(dir.path());
        ClipboardManager &m = *rig.manager;
        QTRY_VERIFY(m.usesSharedStore());
        sqlite3 *peer = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(HoldwellConfig::historyDirectory() + "/shared-history.sqlite"), &peer),
                 SQLITE_OK);
        QCOMPARE(sqlite3_exec(peer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        QSignalSpy notSaved(&m, &ClipboardManager::changeNotSaved);
        m.add(ClipboardItem::text("blocked", rig.clock.now()));
        QVERIFY(m.storageError().isEmpty()); // the call returned before the store answered
        QTRY_COMPARE_WITH_TIMEOUT(m.storageError(), ClipboardManager::kSaveFailed, 15000);
        // Told once as saving starts to fail, not again for the next refused copy.
        m.add(ClipboardItem::text("blocked too", rig.clock.now().addSecs(1)));
        m.waitForStore(); // the second copy was refused too
        QCoreApplication::sendPostedEvents(&m);
        QCOMPARE(notSaved.size(), 1);
        QVERIFY(!notSaved.first().first().toString().isEmpty());
        sqlite3_exec(peer, "ROLLBACK", nullptr, nullptr, nullptr);
        QVERIFY(m.items().isEmpty());
        // Saved again, then refused again: told again.
        m.add(ClipboardItem::text("kept", rig.clock.now().addSecs(2)));
        QTRY_COMPARE(historyTexts(m.items()), QStringList{"kept"});
        QCOMPARE(sqlite3_exec(peer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        m.add(ClipboardItem::text("blocked again", rig.clock.now().addSecs(3)));
        QTRY_COMPARE_WITH_TIMEOUT(notSaved.size(), 2, 15000);
        sqlite3_exec(peer, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(peer);
    }

    // The store that cannot open says so at its first use, and what waits
    // for the history still runs.
    void unusableStoreSaysSo()
    {
        QTemporaryDir dir;
        QFile blocker(dir.path() + "/ClipboardHistory");
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        ManagerRig rig;
        rig.makeShared(dir.path());
        QVERIFY(rig.manager->storageError().isEmpty());
        bool ran = false;
        rig.manager->whenRead(rig.manager.get(), [&ran] { ran = true; });
        QTRY_COMPARE(rig.manager->storageError(), ClipboardManager::kSharedUnavailable);
        QVERIFY(ran);
        QVERIFY(rig.manager->hasRead());
        rig.manager->add(ClipboardItem::text("x", rig.clock.now()));
        rig.manager->waitForStore();
        QTest::qWait(20);
        QVERIFY(rig.manager->items().isEmpty());
        QVERIFY(!rig.manager->usesSharedStore());
    }

    // A history folder that cannot be written (made read-only, with or
    // without the history of an earlier run in it): the first copy it cannot
    // keep is told, with the folder and the system's reason, once.
    void readOnlyFolderTellsTheLostCopy_data()
    {
        QTest::addColumn<bool>("earlierHistory");
        QTest::newRow("empty folder") << false;
        QTest::newRow("earlier history in it") << true;
    }
    void readOnlyFolderTellsTheLostCopy()
    {
        QFETCH(bool, earlierHistory);
        QTemporaryDir dir;
        const QString folder = dir.path() + "/ClipboardHistory";
        QVERIFY(QDir().mkpath(folder + "/images"));
        if (earlierHistory) {
            SharedClipboardStore earlier(folder);
            earlier.add(ClipboardItem::text("earlier", QDateTime::currentDateTime().addSecs(-60)));
        }
        const auto writable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const auto restore = qScopeGuard([&] { QFile::setPermissions(folder, writable); });
        const testsupport::WithoutFileOverride asAUser; // the store's thread starts without it too
        ManagerRig rig;
        rig.makeShared(dir.path());
        QSignalSpy notSaved(rig.manager.get(), &ClipboardManager::changeNotSaved);
        rig.manager->add(ClipboardItem::text("lost", rig.clock.now()));
        QTRY_COMPARE(notSaved.size(), 1);
        const QString reason = notSaved.first().first().toString();
        QVERIFY2(reason.contains(folder) && reason.contains("cannot be written (Permission denied)"),
                 qPrintable(reason));
        rig.manager->add(ClipboardItem::text("lost too", rig.clock.now().addSecs(1)));
        rig.manager->waitForStore();
        QCoreApplication::sendPostedEvents(rig.manager.get());
        QCOMPARE(notSaved.size(), 1);
        QCOMPARE(rig.manager->storageError(), ClipboardManager::kSharedUnavailable);
        QVERIFY(!historyTexts(rig.manager->items()).contains("lost"));
    }

    // Nothing of the shared store exists until the history is first needed;
    // then the first use does what it was asked on the store's rows (a copy
    // made before anything showed the history is kept).
    void sharedStoreOpensAtItsFirstUse_data()
    {
        QTest::addColumn<QString>("use");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("shown") << "open" << QStringList{"earlier"};
        QTest::newRow("waited for") << "whenRead" << QStringList{"earlier"};
        QTest::newRow("a copy") << "add" << QStringList{"copied", "earlier"};
        QTest::newRow("cleared") << "clear" << QStringList{};
    }
    void sharedStoreOpensAtItsFirstUse()
    {
        QFETCH(QString, use);
        QFETCH(QStringList, rows);
        QTemporaryDir dir;
        ManagerRig rig;
        HoldwellConfig::setHistoryDirectoryOverride(dir.path());
        const QString folder = HoldwellConfig::historyDirectory();
        {
            // A history left by an earlier run.
            SharedClipboardStore earlier(folder);
            earlier.add(ClipboardItem::text("earlier", rig.clock.now().addSecs(-60)));
        }
        const QStringList filesBefore = QDir(folder).entryList(QDir::Files);
        rig.makeShared(dir.path());
        ClipboardManager &m = *rig.manager;
        m.applyItemLimit(); // the launch applies the cap
        m.waitForStore();
        QTest::qWait(20);
        QVERIFY(!m.hasRead());
        QVERIFY(!m.usesSharedStore());
        QVERIFY(m.items().isEmpty());
        QCOMPARE(QDir(folder).entryList(QDir::Files), filesBefore); // no connection, no write-ahead log

        bool ran = false;
        if (use == "open")
            m.open();
        else if (use == "whenRead")
            m.whenRead(&m, [&ran] { ran = true; });
        else if (use == "add")
            m.add(ClipboardItem::text("copied", rig.clock.now()));
        else
            m.clearHistory();
        QTRY_VERIFY(m.hasRead());
        QCOMPARE(ran, use == "whenRead");
        m.waitForStore();
        QTRY_COMPARE(historyTexts(m.items()), rows);
        QVERIFY(m.usesSharedStore());
        QVERIFY(m.storageError().isEmpty());
        m.whenRead(&m, [&ran] { ran = !ran; });
        QCOMPARE(ran, use != "whenRead"); // at once, once read
    }

    // Local mode: one entry per content, the cap (0 counts as 1), and the
    // file written after the debounce.
    void localHistory()
    {
        ManagerRig rig;
        rig.make();
        ClipboardManager &m = *rig.manager;
        m.add(ClipboardItem::text("a", rig.clock.now()));
        m.add(ClipboardItem::text("b", rig.clock.now()));
        const ClipboardItem again = ClipboardItem::text("a", rig.clock.now().addSecs(1));
        m.add(again);
        QCOMPARE(historyTexts(m.items()), (QStringList{"a", "b"}));
        QCOMPARE(m.items().first().id, again.id);
        const QString file = HoldwellConfig::storageDirectory() + "/history.json";
        QVERIFY(!QFile::exists(file));
        rig.clock.advance(500);
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(ClipboardItem::listFromJson(saved.readAll())->size(), 2);
        HoldwellConfig::setMaxHistoryItems([] { return 0; });
        m.applyItemLimit();
        QCOMPARE(historyTexts(m.items()), QStringList{"a"});
        m.clearHistory();
        saved.seek(0);
        QFile reread(file);
        QVERIFY(reread.open(QIODevice::ReadOnly));
        QCOMPARE(reread.readAll(), QByteArray("[]"));
        QCOMPARE(m.filteredItem(1), std::nullopt);
    }

    // The search keeps following the history as entries come and go.
    void searchFollowsTheHistory()
    {
        ManagerRig rig;
        rig.make();
        ClipboardManager &m = *rig.manager;
        QSignalSpy changed(&m, &ClipboardManager::filteredItemsChanged);
        m.add(ClipboardItem::text("apple", rig.clock.now()));
        m.add(ClipboardItem::text("Banana", rig.clock.now().addSecs(1)));
        m.setSearchQuery("AN");
        QCOMPARE(historyTexts(m.filteredItems().toList()), QStringList{"Banana"});
        m.add(ClipboardItem::text("mango", rig.clock.now().addSecs(2)));
        QCOMPARE(historyTexts(m.filteredItems().toList()), (QStringList{"mango", "Banana"}));
        QCOMPARE(m.filteredItem(2)->textContent, std::optional<QString>("Banana"));
        m.deleteItem(*m.filteredItem(2));
        QCOMPARE(historyTexts(m.filteredItems().toList()), QStringList{"mango"});
        QCOMPARE(m.filteredItem(2), std::nullopt);
        m.setSearchQuery("zebra");
        QVERIFY(m.filteredItems().isEmpty());
        m.setSearchQuery(QString());
        QCOMPARE(historyTexts(m.filteredItems().toList()), (QStringList{"mango", "apple"}));
        QVERIFY(changed.count() >= 6);
    }

    void filter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("empty keeps all") << "" << QStringList{"Hello World", "📷 Image", "📁 a.PNG", "📁 b.txt"};
        QTest::newRow("case ignored") << "hello" << QStringList{"Hello World"};
        QTest::newRow("PHOTO finds images") << "PHOTO" << QStringList{"📷 Image", "📁 a.PNG"};
        QTest::newRow("one space") << " " << QStringList{"Hello World", "📷 Image", "📁 a.PNG"};
        QTest::newRow("folder name") << "docs" << QStringList{"📁 a.PNG", "📁 b.txt"};
    }
    void filter()
    {
        QFETCH(QString, query);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QList<ClipboardItem> items{ClipboardItem::text("Hello World", now), ClipboardItem::image("x", now),
                                         ClipboardItem::file(QUrl("file:///docs/a.PNG"), now),
                                         ClipboardItem::file(QUrl("file:///docs/b.txt"), now)};
        QStringList found;
        for (const ClipboardItem &i : ClipboardManager::filterItems(items, query))
            found << i.displayText();
        QTEST(found, "found");
    }
};

VANTORIX_TEST(ClipboardManagerTest)
#include "tst_ClipboardManager.moc"

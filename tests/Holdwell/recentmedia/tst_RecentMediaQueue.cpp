// The shelf's queue: six newest first, dismissed items and their return,
// the last observed copy and the paste that removes it, hiding the stack.

#include "Holdwell/recentmedia/RecentMediaQueue.h"

#include "support/TestRunner.h"

#include <QSignalSpy>
#include <QTest>

namespace {
ClipboardItem queueImage(int n)
{
    ClipboardItem item = ClipboardItem::image(QByteArray("png") + QByteArray::number(n), QDateTime());
    return item;
}
QList<QUuid> idsOf(const QList<ClipboardItem> &items)
{
    QList<QUuid> out;
    for (const ClipboardItem &i : items)
        out.append(i.id);
    return out;
}
} // namespace

class RecentMediaQueueTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sevenCopiesKeepTheSixNewest()
    {
        RecentMediaQueue q;
        QList<ClipboardItem> copies;
        for (int i = 0; i < 7; ++i) {
            copies.append(queueImage(i));
            q.enqueue(copies.last());
        }
        QList<QUuid> expected;
        for (int i = 6; i >= 1; --i)
            expected.append(copies.at(i).id);
        QCOMPARE(idsOf(q.items()), expected);
        QVERIFY(!q.autoVisibleIDs().contains(copies.first().id));
        QCOMPARE(q.autoVisibleIDs().size(), 6);
    }

    void theSameItemTwiceStaysOnceAtTheFront()
    {
        RecentMediaQueue q;
        const ClipboardItem a = queueImage(1), b = queueImage(2);
        q.enqueue(a);
        q.enqueue(b);
        q.enqueue(a);
        QCOMPARE(idsOf(q.items()), (QList<QUuid>{a.id, b.id}));
    }

    void textIsIgnoredButAPasteAfterItDismissesNothing()
    {
        RecentMediaQueue q;
        const ClipboardItem a = queueImage(1);
        q.enqueue(a);
        q.markCopied({a.id}, 10);
        const ClipboardItem text = ClipboardItem::text(QStringLiteral("hello"), QDateTime());
        QSignalSpy items(&q, &RecentMediaQueue::itemsChanged);
        q.enqueue(text);
        QCOMPARE(items.count(), 0);
        // The text copy is observed: no media, a new count.
        q.markCopied({}, 11);
        QVERIFY(q.copiedIDs().isEmpty());
        QCOMPARE(q.copiedChangeCount(), std::optional<quint64>(11));
        q.dismissPasted(11);
        QCOMPARE(idsOf(q.items()), QList<QUuid>{a.id});
    }

    void enqueueWhileHiddenShowsOnlyTheNewItem()
    {
        RecentMediaQueue q;
        const ClipboardItem a = queueImage(1), b = queueImage(2);
        q.enqueue(a);
        q.hideStack();
        QVERIFY(q.expansion().isHidden());
        QVERIFY(q.autoVisibleItems().isEmpty());
        q.enqueue(b);
        QVERIFY(!q.expansion().isHidden());
        QCOMPARE(idsOf(q.autoVisibleItems()), QList<QUuid>{b.id});
        QCOMPARE(idsOf(q.items()), (QList<QUuid>{b.id, a.id}));
    }

    void aDismissedItemCopiedAgainComesBackVisible()
    {
        RecentMediaQueue q;
        const ClipboardItem a = queueImage(1);
        q.enqueue(a);
        q.dismiss(a.id);
        QVERIFY(q.items().isEmpty());
        QVERIFY(q.dismissedIDs().contains(a.id));
        q.enqueue(a);
        QVERIFY(!q.dismissedIDs().contains(a.id));
        QCOMPARE(idsOf(q.autoVisibleItems()), QList<QUuid>{a.id});
    }

    void dismissPasted_data()
    {
        QTest::addColumn<bool>("observed");
        QTest::addColumn<quint64>("pastedCount");
        QTest::addColumn<bool>("removed");
        QTest::newRow("the count of the last copy") << true << quint64(42) << true;
        QTest::newRow("another count") << true << quint64(43) << false;
        QTest::newRow("before any observed copy") << false << quint64(42) << false;
    }
    void dismissPasted()
    {
        QFETCH(bool, observed);
        QFETCH(quint64, pastedCount);
        QFETCH(bool, removed);
        RecentMediaQueue q;
        const ClipboardItem a = queueImage(1);
        q.enqueue(a);
        if (observed)
            q.markCopied({a.id}, 42);
        q.dismissPasted(pastedCount);
        QCOMPARE(q.items().isEmpty(), removed);
        QCOMPARE(q.dismissedIDs().contains(a.id), removed);
        // The copy stays recorded: a second paste changes nothing more.
        if (observed)
            QCOMPARE(q.copiedChangeCount(), std::optional<quint64>(42));
    }

    void removeAllOnAnEmptyQueueOnlyClosesThePanels()
    {
        RecentMediaQueue q;
        QSignalSpy closing(&q, &RecentMediaQueue::closingAll);
        QSignalSpy items(&q, &RecentMediaQueue::itemsChanged);
        QSignalSpy dismissed(&q, &RecentMediaQueue::dismissedIDsChanged);
        q.removeAll();
        QCOMPARE(closing.count(), 1);
        QCOMPARE(items.count(), 0);
        QCOMPARE(dismissed.count(), 0);
    }

    void dismissClosesOnlyThatItemsPanels()
    {
        RecentMediaQueue q;
        const ClipboardItem a = queueImage(1), b = queueImage(2);
        q.enqueue(a);
        q.enqueue(b);
        QSignalSpy closing(&q, &RecentMediaQueue::closing);
        q.dismiss(a.id);
        QCOMPARE(closing.count(), 1);
        QCOMPARE(closing.first().first().value<QUuid>(), a.id);
        QCOMPARE(idsOf(q.items()), QList<QUuid>{b.id});
        // An id not on the shelf is still remembered.
        const QUuid other = QUuid::createUuid();
        q.dismiss(other);
        QVERIFY(q.dismissedIDs().contains(other));
    }

    void mediaItemsLeaveOutTextAndDismissed()
    {
        RecentMediaQueue q;
        const ClipboardItem a = queueImage(1), b = queueImage(2);
        const ClipboardItem text = ClipboardItem::text(QStringLiteral("x"), QDateTime());
        const ClipboardItem file = ClipboardItem::file(QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")), QDateTime());
        q.dismiss(b.id);
        QCOMPARE(idsOf(q.mediaItems({a, text, b, file})), (QList<QUuid>{a.id, file.id}));
    }

    void hideWithNothingRevealedAnnouncesNoRevealChange()
    {
        RecentMediaQueue q;
        QSignalSpy reveal(&q.expansion(), &RecentMediaStackExpansion::revealCountChanged);
        q.hideStack();
        QCOMPARE(reveal.count(), 0);
        q.expansion().setHidden(false);
        q.expansion().setRevealCount(3);
        q.hideStack();
        QCOMPARE(q.expansion().revealCount(), 0);
        QCOMPARE(reveal.count(), 2);
    }
};

VANTORIX_TEST(RecentMediaQueueTest)
#include "tst_RecentMediaQueue.moc"

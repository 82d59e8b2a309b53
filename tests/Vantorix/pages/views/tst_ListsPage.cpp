// The Lists page offscreen over a lists service in memory: a list with a long

#include "foundation/OutsideText.h"
// name keeps its card within the page, the name cut with "…".

#include "Vantorix/pages/FakeListsClient.h"

#include "pages/ListsPageModel.h"
#include "pages/views/ListsPage.h"
#include "settings/views/ElidedLabel.h"
#include "support/TestRunner.h"

#include "platform/NotificationCenter.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

class ListsPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aLongListNameStaysInItsCard_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("one column") << 520;
        QTest::newRow("three columns") << 1000;
    }
    void aLongListNameStaysInItsCard()
    {
        QFETCH(int, width);
        FakeListsClient client;
        const QString name = QStringLiteral("Everything we still have to pack, buy, book and sign before the "
                                            "family moves house to the other side of the country in spring");
        VantorixList longOne;
        longOne.id = QStringLiteral("l1");
        longOne.title = name;
        VantorixList shortOne;
        shortOne.id = QStringLiteral("l2");
        shortOne.title = QStringLiteral("Groceries");
        client.lists = {longOne, shortOne};
        NotificationCenter notifications;
        ListsPageModel model(client, notifications, [] {});
        ListsPage page(model);
        page.resize(width, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        model.reloadLists();
        QTRY_COMPARE(page.findChildren<ListCard *>().size(), 2);
        QCoreApplication::processEvents();
        auto *scroll = page.findChild<QScrollArea *>();
        QVERIFY(scroll);
        QTRY_COMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        for (ListCard *card : page.findChildren<ListCard *>()) {
            const QRect inPage(card->mapTo(&page, QPoint(0, 0)), card->size());
            QVERIFY2(inPage.left() >= 0 && inPage.right() < page.width(),
                     qPrintable(QStringLiteral("%1: card %2 px wide in a %3 px page")
                                    .arg(card->accessibleName())
                                    .arg(card->width())
                                    .arg(page.width())));
        }
        QLabel *title = nullptr;
        for (QLabel *label : page.findChildren<QLabel *>(QStringLiteral("list-title")))
            if (label->text() == name)
                title = label;
        QVERIFY(title);
        const auto *cut = qobject_cast<ElidedLabel *>(title);
        const QString shown = cut ? cut->shownText() : title->text();
        QVERIFY2(shown.endsWith(QStringLiteral("…")), qPrintable(shown));
        QVERIFY(name.startsWith(shown.chopped(1)));
        QCOMPARE(cut->shownToolTip(), outsidetext::toolTip(name));
    }
};

VANTORIX_TEST(ListsPageTest)
#include "tst_ListsPage.moc"

// The desktop window's page area: the shown page fills it below the inset
// through resizes and inset changes, one page shows at a time, and the
// window's minimum follows the shown page's.

#include "desktop/views/DesktopPageArea.h"
#include "support/TestRunner.h"

#include <QHBoxLayout>
#include <QTest>

class DesktopPageAreaTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pageFillsTheAreaBelowTheInset()
    {
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        auto *area = new DesktopPageArea;
        row->addWidget(area);
        area->setTopInset(24);
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *first = new QWidget;
        auto *second = new QWidget;
        area->setPage(first);
        QCOMPARE(first->parentWidget(), area);
        QCOMPARE(first->geometry(), QRect(0, 24, 800, 576));
        window.resize(900, 500);
        QTRY_COMPARE(first->geometry(), QRect(0, 24, 900, 476));
        area->setTopInset(0);
        QCOMPARE(first->geometry(), QRect(0, 0, 900, 500));

        area->setPage(second);
        QVERIFY(!first->isVisible());
        QVERIFY(second->isVisible());
        QCOMPARE(second->geometry(), QRect(0, 0, 900, 500));
        area->setPage(first); // shown again, as it was
        QVERIFY(first->isVisible() && !second->isVisible());
        area->setPage(nullptr);
        QVERIFY(!first->isVisible());
    }

    void minimumFollowsThePage()
    {
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        auto *area = new DesktopPageArea;
        row->addWidget(area);
        area->setTopInset(24);
        auto *small = new QWidget;
        small->setMinimumSize(100, 100);
        auto *same = new QWidget;
        same->setMinimumSize(100, 100);
        auto *large = new QWidget;
        large->setMinimumSize(500, 400);
        area->setPage(small);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(area->minimumSizeHint(), QSize(100, 124));
        QCOMPARE(window.minimumSizeHint(), QSize(100, 124));
        area->setPage(same);
        QCOMPARE(area->minimumSizeHint(), QSize(100, 124));
        area->setPage(large);
        QCOMPARE(area->minimumSizeHint(), QSize(500, 424));
        QTRY_COMPARE(window.minimumSizeHint(), QSize(500, 424));
    }
};

VANTORIX_TEST(DesktopPageAreaTest)
#include "tst_DesktopPageArea.moc"

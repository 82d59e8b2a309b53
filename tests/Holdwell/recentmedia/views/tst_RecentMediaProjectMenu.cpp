// The save-to-project menu over a hub double: opening and toggling, saving
// to a row, a failed creation, a creation that ends after the menu moved to
// another item, and Escape.

#include "Holdwell/recentmedia/views/RecentMediaProjectMenu.h"
#include "Holdwell/recentmedia/views/RecentMediaProjectMenuController.h"

#include "Holdwell/store/ClipboardProjectsHub.h"
#include "platform/memory/MemoryScreenProvider.h"

#include "support/TestRunner.h"

#include <QCoro/QCoroSignal>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// The host's side of the hub: creation waits until the test answers it.
class MenuHostDouble : public QObject {
    Q_OBJECT
public:
    explicit MenuHostDouble(ClipboardProjectsHub &hub)
    {
        ClipboardProjectsHub::Host host;
        host.refresh = [this] { ++refreshes; };
        host.createProject = [this](QString name) -> QCoro::Task<ClipboardProject> {
            names.append(name);
            co_await qCoro(this, &MenuHostDouble::answered);
            if (!failure.isEmpty())
                throw std::runtime_error(failure.toStdString());
            co_return ClipboardProject{QStringLiteral("new-") + name, name, std::nullopt, 0};
        };
        host.saveItem = [this](const ClipboardItem &item, const ClipboardProject &project) {
            saves.append({item.id, project.id});
        };
        hub.bind(host);
    }
    void answer(const QString &error = {})
    {
        failure = error;
        Q_EMIT answered();
    }
    int refreshes = 0;
    QStringList names;
    QString failure;
    QList<QPair<QUuid, QString>> saves;
Q_SIGNALS:
    void answered();
};

struct MenuRig {
    MenuRig() : host(hub)
    {
        screens.setScreens({ScreenInfo{QStringLiteral("main"), QRectF(0, 0, 1440, 900), QRectF(0, 40, 1440, 860)}});
        screens.setPointer(QPointF(50, 300));
        controller = std::make_unique<RecentMediaProjectMenuController>(hub, screens, nullptr,
                                                                        [this] { return shelf; });
    }
    ClipboardProjectsHub hub;
    MenuHostDouble host;
    MemoryScreenProvider screens;
    std::optional<QRectF> shelf;
    std::unique_ptr<RecentMediaProjectMenuController> controller;
};

ClipboardItem menuImage()
{
    return ClipboardItem::image(QByteArray("png"), QDateTime());
}
} // namespace

class RecentMediaProjectMenuTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theSameTileTwiceOpensAndCloses()
    {
        MenuRig rig;
        const ClipboardItem a = menuImage(), b = menuImage();
        rig.controller->toggle(a);
        QCOMPARE(rig.controller->activeItemId(), std::optional<QUuid>(a.id));
        QCOMPARE(rig.host.refreshes, 1);
        QVERIFY(rig.controller->menu()->isVisible());
        // Without a shelf: 102 from the work area's left edge.
        QCOMPARE(rig.controller->menu()->geometry().x(), 102);
        QVERIFY(rig.controller->menu()->height() >= 132 && rig.controller->menu()->height() <= 440);
        rig.controller->toggle(b);
        QCOMPARE(rig.controller->activeItemId(), std::optional<QUuid>(b.id));
        rig.controller->toggle(b);
        QCOMPARE(rig.controller->activeItemId(), std::nullopt);
    }

    void aRowSavesAndCloses()
    {
        MenuRig rig;
        rig.hub.setProjects(
            {ClipboardProject{QStringLiteral("p1"), QStringLiteral("Moodboard"), QStringLiteral("#3366FF"), 3}});
        const ClipboardItem a = menuImage();
        rig.controller->toggle(a);
        auto *row = rig.controller->menu()->findChild<QPushButton *>(QStringLiteral("projectRow"));
        QVERIFY(row);
        QVERIFY(row->text().contains(QStringLiteral("Moodboard")));
        row->click();
        QCOMPARE(rig.host.saves.size(), 1);
        QCOMPARE(rig.host.saves.first().second, QStringLiteral("p1"));
        QCOMPARE(rig.hub.saveState(a.id).kind, ClipboardSaveState::Kind::Uploading);
        QCOMPARE(rig.controller->activeItemId(), std::nullopt);
    }

    void aFailedCreationShowsItsErrorAndKeepsTheMenu()
    {
        MenuRig rig;
        const ClipboardItem a = menuImage();
        rig.controller->toggle(a);
        RecentMediaProjectMenu *menu = rig.controller->menu();
        menu->nameField()->setText(QStringLiteral("  Trip  "));
        menu->createFromField();
        QVERIFY(menu->isCreating());
        // A second Return while it runs does nothing.
        menu->createFromField();
        QCOMPARE(rig.host.names, QStringList{QStringLiteral("Trip")});
        rig.host.answer(QStringLiteral("The name is taken."));
        QTRY_VERIFY(!menu->isCreating());
        QCOMPARE(menu->inlineError(), QStringLiteral("The name is taken."));
        QCOMPARE(menu->nameField()->text(), QStringLiteral("  Trip  "));
        QCOMPARE(rig.controller->activeItemId(), std::optional<QUuid>(a.id));
        QVERIFY(rig.host.saves.isEmpty());
    }

    void aNameOfSpacesMakesNothing()
    {
        MenuRig rig;
        rig.controller->toggle(menuImage());
        RecentMediaProjectMenu *menu = rig.controller->menu();
        menu->nameField()->setText(QStringLiteral("   "));
        menu->createFromField();
        QVERIFY(!menu->isCreating());
        QVERIFY(rig.host.names.isEmpty());
    }

    void aCreationEndingAfterTheMenuMovedClosesOnlyItsOwn()
    {
        MenuRig rig;
        const ClipboardItem a = menuImage(), b = menuImage();
        rig.controller->toggle(a);
        rig.controller->menu()->nameField()->setText(QStringLiteral("Trip"));
        rig.controller->menu()->createFromField();
        rig.controller->toggle(b);
        rig.host.answer();
        QTRY_COMPARE(rig.host.saves.size(), 1);
        // A is saved to the new project; B's menu stays open.
        QCOMPARE(rig.host.saves.first().first, a.id);
        QCOMPARE(rig.controller->activeItemId(), std::optional<QUuid>(b.id));
        QVERIFY(rig.controller->menu()->isVisible());
    }

    void escapeAndOutsideClicks()
    {
        MenuRig rig;
        rig.shelf = QRectF(0, 40, 108, 108);
        rig.controller->toggle(menuImage());
        // A click in the shelf keeps it (y-up 100 is 800 in the window system).
        rig.controller->mouseDown(QPointF(50, 800));
        QVERIFY(rig.controller->activeItemId());
        // Beside the shelf: the menu sits right of it.
        QCOMPARE(rig.controller->menu()->geometry().x(), 116);
        QTest::keyClick(rig.controller->menu(), Qt::Key_Escape);
        QCOMPARE(rig.controller->activeItemId(), std::nullopt);
        rig.controller->toggle(menuImage());
        rig.controller->mouseDown(QPointF(900, 100));
        QCOMPARE(rig.controller->activeItemId(), std::nullopt);
    }
};

VANTORIX_TEST(RecentMediaProjectMenuTest)
#include "tst_RecentMediaProjectMenu.moc"

// The actions panel's window: its place at the top right, the sections and
// rows it shows with their hints, and Escape or the close button hiding it.

#include "voicecommands/ActionsPanelController.h"
#include "voicecommands/views/ActionsPanelView.h"

#include "support/TestRunner.h"

#include "platform/Clock.h"
#include "platform/KeyTable.h"
#include "platform/hotkeys/memory/MemoryHotkeyGrabber.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QToolButton>

namespace {
const QString kSep = QString::fromUtf8(" \u203A ");

struct PanelRig {
    std::optional<RunningApplication> front = RunningApplication{7, "Notes", {}, {}, 1};
    QList<AppMenuAction> menus{
        AppMenuAction{{"File", "New Note"}, "File" + kSep + "New Note", "Ctrl+N", {}, true},
        AppMenuAction{{"File", "Recent", "a.txt"}, "File" + kSep + "Recent" + kSep + "a.txt", {}, {}, true}};
    ActionsPanelController panel{services()};
    ActionsPanelView view{panel};

    ActionsPanelController::Services services()
    {
        ActionsPanelController::Services s;
        s.frontmost = [this] { return front; };
        s.menuCommands = [this](std::optional<RunningApplication>) -> QCoro::Task<QList<AppMenuAction>> {
            co_return menus;
        };
        return s;
    }
};
} // namespace

class ActionsPanelViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placedAtTheTopRight()
    {
        QCOMPARE(ActionsPanelView::placement(QRect(0, 0, 1280, 1024)), QPoint(1280 - 380 - 20, 20));
        QCOMPARE(ActionsPanelView::placement(QRect(1280, 30, 1920, 1050)), QPoint(1280 + 1920 - 380 - 20, 50));
    }

    // The panel leaves the keys to the application in front, yet Esc closes
    // it: Esc alone is grabbed while it shows and let go when it hides; where
    // another program holds Esc the panel still opens (and its button closes it).
    void escapeClosesItOverTheApplicationInFront()
    {
        ManualClock clock;
        MemoryHotkeyGrabber keys(clock);
        PanelRig rig;
        ActionsPanelView view(rig.panel, &keys);
        QVERIFY(!keys.isRegistered(keytable::kEscape, 0));
        rig.panel.show();
        QVERIFY(view.isVisible());
        QVERIFY(keys.isRegistered(keytable::kEscape, 0));
        keys.pressHotKey(keytable::kEscape, 0);
        QVERIFY(!rig.panel.isShown());
        QVERIFY(!view.isVisible());
        QVERIFY(!keys.isRegistered(keytable::kEscape, 0));

        keys.holdElsewhere(keytable::kEscape, 0);
        rig.panel.show();
        QVERIFY(view.isVisible());
        QVERIFY(!keys.isRegistered(keytable::kEscape, 0));
        view.findChild<QToolButton *>(QStringLiteral("close"))->click();
        QVERIFY(!view.isVisible());
    }

    void showsTheGroupsAndHides()
    {
        PanelRig rig;
        rig.panel.show();
        QTRY_VERIFY(!rig.panel.isReading());
        QVERIFY(rig.view.isVisible());
        QCOMPARE(rig.view.size(), QSize(ActionsPanelView::kWidth, ActionsPanelView::kHeight));
        const QStringList lines = rig.view.shownLines();
        QCOMPARE(
            lines.mid(0, 4),
            (QStringList{"Say it in Notes", "Notes" + kSep + "File", "New Note  [Ctrl+N]", "Recent" + kSep + "a.txt"}));
        QCOMPARE(lines.at(4), QStringLiteral("Always available"));
        QVERIFY(lines.contains(QStringLiteral("what's …, summarize …, write …  [asks the agent]")));

        // Shown again while up: placed anew, one window.
        const QPoint placed = ActionsPanelView::placement(QGuiApplication::primaryScreen()->availableGeometry());
        QCOMPARE(rig.view.pos(), placed);
        rig.view.move(0, 0);
        rig.panel.show();
        QCOMPARE(rig.view.pos(), placed);
        QVERIFY(rig.view.isVisible());

        QTest::keyClick(&rig.view, Qt::Key_Escape);
        QVERIFY(!rig.panel.isShown());
        QVERIFY(!rig.view.isVisible());

        rig.front.reset();
        rig.panel.show();
        QVERIFY(rig.view.isVisible());
        QCOMPARE(rig.view.shownLines().mid(0, 2), (QStringList{"Say it in this app", "Always available"}));
        rig.view.findChild<QToolButton *>(QStringLiteral("close"))->click();
        QVERIFY(!rig.view.isVisible());
    }
};

VANTORIX_TEST(ActionsPanelViewTest)
#include "tst_ActionsPanelView.moc"

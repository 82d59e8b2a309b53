// The menu reader over the accessibility bus against another application
// with a menu bar (MenuHelper.cpp): which items it lists, their shortcuts,
// the 140 cap, a press that fires the command; the actions panel listing
// that application's menus; and the command mode card letting a click
// through to the window below it without taking the focus.

#include "voicecommands/ActionsPanelController.h"
#include "voicecommands/AppMenuActions.h"
#include "voicecommands/CommandModeHUDState.h"
#include "voicecommands/views/ActionsPanelView.h"
#include "voicecommands/views/CommandModeHUD.h"

#include "platform/Clock.h"
#include "platform/desktop/linux/LinuxAccessibility.h"
#include "platform/desktop/linux/LinuxFrontmostApplication.h"

#include "support/DesktopNeeds.h"
#include "support/FieldHelperProcess.h"
#include "support/TestRunner.h"

#include <QCoroTask>

#include <QDeadlineTimer>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace {
const testsupport::DesktopNeeds kNeeds{.tools = {"xdotool"},
                                       .display = true,
                                       .sessionBus = true,
                                       .xcb = true,
                                       .runBy = "the CTest entry under scripts/with-desktop"};

const QString kSep = QString::fromUtf8(" \u203A ");

QString helperProgram()
{
    return QString::fromLocal8Bit(qgetenv("VANTORIX_MENU_HELPER"));
}

struct ReaderRig {
    LinuxAccessibility accessibility;
    SystemClock clock;
    AppMenuActions reader{AppMenuActions::Services{accessibility, clock, QCoreApplication::applicationPid(), {}}};

    // The helper's commands once its tree is on the bus (a fresh read each try).
    QList<AppMenuAction> readOnceUp(qint64 pid)
    {
        const RunningApplication app{pid, QStringLiteral("Menu helper"), {}, {}, 0};
        QList<AppMenuAction> actions;
        QDeadlineTimer deadline(testsupport::kSettleMs);
        while (actions.isEmpty() && !deadline.hasExpired()) {
            reader.clearCache();
            actions = QCoro::waitFor(reader.actionsAsync(app));
            if (actions.isEmpty())
                QTest::qWait(100);
        }
        return actions;
    }
};

QStringList describe(const QList<AppMenuAction> &actions)
{
    QStringList out;
    for (const AppMenuAction &a : actions)
        out << (a.shortcut.isEmpty() ? a.path : a.path + QStringLiteral(" [") + a.shortcut + QLatin1Char(']'));
    return out;
}

void clickAt(const QPoint &at)
{
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                       QStringLiteral("click"), QStringLiteral("1")});
}
} // namespace

class MenuReaderOnDesktopTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsAndPressesAnotherApplicationsMenus()
    {
        VANTORIX_SKIP_UNLESS(kNeeds);
        ReaderRig rig;
        QVERIFY(rig.accessibility.waitForProbe(10000));
        QVERIFY(rig.accessibility.isTrusted());
        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.startProgram(helperProgram(), {}));

        const QList<AppMenuAction> actions = rig.readOnceUp(helper.pid());
        // Help, the disabled Export, "Quit …", the separator and the fourth
        // level are left out; an empty submenu is a command.
        QCOMPARE(
            describe(actions),
            (QStringList{"File" + kSep + "New Note [Ctrl+N]", "File" + kSep + "Open… [Ctrl+O]",
                         "File" + kSep + "Save As [Ctrl+Shift+S]", "File" + kSep + "Recent" + kSep + "Shopping.txt",
                         "File" + kSep + "Recent" + kSep + "More" + kSep + "Archive.txt", "File" + kSep + "Templates",
                         "Edit" + kSep + "Undo [Ctrl+Z]", "Edit" + kSep + "Find [Ctrl+Alt+F]"}));

        QVERIFY(QCoro::waitFor(rig.reader.pressAsync(actions.at(0))));
        QTRY_COMPARE_WITH_TIMEOUT(helper.command("triggered"), QByteArray("New Note"), testsupport::kSettleMs);
        QVERIFY(QCoro::waitFor(rig.reader.pressAsync(actions.at(4))));
        QTRY_COMPARE_WITH_TIMEOUT(helper.command("triggered"), QByteArray("New Note|Archive.txt"),
                                  testsupport::kSettleMs);

        // Once the application has quit, a press of its command fails.
        helper.command("quit");
        QTRY_VERIFY_WITH_TIMEOUT(!LinuxFrontmostApplication().isRunning(helper.pid()), testsupport::kSettleMs);
        QVERIFY(!QCoro::waitFor(rig.reader.pressAsync(actions.at(1))));
    }

    void atMost140Commands()
    {
        VANTORIX_SKIP_UNLESS(kNeeds);
        ReaderRig rig;
        QVERIFY(rig.accessibility.waitForProbe(10000));
        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.startProgram(helperProgram(), {QStringLiteral("--many")}));
        const QList<AppMenuAction> actions = rig.readOnceUp(helper.pid());
        QCOMPARE(actions.size(), AppMenuActions::kMaxItems);
        QCOMPARE(actions.at(8).path, "Many" + kSep + "Item 1");
        QCOMPARE(actions.last().path, "Many" + kSep + "Item 132");
    }

    void actionsPanelListsTheMenus()
    {
        VANTORIX_SKIP_UNLESS(kNeeds);
        ReaderRig rig;
        QVERIFY(rig.accessibility.waitForProbe(10000));
        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.startProgram(helperProgram(), {}));
        QVERIFY(!rig.readOnceUp(helper.pid()).isEmpty());
        rig.reader.clearCache();

        const RunningApplication app{helper.pid(), QStringLiteral("Menu helper"), {}, {}, 0};
        ActionsPanelController::Services s;
        s.frontmost = [app] { return app; };
        s.menuCommands = [&rig](std::optional<RunningApplication> a) { return rig.reader.actionsAsync(std::move(a)); };
        ActionsPanelController panel(std::move(s));
        ActionsPanelView view(panel);
        panel.show();
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isReading(), testsupport::kSettleMs);
        QVERIFY(view.isVisible());
        const QStringList lines = view.shownLines();
        QCOMPARE(lines.first(), QStringLiteral("Say it in Menu helper"));
        QVERIFY2(lines.contains("Menu helper" + kSep + "File"), qPrintable(lines.join('\n')));
        QVERIFY2(lines.contains("New Note  [Ctrl+N]"), qPrintable(lines.join('\n')));
        QVERIFY2(lines.contains("Recent" + kSep + "More" + kSep + "Archive.txt"), qPrintable(lines.join('\n')));
        QVERIFY2(lines.contains("Menu helper" + kSep + "Edit"), qPrintable(lines.join('\n')));
        QVERIFY2(lines.contains(QStringLiteral("Always available")), qPrintable(lines.join('\n')));
        QVERIFY2(!lines.contains("Menu helper" + kSep + "Help"), qPrintable(lines.join('\n')));
        panel.hide();
        QVERIFY(!view.isVisible());
    }

    // A click on the card reaches the window below it, and showing the card
    // leaves that window in front; an ordinary window in the same place
    // would take the click (the control).
    void clicksPassThroughTheCard()
    {
        VANTORIX_SKIP_UNLESS(kNeeds);
        LinuxFrontmostApplication applications;
        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.startProgram(helperProgram(), {}));
        QCOMPARE(helper.command("activate"), QByteArray("ok"));
        QTRY_VERIFY_WITH_TIMEOUT(applications.frontmost() && applications.frontmost()->pid == helper.pid(),
                                 testsupport::kSettleMs);

        CommandModeHUDState state;
        CommandModeHUD card(state);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect where(CommandModeHUD::placement(area), QSize(CommandModeHUD::kWidth, CommandModeHUD::kHeight));
        const QPoint target = where.center();

        state.setVisible(true);
        QTRY_VERIFY(card.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QCOMPARE(card.geometry(), where);
        QTest::qWait(300);
        const int before = helper.command("clicks").toInt();
        clickAt(target);
        QTRY_COMPARE_WITH_TIMEOUT(helper.command("clicks").toInt(), before + 1, testsupport::kSettleMs);
        QVERIFY(card.isVisible());
        QVERIFY(applications.frontmost() && applications.frontmost()->pid == helper.pid());
        state.setVisible(false);
        QTRY_VERIFY(!card.isVisible());

        QWidget blocker(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        blocker.setGeometry(where);
        blocker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&blocker));
        QTest::qWait(300);
        clickAt(target);
        QTest::qWait(500);
        QCOMPARE(helper.command("clicks").toInt(), before + 1);
    }
};

VANTORIX_TEST(MenuReaderOnDesktopTest)
#include "tst_MenuReaderOnDesktop.moc"

// The menu reader against applications whose menus are exported over the
// session bus and not drawn in their window (exported_menus_helper.py): a
// GTK application's menu model, run through its actions, and a dbusmenu menu
// bar, clicked; the 140 cap; and a window that names a bus name belonging to
// another process, whose menus are neither read nor run.

#include "voicecommands/AppMenuActions.h"

#include "platform/Clock.h"
#include "platform/desktop/linux/DBusExportedMenus.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include "support/DesktopNeeds.h"
#include "support/FieldHelperProcess.h"
#include "support/TestRunner.h"

#include <QCoroTask>

#include <QDeadlineTimer>
#include <QTest>

namespace {
const testsupport::DesktopNeeds kExportNeeds{.tools = {"/usr/bin/python3"},
                                             .display = true,
                                             .sessionBus = true,
                                             .xcb = true,
                                             .runBy = "the CTest entry under scripts/with-desktop"};

const QString kPathSep = QString::fromUtf8(" \u203A ");

struct ExportRig {
    LinuxAccessibility accessibility;
    SystemClock clock;
    DBusExportedMenus exported;
    AppMenuActions reader{
        AppMenuActions::Services{accessibility, clock, QCoreApplication::applicationPid(), {}, &exported}};
    testsupport::FieldHelperProcess helper;
    RunningApplication app;

    bool start(const QString &mode)
    {
        if (!helper.startProgram(QStringLiteral("/usr/bin/python3"),
                                 {QString::fromLocal8Bit(qgetenv("VANTORIX_EXPORTED_MENUS_HELPER")), mode}))
            return false;
        app = RunningApplication{
            helper.pid(), QStringLiteral("Exported menus"), {}, {}, helper.command("window").toULongLong()};
        return app.window != 0;
    }

    // The helper's commands once its menus answer (a fresh read each try).
    QList<AppMenuAction> readOnceUp()
    {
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

QStringList described(const QList<AppMenuAction> &actions)
{
    QStringList out;
    for (const AppMenuAction &a : actions)
        out << (a.shortcut.isEmpty() ? a.path : a.path + QStringLiteral(" [") + a.shortcut + QLatin1Char(']'));
    return out;
}
} // namespace

class ExportedMenusOnDesktopTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The window draws no menu bar: the commands come from the exported
    // model. Help, the disabled Export, "Quit", an item whose action the
    // application does not have and the fifth level are left out.
    void gtkMenuModelIsReadAndRun()
    {
        VANTORIX_SKIP_UNLESS(kExportNeeds);
        ExportRig rig;
        QVERIFY(rig.start(QStringLiteral("gtk")));
        const QList<AppMenuAction> actions = rig.readOnceUp();
        QCOMPARE(described(actions),
                 (QStringList{"File" + kPathSep + "New Note [Ctrl+N]", "File" + kPathSep + "Open… [Ctrl+O]",
                              "File" + kPathSep + "Recent" + kPathSep + "Shopping.txt",
                              "File" + kPathSep + "Recent" + kPathSep + "More" + kPathSep + "Archive.txt",
                              "Edit" + kPathSep + "Undo [Ctrl+Z]", "Edit" + kPathSep + "Find [Ctrl+Alt+F]"}));
        QVERIFY(!actions.first().element);
        QCOMPARE(actions.first().exported.kind, ExportedMenuTarget::Kind::Action);

        // An application action, then a window action with its target.
        QVERIFY(QCoro::waitFor(rig.reader.pressAsync(actions.at(0))));
        QTRY_COMPARE_WITH_TIMEOUT(rig.helper.command("triggered"), QByteArray("new-note"), testsupport::kSettleMs);
        QVERIFY(QCoro::waitFor(rig.reader.pressAsync(actions.at(3))));
        QTRY_COMPARE_WITH_TIMEOUT(rig.helper.command("triggered"), QByteArray("new-note|recent:Archive.txt"),
                                  testsupport::kSettleMs);

        // Once the application has quit, its command no longer runs.
        rig.helper.command("quit");
        QTRY_VERIFY_WITH_TIMEOUT(!QCoro::waitFor(rig.reader.pressAsync(actions.at(4))), testsupport::kSettleMs);
    }

    void atMost140ExportedCommands()
    {
        VANTORIX_SKIP_UNLESS(kExportNeeds);
        ExportRig rig;
        QVERIFY(rig.start(QStringLiteral("gtk-many")));
        const QList<AppMenuAction> actions = rig.readOnceUp();
        QCOMPARE(actions.size(), AppMenuActions::kMaxItems);
        QCOMPARE(actions.first().path, "Many" + kPathSep + "Item 1");
        QCOMPARE(actions.last().path, "Many" + kPathSep + "Item 140");
        QVERIFY(QCoro::waitFor(rig.reader.pressAsync(actions.last())));
        QTRY_COMPARE_WITH_TIMEOUT(rig.helper.command("triggered"), QByteArray("item:140"), testsupport::kSettleMs);
    }

    // The "File" menu is empty until it is about to show; hidden items,
    // separators and disabled items are left out.
    void dbusmenuIsReadAndClicked()
    {
        VANTORIX_SKIP_UNLESS(kExportNeeds);
        ExportRig rig;
        QVERIFY(rig.start(QStringLiteral("dbusmenu")));
        const QList<AppMenuAction> actions = rig.readOnceUp();
        QCOMPARE(described(actions),
                 (QStringList{"File" + kPathSep + "Save As [Ctrl+Shift+S]", "File" + kPathSep + "Print",
                              "Edit" + kPathSep + "Undo [Ctrl+Z]"}));
        QCOMPARE(actions.first().exported.kind, ExportedMenuTarget::Kind::Item);
        QVERIFY(QCoro::waitFor(rig.reader.pressAsync(actions.at(0))));
        QTRY_COMPARE_WITH_TIMEOUT(rig.helper.command("triggered"), QByteArray("Save As"), testsupport::kSettleMs);
        QVERIFY(QCoro::waitFor(rig.reader.pressAsync(actions.at(2))));
        QTRY_COMPARE_WITH_TIMEOUT(rig.helper.command("triggered"), QByteArray("Save As|Undo"), testsupport::kSettleMs);
    }

    // A window may name any bus name; one that belongs to another process
    // is neither read nor sent a command.
    void aBusNameOfAnotherProcessIsRefused()
    {
        VANTORIX_SKIP_UNLESS(kExportNeeds);
        ExportRig rig;
        QVERIFY(rig.start(QStringLiteral("foreign")));
        QCOMPARE(rig.exported.windowProperty(rig.app.window, "_KDE_NET_WM_APPMENU_SERVICE_NAME"),
                 QStringLiteral("org.freedesktop.DBus"));
        const std::optional<QList<ExportedMenuEntry>> menus = rig.exported.read(rig.app);
        QVERIFY(menus.has_value());
        QVERIFY(menus->isEmpty());
        ExportedMenuTarget forged;
        forged.kind = ExportedMenuTarget::Kind::Item;
        forged.service = QStringLiteral("org.freedesktop.DBus");
        forged.pid = rig.app.pid;
        forged.path = QStringLiteral("/MenuBar");
        forged.itemId = 3;
        QVERIFY(!rig.exported.activate(forged));
        QCOMPARE(rig.helper.command("triggered"), QByteArray(""));
    }
};

VANTORIX_TEST(ExportedMenusOnDesktopTest)
#include "tst_ExportedMenusOnDesktop.moc"

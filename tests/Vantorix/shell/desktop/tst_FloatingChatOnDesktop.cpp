// The floating chat in the real program on a private desktop, popped out of
// the AI Employee page: its header holds the employee's chip with
// "Available" and the round "Collapse sidebar" and "Close sidebar" buttons;
// the sidebar and the desktop window both lie whole on the screen, side by
// side, the desktop window's left edge where it was, and a long message's
// bubbles lie inside the sidebar and the desktop window. Collapsed, the bubble names its employee
// without unread messages, carries its tooltip, and its context menu lists
// its items, switches the employee and opens the main window, which then has
// its frame back.

#include "ChatDesktop.h"
#include "DesktopSession.h"

#include "chat/AIEmployee.h"
#include "desktop/EmployeeOrder.h"
#include "devservice/DevService.h"

#include "platform/desktop/AccessibleTree.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include "support/TestRunner.h"

#include <QTest>

namespace {

const QString kBubbleTip = QStringLiteral("Drag to move · Double-click to open sidebar");
const QString kLongMessage = QStringLiteral("Could you look over the launch checklist and tell me which steps "
                                            "still have no owner before Friday?");

struct Described {
    QString name;
    QRect frame;
};

// The shown node of the program whose accessible description is `description`.
std::optional<Described> nodeDescribed(LinuxAccessibility &accessibility, qint64 pid, const QString &description)
{
    std::optional<Described> found;
    desktop::walkProgramTree(accessibility, pid, [&](AccessibleTree &tree, const NodeRef &node) {
        if (tree.text(node, QStringLiteral("AXDescription")) != description
            || !tree.flag(node, QStringLiteral("AXShowing")).value_or(true))
            return false;
        const std::optional<QRectF> frame = tree.frame(node);
        found = Described{tree.text(node, QStringLiteral("AXTitle")).value_or(QString()),
                          frame ? frame->toRect() : QRect()};
        return true;
    });
    return found;
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

void key(const QString &name)
{
    desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), name});
}

} // namespace

class FloatingChatOnDesktop : public QObject {
    Q_OBJECT

    // A right click at `at`; the window of the menu it opened, or none after 5 s.
    static QString openMenu(desktop::App &app, const QPoint &at)
    {
        const QStringList before = desktop::visibleWindowsOf(app.pid());
        desktop::click(at, 3);
        QString found;
        // None found leaves it empty, which the caller checks.
        (void)QTest::qWaitFor(
            [&] {
                for (const QString &w : desktop::visibleWindowsOf(app.pid()))
                    if (!before.contains(w) && desktop::isViewable(w))
                        found = w;
                return !found.isEmpty();
            },
            5000);
        return found;
    }

private Q_SLOTS:
    void poppedOutHeaderBubbleAndMenu()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        chatdesktop::showWorkspaceSwitcher();
        desktop::App app;
        chatdesktop::agentReplies(app, QStringLiteral("Two steps have none."));
        QVERIFY(chatdesktop::startOnHome(app));
        const QString main = chatdesktop::mainWindow();
        QVERIFY(chatdesktop::openFirstEmployee(app, main));
        const QRect before = desktop::windowGeometry(main);
        const QRect screen(0, 0, 1280, 800); // scripts/with-desktop's screen
        QVERIFY2(screen.contains(before), qPrintable(rectText(before)));

        const QString sidebar = chatdesktop::popOut(accessibility, app);
        QVERIFY2(!sidebar.isEmpty(), "Pop out showed no floating chat");

        // One header: the chip's status, the two round buttons inside the sidebar.
        QVERIFY2(desktop::waitForText(accessibility, app.pid(), QStringLiteral("Available"), 5000),
                 "the chip shows no Available status");
        QRect panel;
        // Docked: the sidebar's frame settles at the screen's right edge.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         panel = desktop::windowGeometry(sidebar);
                         return panel.right() == screen.right() && panel.height() > 400;
                     },
                     5000),
                 qPrintable(rectText(desktop::windowGeometry(sidebar))));
        for (const QString &name : {QStringLiteral("Collapse sidebar"), QStringLiteral("Close sidebar")}) {
            const std::optional<QRect> button = desktop::controlNamed(accessibility, app.pid(), name);
            QVERIFY2(button, qPrintable(name));
            QVERIFY2(panel.contains(*button) && button->width() <= 30,
                     qPrintable(name + QStringLiteral(" at ") + rectText(*button)));
        }
        QVERIFY(!desktop::textShown(accessibility, app.pid(), QStringLiteral("Open in main window")));

        // Both windows whole on the screen, side by side; the desktop window
        // was made narrower, not pushed left.
        QVERIFY2(screen.contains(panel), qPrintable(rectText(panel)));
        QRect after;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         after = desktop::windowGeometry(main);
                         return after.right() < panel.left();
                     },
                     5000),
                 qPrintable(rectText(desktop::windowGeometry(main)) + QStringLiteral(" beside ") + rectText(panel)));
        QVERIFY2(screen.contains(after), qPrintable(rectText(after)));
        QCOMPARE(after.left(), before.left());

        // A long message: its bubble lies inside the sidebar, not cut at the screen's edge.
        const std::optional<QRect> composer = desktop::controlNamed(accessibility, app.pid(),
                                                                    QStringLiteral("Message "));
        desktop::click(composer && panel.contains(composer->center())
                           ? composer->center()
                           : panel.bottomLeft() + QPoint(panel.width() / 2, -30));
        QTest::qWait(300);
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), kLongMessage});
        key(QStringLiteral("Return"));
        QVERIFY2(app.waitForLog(QStringLiteral("[EmployeeTextChat] 🤖 Agent run for"), 10000), qPrintable(app.log()));
        QTRY_VERIFY_WITH_TIMEOUT(chatdesktop::keptThreads().contains(QStringLiteral("Two steps have none.")), 10000);
        QTest::qWait(500); // the reply's row laid out
        chatdesktop::snapshot(QStringLiteral("floating-chat-popped-out"));
        QList<QRect> where;
        QVERIFY(desktop::textShown(accessibility, app.pid(), kLongMessage, &where));
        QVERIFY2(where.size() == 2, qPrintable(QString::number(where.size())));
        // The desktop window's column shows the same thread: every bubble of
        // it whole inside its own window, on the screen.
        bool inSidebar = false;
        for (const QRect &r : where) {
            inSidebar = inSidebar || panel.contains(r);
            QVERIFY2(screen.contains(r) && (panel.contains(r) || after.contains(r)),
                     qPrintable(rectText(r) + QStringLiteral(" in ") + rectText(after) + QStringLiteral(" and ")
                                + rectText(panel)));
            // Wrapped, every line shown: no column is as wide as the text's one line.
            QVERIFY2(r.height() >= 36, qPrintable(QStringLiteral("one line only: ") + rectText(r)));
        }
        QVERIFY2(inSidebar, qPrintable(where.isEmpty() ? QStringLiteral("no frame") : rectText(where.last())));

        // Collapsed: the bubble names its employee, with no unread count, and carries its tooltip.
        const std::optional<QRect> collapse = desktop::controlNamed(accessibility, app.pid(),
                                                                    QStringLiteral("Collapse sidebar"));
        QVERIFY(collapse);
        desktop::click(collapse->center());
        QRect bubble;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         bubble = desktop::windowGeometry(sidebar);
                         return bubble.width() <= 90 && bubble.height() <= 90;
                     },
                     5000),
                 "the sidebar did not collapse to its bubble");
        QTest::qWait(400); // the collapse's animation
        bubble = desktop::windowGeometry(sidebar);
        QVERIFY2(screen.contains(bubble), qPrintable(rectText(bubble)));
        const AIEmployee first = employeeorder::sortedForDisplay(AIEmployee::defaultRoster()).first();
        std::optional<Described> tip;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         tip = nodeDescribed(accessibility, app.pid(), kBubbleTip);
                         return tip.has_value();
                     },
                     5000),
                 "no shown element carries the bubble's tooltip");
        QCOMPARE(tip->name, first.name);
        QVERIFY2(bubble.intersects(tip->frame), qPrintable(rectText(tip->frame)));
        chatdesktop::snapshot(QStringLiteral("floating-chat-bubble"));

        // Its context menu: the items in order, drawn on the screen (Qt leaves
        // popup menus out of the accessibility tree: their text is read from
        // the pixels). Switch employee's last entry selects that employee.
        const QString menu = openMenu(app, bubble.center());
        QVERIFY2(!menu.isEmpty(), "a right click on the bubble showed no menu");
        QVERIFY2(app.waitForLog(QStringLiteral("[FloatingChatWidget] Bubble menu shown: Open in main window, Voice "
                                               "call, Switch employee (%1), Close")
                                    .arg(AIEmployee::defaultRoster().size()),
                                5000),
                 qPrintable(app.log()));
        const QRect menuFrame = desktop::windowGeometry(menu);
        QVERIFY2(screen.contains(menuFrame), qPrintable(rectText(menuFrame)));
        QString drawn;
        const bool read = QTest::qWaitFor(
            [&] {
                drawn = desktop::joined(desktop::linesShownIn(menu));
                return drawn.contains(QStringLiteral("Open in main window"))
                    && drawn.contains(QStringLiteral("Voice call")) && drawn.contains(QStringLiteral("Switch employee"))
                    && drawn.contains(QStringLiteral("Close"));
            },
            10000);
        chatdesktop::snapshot(QStringLiteral("floating-chat-bubble-menu"));
        QVERIFY2(read, qPrintable(QStringLiteral("the menu reads: ") + drawn));
        const AIEmployee last = employeeorder::sortedForDisplay(AIEmployee::defaultRoster()).last();
        for (const QString &k : {QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                                 QStringLiteral("Right"), QStringLiteral("Up"), QStringLiteral("Return")}) {
            key(k);
            QTest::qWait(150);
        }
        QVERIFY2(app.waitForLog(QStringLiteral("[FloatingChatWidget] Switched to employee ") + last.id, 5000),
                 qPrintable(app.log()));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         tip = nodeDescribed(accessibility, app.pid(), kBubbleTip);
                         return tip && tip->name == last.name;
                     },
                     5000),
                 qPrintable(tip ? tip->name : QStringLiteral("no bubble")));

        // "Open in main window": the floating chat goes, the desktop window
        // shows that employee with its frame back.
        QVERIFY2(!openMenu(app, desktop::windowGeometry(sidebar).center()).isEmpty(), "no menu the second time");
        key(QStringLiteral("Down"));
        key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor(
                     [] { return desktop::visibleWindowsNamed(QStringLiteral("Vantorix Sidebar")).isEmpty(); }, 5000),
                 "the floating chat stayed after Open in main window");
        QVERIFY2(QTest::qWaitFor([&] { return desktop::windowGeometry(main) == before; }, 5000),
                 qPrintable(rectText(desktop::windowGeometry(main)) + QStringLiteral(" after ") + rectText(before)));
        QVERIFY2(desktop::waitForText(accessibility, app.pid(),
                                      QStringLiteral("Start a conversation with ") + last.name, 5000),
                 "the desktop window does not show the chosen employee");
        app.stop();
    }
};

VANTORIX_TEST(FloatingChatOnDesktop)
#include "tst_FloatingChatOnDesktop.moc"

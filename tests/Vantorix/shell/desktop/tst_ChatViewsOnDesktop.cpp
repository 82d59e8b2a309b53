// The chat views in the real program on a private desktop: the tray's Chat
// Hub lists the employees and filters them as the user types, a message
// typed into its conversation runs an agent turn whose tool card shows and
// whose answer lands in the employee's thread on disk, and the sidebar's
// width dragged with the handle is the width after a restart. The floating
// chat popped out of the AI Employee page draws the user's message on the
// employee's accent at its right, opens its employee switcher, and, once
// collapsed to its bubble, closes when the bubble is dragged onto the trash.

#include "ChatDesktop.h"
#include "DesktopSession.h"

#include "chat/AIEmployee.h"
#include "desktop/EmployeeOrder.h"
#include "devservice/DevService.h"
#include "devservice/agent/AgentStandIn.h"
#include "settings/core/SettingsPagesSettings.h"

#include "platform/Paths.h"
#include "platform/desktop/linux/LinuxAccessibility.h"
#include "platform/UserDefaults.h"

#include "support/TestRunner.h"

#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

namespace {

QString chatHubWindow()
{
    const QStringList windows = desktop::visibleWindowsNamed(QStringLiteral("Vantorix Chat Hub"));
    return windows.isEmpty() ? QString() : windows.first();
}

// Pixels of the area near one of the roster's accents.
int accentPixelsIn(const QImage &shot, const QRect &area)
{
    QList<QColor> accents;
    for (const AIEmployee &e : AIEmployee::defaultRoster())
        accents << QColor(e.accentHex);
    int count = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            for (const QColor &a : accents) {
                if (qAbs(c.red() - a.red()) + qAbs(c.green() - a.green()) + qAbs(c.blue() - a.blue()) < 30) {
                    ++count;
                    break;
                }
            }
        }
    }
    return count;
}

void dragPointer(const QPoint &from, const QPoint &to, int steps)
{
    desktop::run(QStringLiteral("xdotool"),
                 {QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                  QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int step = 1; step <= steps; ++step) {
        const QPoint at = from + (to - from) * step / steps;
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        QTest::qWait(40);
    }
}

devservice::AgentStandIn::Script agentReplyWithAToolAndTwoSubAgents()
{
    using Step = devservice::AgentStandIn::Step;
    devservice::AgentStandIn::Script s;
    s.steps = {
        Step::event(
            "tool",
            {{"name", "read_file"}, {"toolUseId", "tool-1"}, {"input", QJsonObject{{"path", "/tmp/notes.txt"}}}}),
        Step::event("tool_end", {{"toolUseId", "tool-1"}, {"ok", true}, {"result", "three notes"}}),
        Step::event("agent", {{"agentId", "a1"}, {"role", "researcher"}, {"task", "read the notes"}}),
        Step::event("agent", {{"agentId", "a2"}, {"parentId", "a1"}, {"role", "summariser"}}),
        Step::event("agent_end", {{"agentId", "a2"}, {"summary", "short"}}),
        Step::event("agent_end", {{"agentId", "a1"}}),
        Step::event("delta", {{"text", "Hello "}}),
        Step::pause(300),
        Step::event("delta", {{"text", "from the agent"}}),
        Step::event("done")};
    return s;
}

} // namespace

class ChatViewsOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chatHubConversationRunsTheAgent()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        const std::unique_ptr<UserDefaults> written = desktop::programSettings();
        settings::write(*written, settingspagessettings::kShowChat, true);
        written->synchronize();
        QRect frame;
        {
            desktop::App app;
            devservice::AgentStandIn *agent = devservice::AgentStandIn::install(app.service());
            agent->scriptTurn(agentReplyWithAToolAndTwoSubAgents());
            QVERIFY(app.start());
            QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!")), qPrintable(app.log()));
            QString shown;
            QVERIFY2(desktop::pressTrayItem(app, QStringLiteral("Chat Hub"), shown), qPrintable(shown));
            QVERIFY(QTest::qWaitFor([] { return !chatHubWindow().isEmpty(); }, 5000));
            QVERIFY2(app.waitForLog(QStringLiteral("[ChatHubView] Sidebar width 300"), 5000), qPrintable(app.log()));
            QVERIFY(!app.log().contains(QStringLiteral("not available yet")));
            const QString hub = chatHubWindow();
            desktop::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), hub});
            frame = desktop::windowGeometry(hub);
            QTest::qWait(800);

            // The conversation's composer has the focus: a question and Return.
            desktop::run(
                QStringLiteral("xdotool"),
                {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("hello")});
            desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
            QVERIFY2(app.waitForLog(QStringLiteral("[EmployeeTextChat] 🤖 Agent run for"), 10000),
                     qPrintable(app.log()));
            QVERIFY2(app.waitForLog(QStringLiteral("[EmployeeChatView] Tool card: "), 10000), qPrintable(app.log()));
            const auto asked = app.service().state().requestsTo(QStringLiteral("POST"),
                                                                QStringLiteral("/vantorix/team-agent/stream"));
            QVERIFY(!asked.isEmpty());
            QTRY_VERIFY_WITH_TIMEOUT(chatdesktop::keptThreads().contains(QStringLiteral("Hello from the agent")),
                                     10000);
            QVERIFY(chatdesktop::keptThreads().contains(QStringLiteral("\"hello\"")));

            // The tool's card opens to its result with a click on its header.
            QVERIFY(!desktop::textShown(accessibility, app.pid(), QStringLiteral("three notes")));
            const std::optional<QRect> card = desktop::controlNamed(accessibility, app.pid(),
                                                                    QStringLiteral("Reading file /tmp/notes.txt"));
            QVERIFY(card);
            desktop::click(card->center());
            QVERIFY2(app.waitForLog(QStringLiteral("[EmployeeChatView] Tool card opened"), 5000),
                     qPrintable(app.log()));
            QVERIFY2(desktop::waitForText(accessibility, app.pid(), QStringLiteral("three notes"), 5000),
                     "the opened card shows no result");

            // The search field: one teammate of the roster.
            const std::optional<QRect> search = desktop::controlNamed(accessibility, app.pid(),
                                                                      QStringLiteral("Search teammates"));
            QVERIFY(search);
            desktop::click(search->center());
            desktop::run(
                QStringLiteral("xdotool"),
                {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("sof")});
            QVERIFY2(app.waitForLog(QStringLiteral("[ChatHubView] Search \"sof\": 1 teammates"), 5000),
                     qPrintable(app.log()));

            // The handle right of the sidebar: 500 to the right stops at 520.
            const QPoint handle = frame.topLeft() + QPoint(300 + 4, frame.height() / 2);
            desktop::run(QStringLiteral("xdotool"),
                         {QStringLiteral("mousemove"), QString::number(handle.x()), QString::number(handle.y()),
                          QStringLiteral("mousedown"), QStringLiteral("1")});
            for (int step = 1; step <= 5; ++step) {
                desktop::run(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QString::number(handle.x() + 100 * step),
                              QString::number(handle.y())});
                QTest::qWait(50);
            }
            desktop::run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
            QVERIFY2(app.waitForLog(QStringLiteral("[ChatHubView] Sidebar width 520"), 5000), qPrintable(app.log()));

            // The header: a company picker that is a menu button of its
            // symbol and title, and the close control, a red circle that
            // hides the hub.
            const std::optional<QRect> company = desktop::controlNamed(
                accessibility, app.pid(), QRegularExpression(QStringLiteral("^Company: .+")));
            QVERIFY2(company, "no company picker named by its title");
            desktop::click(company->center());
            QString menu;
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    for (const QString &w : desktop::visibleWindowsOf(app.pid()))
                        if (w != hub
                            && desktop::joined(desktop::linesShownIn(w)).contains(QStringLiteral("All companies")))
                            return !(menu = w).isEmpty();
                    return false;
                }(),
                10000);
            desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
            QTRY_VERIFY_WITH_TIMEOUT(!desktop::isViewable(menu), 5000);
            const std::optional<QRect> close = desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Close"));
            QVERIFY2(close, "no Close control in the hub");
            QVERIFY2(close->width() <= 14 && close->height() <= 14,
                     qPrintable(QStringLiteral("Close is %1 by %2").arg(close->width()).arg(close->height())));
            const QImage screen = desktop::screenshot();
            const QColor middle = screen.pixelColor(close->center());
            QVERIFY2(middle.red() > 170 && middle.green() < 110 && middle.blue() < 110, qPrintable(middle.name()));
            desktop::click(close->center());
            QTRY_VERIFY_WITH_TIMEOUT(chatHubWindow().isEmpty(), 5000);
            app.stop();
        }
        // After a restart the hub opens at the dragged width.
        desktop::App again;
        QVERIFY(again.start());
        QVERIFY2(again.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!")), qPrintable(again.log()));
        QString shown;
        QVERIFY2(desktop::pressTrayItem(again, QStringLiteral("Chat Hub"), shown), qPrintable(shown));
        QVERIFY2(again.waitForLog(QStringLiteral("[ChatHubView] Sidebar width 520"), 5000), qPrintable(again.log()));
        again.stop();
    }

    // The chat page under the sidebar's More: a chip sends its prompt at
    // once, the stand-in's agent answers, and the answer stays on the page.
    void chatPageChipIsAnswered()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        const std::unique_ptr<UserDefaults> written = desktop::programSettings();
        settings::write(*written, settingspagessettings::kShowChat, true);
        written->synchronize();
        desktop::App app;
        devservice::AgentStandIn::install(app.service());
        QVERIFY(chatdesktop::startOnHome(app));
        const std::optional<QRect> more = desktop::controlNamed(accessibility, app.pid(), QStringLiteral("More"));
        QVERIFY(more);
        desktop::click(more->center());
        const std::optional<QRect> chat = desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Chat"));
        QVERIFY(chat);
        desktop::click(chat->center());
        QVERIFY2(app.waitForLog(QStringLiteral("[DesktopWindow] Page: Chat"), 5000), qPrintable(app.log()));
        const std::optional<QRect> chip = desktop::controlNamed(accessibility, app.pid(),
                                                                QStringLiteral("Explain a concept"));
        QVERIFY(chip);
        desktop::click(chip->center());
        QVERIFY2(app.waitForLog(
                     QStringLiteral("[EmployeeTextChat] 🤖 Agent run for the chat page (0 messages before)"), 10000),
                 qPrintable(app.log()));
        QVERIFY2(app.waitForLog(QStringLiteral("[ChatPageView] Reply ended (0 still running)"), 10000),
                 qPrintable(app.log()));
        const auto asked = app.service().state().requestsTo(QStringLiteral("POST"),
                                                            QStringLiteral("/vantorix/team-agent/stream"));
        QVERIFY(!asked.isEmpty());
        QVERIFY(QString::fromUtf8(asked.last().body).contains(QStringLiteral("Explain quantum computing")));
        // The models the page offers came from the stand-in's list.
        QVERIFY(!app.service().state().requestsTo(QStringLiteral("GET"), QStringLiteral("/vantorix/models")).isEmpty());
        app.stop();
    }

    // The floating chat through the pointer and the keys: popped out of the
    // AI Employee page, a message typed into it shows as a bubble on the
    // employee's accent at its right; the employee chip opens the switcher;
    // collapsed to its bubble and dragged onto the trash, it closes.
    void floatingChatBubblesSwitcherAndTrash()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        chatdesktop::showWorkspaceSwitcher();
        desktop::App app;
        chatdesktop::agentReplies(app, QStringLiteral("Launch on **Monday**."));
        QVERIFY(chatdesktop::startOnHome(app));
        QVERIFY(chatdesktop::openFirstEmployee(app, chatdesktop::mainWindow()));
        const QString sidebar = chatdesktop::popOut(accessibility, app);
        QVERIFY2(!sidebar.isEmpty(), "Pop out showed no floating chat");
        // Its header names no employee by identifier ("Chat · default-…").
        for (const AIEmployee &e : AIEmployee::defaultRoster())
            QVERIFY2(!desktop::textShown(accessibility, app.pid(), QStringLiteral("Chat · ") + e.id), qPrintable(e.id));

        // A message typed into the floating chat: the agent answers it.
        const std::optional<QRect> composer = desktop::controlNamed(accessibility, app.pid(),
                                                                    QStringLiteral("Message "));
        const QRect panel = desktop::windowGeometry(sidebar);
        desktop::click(composer ? composer->center() : panel.bottomLeft() + QPoint(panel.width() / 2, -30));
        QTest::qWait(300);
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                      QStringLiteral("When is the launch?")});
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        QVERIFY2(app.waitForLog(QStringLiteral("[EmployeeTextChat] 🤖 Agent run for"), 10000), qPrintable(app.log()));
        QTRY_VERIFY_WITH_TIMEOUT(chatdesktop::keptThreads().contains(QStringLiteral("Launch on **Monday**.")), 10000);
        QTest::qWait(500);
        // The user's bubble: the employee's accent in the right half of the panel, not in the left one
        // (where the reply's avatar is small).
        const QImage shot = desktop::screenshot();
        chatdesktop::snapshot(shot, QStringLiteral("floating-chat-bubbles"));
        const QRect rightHalf(panel.center().x(), panel.top() + 60, panel.width() / 2, panel.height() - 140);
        const int accentRight = accentPixelsIn(shot, rightHalf);
        QVERIFY2(accentRight > 400, qPrintable(QString::number(accentRight)));

        // The employee chip opens the switcher: one line per employee.
        const std::optional<QRect> chip = desktop::controlNamed(accessibility, app.pid(),
                                                                QStringLiteral("Switch employee"));
        QVERIFY(chip);
        desktop::click(chip->center());
        QVERIFY2(app.waitForLog(QStringLiteral("[FloatingChatWidget] Switcher shows "), 5000), qPrintable(app.log()));
        QTest::qWait(400);
        chatdesktop::snapshot(desktop::screenshot(), QStringLiteral("floating-chat-switcher"));
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        QTest::qWait(300);

        // Collapsed to its bubble, then dragged onto the trash: the floating chat closes.
        const std::optional<QRect> collapse = desktop::controlNamed(accessibility, app.pid(),
                                                                    QStringLiteral("Collapse sidebar"));
        QVERIFY(collapse);
        desktop::click(collapse->center());
        QRect bubble;
        QVERIFY(QTest::qWaitFor(
            [&] {
                bubble = desktop::windowGeometry(sidebar);
                return bubble.width() <= 90 && bubble.height() <= 90;
            },
            5000));
        QTest::qWait(400);
        const QPoint grip = desktop::windowGeometry(sidebar).center();
        dragPointer(grip, grip + QPoint(-150, 80), 6);
        QStringList trash;
        QVERIFY2(QTest::qWaitFor(
                     [&trash] {
                         trash = desktop::visibleWindowsNamed(QStringLiteral("Vantorix Trash"));
                         return !trash.isEmpty();
                     },
                     5000),
                 "dragging the bubble showed no trash target");
        const QRect target = desktop::windowGeometry(trash.first());
        const QPoint trashPoint(target.center().x(), target.bottom() + 1 - 48);
        const QPoint from = grip + QPoint(-150, 80);
        for (int step = 1; step <= 8; ++step) {
            const QPoint at = from + (trashPoint - from) * step / 8;
            desktop::run(QStringLiteral("xdotool"),
                         {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
            QTest::qWait(40);
        }
        QTest::qWait(200);
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
        QVERIFY2(app.waitForLog(QStringLiteral("[FloatingChatController] Dropped on the trash"), 5000),
                 qPrintable(app.log()));
        QVERIFY(QTest::qWaitFor(
            [] { return desktop::visibleWindowsNamed(QStringLiteral("Vantorix Sidebar")).isEmpty(); }, 5000));
        app.stop();
    }

    // The sidebar's Agents list draws each employee as the Chat Hub does: its
    // role under its name, and on hover the pop-out that opens the floating chat.
    void sidebarEmployeeRowsShowRoleAndPopOut()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        chatdesktop::showWorkspaceSwitcher();
        desktop::App app;
        QVERIFY(chatdesktop::startOnHome(app));
        const QString window = chatdesktop::mainWindow();
        QVERIFY(!window.isEmpty());
        const QRect frame = desktop::windowGeometry(window);
        chatdesktop::openAgents(frame);
        // The last of the list: a name that only the sidebar shows.
        const AIEmployee first = employeeorder::sortedForDisplay(AIEmployee::defaultRoster()).last();
        const std::optional<QRect> row = desktop::controlNamed(accessibility, app.pid(), first.name);
        QVERIFY2(row, qPrintable(first.name));
        QVERIFY2(desktop::waitForText(accessibility, app.pid(), first.role, 5000), qPrintable(first.role));
        // Onto the row from outside it, so that the row sees the pointer enter
        // (again, while the list is still being made anew for the selection).
        const QList<QPoint> path{QPoint(row->right() + 60, row->center().y()), row->center(),
                                 row->center() + QPoint(3, 0)};
        const bool shown = QTest::qWaitFor(
            [&] {
                for (const QPoint &at : path)
                    desktop::run(QStringLiteral("xdotool"),
                                 {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
                return desktop::textShown(accessibility, app.pid(), QStringLiteral("Open desktop sidebar"));
            },
            8000);
        chatdesktop::snapshot(desktop::screenshot(), QStringLiteral("sidebar-employee-rows"));
        QVERIFY2(shown,
                 qPrintable(QStringLiteral("hovering the row at %1,%2 showed no pop-out")
                                .arg(row->center().x())
                                .arg(row->center().y())));
        const std::optional<QRect> popOut = desktop::controlNamed(accessibility, app.pid(),
                                                                  QStringLiteral("Open desktop sidebar"));
        QVERIFY2(popOut, "hovering the row showed no pop-out");
        desktop::click(popOut->center());
        QVERIFY2(app.waitForLog(QStringLiteral("[FloatingChatWidget] Conversation shown"), 5000),
                 qPrintable(app.log()));
        app.stop();
    }

    // "New agent" in the sidebar's Agents opens the form; a name, a role and
    // Return add the employee, whose row the sidebar then lists.
    void newAgentFormAddsAnEmployee()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        chatdesktop::showWorkspaceSwitcher();
        desktop::App app;
        QVERIFY(chatdesktop::startOnHome(app));
        const QString window = chatdesktop::mainWindow();
        QVERIFY(!window.isEmpty());
        const QRect frame = desktop::windowGeometry(window);
        chatdesktop::openAgents(frame);
        QTest::qWait(500);
        const std::optional<QRect> add = desktop::controlNamed(accessibility, app.pid(), QStringLiteral("New agent"));
        QVERIFY(add);
        desktop::click(add->center());
        QVERIFY(QTest::qWaitFor(
            [] { return !desktop::visibleWindowsNamed(QStringLiteral("New AI Employee")).isEmpty(); }, 5000));
        const QString sheet = desktop::visibleWindowsNamed(QStringLiteral("New AI Employee")).first();
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), sheet});
        desktop::run(
            QStringLiteral("xdotool"),
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("Quentin")});
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Tab")});
        desktop::run(
            QStringLiteral("xdotool"),
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("Support")});
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        QVERIFY2(app.waitForLog(QStringLiteral("[ChatViewsWiring] New employee "), 5000), qPrintable(app.log()));
        QVERIFY2(app.waitForLog(QStringLiteral("[DesktopWindow] Page: AI Employee"), 5000), qPrintable(app.log()));
        // The form is gone with its values: a second Return stores nothing.
        QVERIFY2(QTest::qWaitFor([] { return desktop::visibleWindowsNamed(kNewEmployee).isEmpty(); }, 5000),
                 "the form stayed open after Create Employee");
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        QTest::qWait(300);
        QCOMPARE(app.log().count(kAdded), 1);

        // Escape, the form's ✕ and its Cancel each close it and add no one.
        const QStringList closers{QStringLiteral("Escape"), QStringLiteral("✕"), QStringLiteral("Cancel")};
        for (const QString &closer : closers) {
            const QString sheetAgain = openNewEmployeeForm(accessibility, app);
            QVERIFY2(!sheetAgain.isEmpty(), qPrintable(closer));
            if (closer == QLatin1String("Escape")) {
                desktop::run(QStringLiteral("xdotool"),
                             {QStringLiteral("windowactivate"), QStringLiteral("--sync"), sheetAgain});
                desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
            } else {
                const std::optional<QRect> button = desktop::controlNamed(accessibility, app.pid(), closer);
                QVERIFY2(button, qPrintable(closer));
                desktop::click(button->center());
            }
            QVERIFY2(QTest::qWaitFor([] { return desktop::visibleWindowsNamed(kNewEmployee).isEmpty(); }, 5000),
                     qPrintable(closer + QStringLiteral(" left the form open")));
        }
        QCOMPARE(app.log().count(QStringLiteral("[ChatViewsWiring] New employee form cancelled")), 3);
        QCOMPARE(app.log().count(kAdded), 1);
        app.stop();
        QFile employees(Paths::applicationSupport() + QStringLiteral("/employees.json"));
        QVERIFY(employees.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(employees.readAll()).count(QStringLiteral("\"Quentin\"")), 1);
    }

private:
    static inline const QString kNewEmployee = QStringLiteral("New AI Employee");
    static inline const QRegularExpression kAdded{QStringLiteral("\\[ChatViewsWiring\\] New employee \\S+ added")};

    // "New agent" in the sidebar; the form's window, or none after 5 s.
    static QString openNewEmployeeForm(LinuxAccessibility &accessibility, desktop::App &app)
    {
        const std::optional<QRect> add = desktop::controlNamed(accessibility, app.pid(), QStringLiteral("New agent"));
        if (!add)
            return {};
        desktop::click(add->center());
        QString window;
        // None found leaves it empty, which the caller checks.
        (void)QTest::qWaitFor(
            [&window] {
                const QStringList shown = desktop::visibleWindowsNamed(kNewEmployee);
                window = shown.isEmpty() ? QString() : shown.first();
                return !window.isEmpty();
            },
            5000);
        return window;
    }
};

VANTORIX_TEST(ChatViewsOnDesktop)
#include "tst_ChatViewsOnDesktop.moc"

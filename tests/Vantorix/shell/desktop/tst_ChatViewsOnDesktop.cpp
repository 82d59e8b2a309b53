// The chat views in the real program on a private desktop: the tray's Chat
// Hub lists the employees and filters them as the user types, a message
// typed into its conversation runs an agent turn whose tool card shows and
// whose answer lands in the employee's thread on disk, and the sidebar's
// width dragged with the handle is the width after a restart.

#include "DesktopSession.h"

#include "devservice/DevService.h"
#include "devservice/agent/AgentStandIn.h"
#include "settings/core/SettingsPagesSettings.h"

#include "platform/Paths.h"
#include "platform/desktop/linux/LinuxAccessibility.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"

#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTest>

namespace {

QString chatHubWindow()
{
    const QStringList windows = desktop::visibleWindowsNamed(QStringLiteral("Vantorix Chat Hub"));
    return windows.isEmpty() ? QString() : windows.first();
}

QString keptThreads()
{
    const QDir threads(Paths::applicationSupport() + QStringLiteral("/threads"));
    QStringList kept;
    for (const QString &name : threads.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile file(threads.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            kept << QString::fromUtf8(file.readAll());
    }
    return kept.join('\n');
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
        platform::installLinuxServices();
        settings::write(UserDefaults::standard(), settingspagessettings::kShowChat, true);
        UserDefaults::standard().synchronize();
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
            QTRY_VERIFY_WITH_TIMEOUT(keptThreads().contains(QStringLiteral("Hello from the agent")), 10000);
            QVERIFY(keptThreads().contains(QStringLiteral("\"hello\"")));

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
        platform::installLinuxServices();
        settings::write(UserDefaults::standard(), settingspagessettings::kShowChat, true);
        UserDefaults::standard().synchronize();
        desktop::App app;
        devservice::AgentStandIn::install(app.service());
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!")), qPrintable(app.log()));
        QVERIFY(desktop::openDesktopWindowFromTheTray(app));
        QVERIFY2(app.waitForLog(QStringLiteral("[DesktopWindow] Page: Home"), 5000), qPrintable(app.log()));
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
        QVERIFY2(app.waitForLog(QStringLiteral("[ChatPageView] Agent run (0 messages before)"), 10000),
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

    // "New agent" in the sidebar's Agents opens the form; a name, a role and
    // Return add the employee, whose row the sidebar then lists.
    void newAgentFormAddsAnEmployee()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        platform::installLinuxServices();
        settings::write(UserDefaults::standard(), settingspagessettings::kShowWorkspaceSwitcher, true);
        UserDefaults::standard().synchronize();
        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!")), qPrintable(app.log()));
        QVERIFY(desktop::openDesktopWindowFromTheTray(app));
        QVERIFY2(app.waitForLog(QStringLiteral("[DesktopWindow] Page: Home"), 5000), qPrintable(app.log()));
        const QRect frame = desktop::windowGeometry(desktop::visibleWindowsNamed(QStringLiteral("^Vantorix$")).first());
        // The sidebar's picker and its second entry, Agents.
        desktop::click(frame.topLeft() + QPoint(61, 117));
        QTest::qWait(300);
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")});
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
        app.stop();
        QFile employees(Paths::applicationSupport() + QStringLiteral("/employees.json"));
        QVERIFY(employees.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(employees.readAll()).contains(QStringLiteral("Quentin")));
    }
};

VANTORIX_TEST(ChatViewsOnDesktop)
#include "tst_ChatViewsOnDesktop.moc"

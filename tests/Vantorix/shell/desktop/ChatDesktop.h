#pragma once
// The steps the chat tests take on a private desktop before their own: the
// sidebar's workspace switcher shown, the stand-in's agent answering with a
// scripted reply, the program started with its desktop window on Home, and
// the sidebar's picker → Agents → the first employee. Each step that can
// fail returns false and says which step it was, with the program's log.

#include "DesktopSession.h"

#include "devservice/agent/AgentStandIn.h"
#include "settings/core/SettingsPagesSettings.h"

#include "platform/Paths.h"
#include "platform/desktop/linux/LinuxAccessibility.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTest>
#include <memory>
#include <optional>

namespace chatdesktop {

// Says which step did not happen, with what the program logged.
inline bool failedStep(desktop::App &app, const char *what)
{
    qWarning("chat desktop: %s\n%s", what, qPrintable(app.log()));
    return false;
}

// The settings the program reads show the workspace switcher (the sidebar's picker).
inline void showWorkspaceSwitcher()
{
    const std::unique_ptr<UserDefaults> written = desktop::programSettings();
    settings::write(*written, settingspagessettings::kShowWorkspaceSwitcher, true);
    written->synchronize();
}

// The stand-in's agent answers a turn with `reply`, in one piece.
inline devservice::AgentStandIn *agentReplies(desktop::App &app, const QString &reply)
{
    devservice::AgentStandIn *agent = devservice::AgentStandIn::install(app.service());
    using Step = devservice::AgentStandIn::Step;
    devservice::AgentStandIn::Script script;
    script.steps = {Step::event("delta", {{QStringLiteral("text"), reply}}), Step::event("done")};
    agent->scriptTurn(script);
    return agent;
}

// Starts the program, waits for it to be ready and opens its desktop window
// from the tray; true once the window shows its Home page within homeMs.
[[nodiscard]] inline bool startOnHome(desktop::App &app, int homeMs = 5000)
{
    if (!app.start())
        return failedStep(app, "the program did not start");
    if (!app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!")))
        return failedStep(app, "the program never said it was ready");
    if (!desktop::openDesktopWindowFromTheTray(app))
        return failedStep(app, "the tray did not open the desktop window");
    if (!app.waitForLog(QStringLiteral("[DesktopWindow] Page: Home"), homeMs))
        return failedStep(app, "the desktop window did not show Home");
    return true;
}

// The desktop window, or none.
inline QString mainWindow()
{
    return desktop::visibleWindowsNamed(QStringLiteral("^Vantorix$")).value(0);
}

// The sidebar's picker (below the title) and its second entry, Agents.
inline void openAgents(const QRect &frame)
{
    desktop::click(frame.topLeft() + QPoint(61, 117));
    QTest::qWait(300);
    desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")});
}

// Agents, then the first employee of the list; true once the desktop window
// `window` shows its AI Employee page.
[[nodiscard]] inline bool openFirstEmployee(desktop::App &app, const QString &window)
{
    if (window.isEmpty())
        return failedStep(app, "no desktop window is shown");
    const QRect frame = desktop::windowGeometry(window);
    openAgents(frame);
    QTest::qWait(500);
    desktop::click(frame.topLeft() + QPoint(130, 169));
    if (!app.waitForLog(QStringLiteral("[DesktopWindow] Page: AI Employee"), 5000))
        return failedStep(app, "the first employee's page did not open");
    return true;
}

// The AI Employee page's pop-out, the symbol in its 30 by 30 tile named
// "Open desktop sidebar" (the sidebar's rows have a smaller one of that
// name); the floating chat's window once it shows the conversation, or none
// (the step that did not happen is said).
inline QString popOut(LinuxAccessibility &accessibility, desktop::App &app)
{
    std::optional<QRect> button;
    desktop::walkProgramTree(
        accessibility, app.pid(),
        [&button](AccessibleTree &tree, const NodeRef &node) {
            if (tree.text(node, QStringLiteral("AXTitle")).value_or(QString()) != QLatin1String("Open desktop sidebar"))
                return false;
            const std::optional<QRectF> frame = tree.frame(node);
            if (!frame || frame->toRect().size() != QSize(30, 30))
                return false;
            button = frame->toRect();
            return true;
        },
        10000);
    if (!button) {
        failedStep(app, "the page shows no pop-out of 30 by 30 named \"Open desktop sidebar\"");
        return {};
    }
    desktop::click(button->center());
    if (!app.waitForLog(QStringLiteral("[FloatingChatWidget] Conversation shown"), 5000)) {
        failedStep(app, "Pop out showed no conversation");
        return {};
    }
    QString sidebar;
    if (!QTest::qWaitFor(
            [&sidebar] {
                sidebar = desktop::visibleWindowsNamed(QStringLiteral("Vantorix Sidebar")).value(0);
                return !sidebar.isEmpty();
            },
            5000))
        failedStep(app, "Pop out showed no floating chat");
    return sidebar;
}

// The employees' threads as the program keeps them, one after the other.
inline QString keptThreads()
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

// Keeps `shot` as name.png in VANTORIX_DESKTOP_SNAPSHOTS when that is set.
inline void snapshot(const QImage &shot, const QString &name)
{
    const QString dir = qEnvironmentVariable("VANTORIX_DESKTOP_SNAPSHOTS");
    if (!dir.isEmpty())
        shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The same for the screen as it is now (read only when snapshots are kept).
inline void snapshot(const QString &name)
{
    if (!qEnvironmentVariableIsEmpty("VANTORIX_DESKTOP_SNAPSHOTS"))
        snapshot(desktop::screenshot(), name);
}

} // namespace chatdesktop
